// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the kill test's driver and its checks share: the folder they work on, the pages and
// sayings the driver writes, and the notes on the losses it causes.

#include "core/calendar/diary_book.h"
#include "core/text/code_page.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace killTest {

namespace fs = std::filesystem;
using namespace kelvaro;

// The run's folder holds "home", which holds "dat", and beside them the driver's notes on
// the losses it caused.
struct Paths {
    fs::path dat;
    fs::path home() const { return dat.parent_path(); }
    fs::path run() const { return home().parent_path(); }
    fs::path lock() const { return dat / "kelvaro.lock"; }
    fs::path todo() const { return dat / "todo.lst"; }
    fs::path todoCommit() const { return dat / "todo.lst.commit"; }
    fs::path done() const { return dat / "done.lst"; }
    fs::path allDone() const { return dat / "alldone.lst"; }
    fs::path places() const { return dat / "PLACES.xml"; }
    fs::path jobs() const { return dat / "JOBS.xml"; }
    fs::path anniversaries() const { return dat / "AnuDate.lst"; }
    fs::path sayings() const { return dat / "fortune/ypj"; }
    fs::path sayingsIndex() const { return dat / "fortune/ypj.idx"; }
    fs::path diary() const { return dat / "diary"; }
    fs::path schedule() const { return dat / "sched.db"; }
    fs::path export_() const { return dat / "export.ics"; }
};

// Five days' pages, each written whole or removed; a page ends with its last line.
inline DiaryDate diaryDay(int i) {
    using namespace std::chrono;
    return year{2026} / December / day{1 + static_cast<unsigned>(i % 5)};
}
inline const std::string kPageEnd = "\nend of page";

// Forty sayings of one line each, each after an empty line: the index is "0", "2", ...
inline const std::string kSayingIndex = [] {
    std::string index;
    for (int i = 0; i < 40; ++i)
        index += std::to_string(2 * i) + "\r\n";
    return index;
}();

inline const CodePage codePage("UTF-8");

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "kill test: %s\n", what.c_str());
    std::exit(1);
}

// The driver's note on a loss it caused: "begun" before the folder goes, "done" once the
// save after it is through.
inline fs::path lossNote(const Paths& paths, long iteration, const char* stage) {
    return paths.run() / ("loss-" + std::to_string(iteration) + "." + stage);
}

// The driver (kill_driver.cpp): loops the save paths until it is killed; `losing`, it loses
// the data folder every third loop.
[[noreturn]] void drive(const Paths& paths, bool losing);

} // namespace killTest
