// SPDX-License-Identifier: GPL-3.0-or-later
// The full-disk sweep: every write path of the data files runs with the disk filling up at
// each of its writes and syncs in turn (a write there gets half its bytes down; every later
// write and sync fails with ENOSPC, as on a real disk that is full). Each run must either say
// so (throw) or have done its whole work; every file must be whole, old or new; and once there is
// room again, what the program does next (the same save, a Refresh, a start) must end with nothing
// lost and nothing logged twice.
//
// The writes are counted and failed by this program's own write, pwrite, fsync and fdatasync,
// which stand in front of the C library's for the data folder's files, SQLite's included.

#include "core/base/error.h"
#include "core/calendar/anniversary_list.h"
#include "core/calendar/diary_book.h"
#include "core/jobs/job_commit.h"
#include "core/jobs/jobs_document.h"
#include "core/places/places_document.h"
#include "core/review/sayings.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/icalendar.h"
#include "core/text/code_page.h"
#include "core/text/file_io.h"
#include "core/text/line_file.h"
#include "core/trivia/day_log.h"
#include "core/trivia/trivia_list.h"
#include "support/temp_folder.h"

#include <cerrno>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

// Disarmed: every write goes through. Armed: writes and syncs are counted, and from the
// failAt-th on the disk is full.
struct Disk {
    bool armed = false;
    long count = 0;
    long failAt = 0; // 0: never
    long failed = 0;
};
Disk disk;

// How much of a write of `size` bytes gets through; -1 when none.
long long admit(int fd, std::size_t size) {
    if (!disk.armed || fd <= 2)
        return static_cast<long long>(size);
    ++disk.count;
    if (disk.failAt == 0 || disk.count < disk.failAt)
        return static_cast<long long>(size);
    ++disk.failed;
    if (disk.count == disk.failAt && size > 1)
        return static_cast<long long>(size / 2);
    return -1;
}

// Whether a sync may go through. A sync is a point of its own: a full disk often shows first
// there, for data the kernel took but could not place.
bool admitSync(int fd) {
    if (!disk.armed || fd <= 2)
        return true;
    ++disk.count;
    if (disk.failAt == 0 || disk.count < disk.failAt)
        return true;
    ++disk.failed;
    return false;
}

template <typename F> F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    const long long allowed = admit(fd, size);
    if (allowed < 0) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, data, static_cast<size_t>(allowed));
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static const auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    const long long allowed = admit(fd, size);
    if (allowed < 0) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, data, static_cast<size_t>(allowed), offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    static const auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    const long long allowed = admit(fd, size);
    if (allowed < 0) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, data, static_cast<size_t>(allowed), offset);
}

int fsync(int fd) {
    static const auto next = real<int (*)(int)>("fsync");
    if (!admitSync(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd);
}

int fdatasync(int fd) {
    static const auto next = real<int (*)(int)>("fdatasync");
    if (!admitSync(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd);
}

} // extern "C"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using testing::occurrences;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

const CodePage utf8("UTF-8");

// One write path: the files it starts from, the act (with what it holds in memory), what the
// program does once there is room again, and the checks of the end state. `whole` checks a
// state that any moment may leave: every file old or new, nothing cut.
struct Path {
    const char* name;
    std::function<void(const fs::path&)> setUp;
    // Puts what it holds in memory into `memory` before its first write.
    std::function<void(const fs::path&, std::shared_ptr<void>& memory)> act;
    std::function<void(const fs::path&, std::shared_ptr<void>&)> afterwards;
    std::function<void(const fs::path&)> whole;
    std::function<void(const fs::path&)> done;
    // The act's own work, when it differs from the end state after `afterwards`.
    std::function<void(const fs::path&)> actDone = {};
};

void PrintTo(const Path& path, std::ostream* out) {
    *out << path.name;
}

template <typename T> T& held(std::shared_ptr<void>& memory) {
    return *static_cast<T*>(memory.get());
}

// ---- the paths

const std::string kOldLog = "#2024-03-04/10:00:00/yesterday\r\n";

Path triviaCommit() {
    return {
        "TriviaCommit",
        [](const fs::path& dat) {
            writeBytes(dat / "todo.lst", "post the letter\r\nopen\r\nwater the plants\r\n");
            writeBytes(dat / "done.lst", kOldLog);
        },
        [](const fs::path& dat, std::shared_ptr<void>& memory) {
            auto list = std::make_shared<TriviaList>();
            memory = list;
            list->loadTrivia(dat / "todo.lst", utf8);
            list->setTicked(0, true);
            list->setTicked(2, true);
            list->commitTrivia(dat / "done.lst", {2024, 3, 5, 9, 0, 0}, utf8);
        },
        [](const fs::path& dat, std::shared_ptr<void>& memory) {
            // The rows still ticked are committed again; then a start.
            held<TriviaList>(memory).commitTrivia(dat / "done.lst", {2024, 3, 5, 9, 5, 0}, utf8);
            TriviaList start;
            start.loadTrivia(dat / "todo.lst", utf8);
        },
        [](const fs::path& dat) {
            const std::string log = readBytes(dat / "done.lst");
            EXPECT_EQ(log.rfind(kOldLog, 0), 0u) << log;
            EXPECT_LE(occurrences(log, "/post the letter\r\n"), 1u) << log;
            EXPECT_LE(occurrences(log, "/water the plants\r\n"), 1u) << log;
        },
        [](const fs::path& dat) {
            const std::string log = readBytes(dat / "done.lst");
            EXPECT_EQ(occurrences(log, "/post the letter\r\n"), 1u) << log;
            EXPECT_EQ(occurrences(log, "/water the plants\r\n"), 1u) << log;
            EXPECT_EQ(occurrences(log, "/"), 6u) << log;
            EXPECT_EQ(readBytes(dat / "todo.lst"), "open\r\n");
        }};
}

Path dayClose() {
    static const std::string yesterday =
        "#2024-03-04/10:00:00/a\r\n@2024-03-04/11:00:00/b\r\n#2024-03-04/12:00:00/c\r\n";
    static const std::string today = "#2024-03-05/08:00:00/d\r\n";
    static const std::string archive = "#2024-02-01/10:00:00/long ago\r\n";
    return {"DayClose",
            [](const fs::path& dat) {
                writeBytes(dat / "done.lst", yesterday + today);
                writeBytes(dat / "alldone.lst", archive);
            },
            [](const fs::path& dat, std::shared_ptr<void>&) {
                closeDay(dat / "done.lst", dat / "alldone.lst", {2024, 3, 5, 9, 0, 0}, utf8);
            },
            [](const fs::path& dat, std::shared_ptr<void>&) {
                // A trivia commit appends before the next close.
                appendToFileOnNewLine(dat / "done.lst", "#2024-03-05/09:10:00/e\r\n");
                closeDay(dat / "done.lst", dat / "alldone.lst", {2024, 3, 5, 9, 20, 0}, utf8);
            },
            [](const fs::path& dat) {
                const std::string both =
                    readBytes(dat / "alldone.lst") + readBytes(dat / "done.lst");
                for (const char* record : {"/a\r\n", "/b\r\n", "/c\r\n", "/d\r\n"})
                    EXPECT_GE(occurrences(both, record), 1u) << record << " lost:\n" << both;
            },
            [](const fs::path& dat) {
                EXPECT_EQ(readBytes(dat / "alldone.lst"), archive + yesterday);
                EXPECT_EQ(readBytes(dat / "done.lst"), today + "#2024-03-05/09:10:00/e\r\n");
            },
            [](const fs::path& dat) {
                EXPECT_EQ(readBytes(dat / "alldone.lst"), archive + yesterday);
                EXPECT_EQ(readBytes(dat / "done.lst"), today);
            }};
}

const std::string kJobs = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinJobs>"
                          "<Job name=\"Mend the bike\" done=\"True\"/>"
                          "<Job name=\"Paint the door\" done=\"False\"/>"
                          "<Job name=\"Call the bank\" done=\"True\"/></TovinJobs>\r\n";

Path jobCommit() {
    return {"JobCommit",
            [](const fs::path& dat) {
                writeBytes(dat / "JOBS.xml", kJobs);
                writeBytes(dat / "done.lst", kOldLog);
                writeBytes(dat / "alldone.lst", "");
            },
            [](const fs::path& dat, std::shared_ptr<void>& memory) {
                auto document = std::make_shared<JobsDocument>(dat / "JOBS.xml");
                memory = document;
                commitDoneJobs(*document, dat / "done.lst", {2024, 3, 5, 9, 0, 0}, utf8, {},
                               dat / "alldone.lst");
            },
            [](const fs::path& dat, std::shared_ptr<void>& memory) {
                // Refresh commits again from memory; the exit saves; then a start.
                auto& document = held<JobsDocument>(memory);
                commitDoneJobs(document, dat / "done.lst", {2024, 3, 5, 9, 5, 0}, utf8, {},
                               dat / "alldone.lst");
                document.save();
                JobsDocument start(dat / "JOBS.xml");
                commitDoneJobs(start, dat / "done.lst", {2024, 3, 5, 9, 10, 0}, utf8, {},
                               dat / "alldone.lst");
            },
            [](const fs::path& dat) {
                JobsDocument onDisk(dat / "JOBS.xml");
                EXPECT_NO_THROW(onDisk.load());
                const std::string log = readBytes(dat / "done.lst");
                EXPECT_EQ(log.rfind(kOldLog, 0), 0u) << log;
                EXPECT_LE(occurrences(log, "/Mend the bike\r\n"), 1u) << log;
                EXPECT_LE(occurrences(log, "/Call the bank\r\n"), 1u) << log;
            },
            [](const fs::path& dat) {
                const std::string log = readBytes(dat / "done.lst");
                EXPECT_EQ(occurrences(log, "/Mend the bike\r\n"), 1u) << log;
                EXPECT_EQ(occurrences(log, "/Call the bank\r\n"), 1u) << log;
                EXPECT_EQ(occurrences(log, "/"), 6u) << log;
                const std::string jobs = readBytes(dat / "JOBS.xml");
                EXPECT_NE(jobs.find("Paint the door"), std::string::npos) << jobs;
                EXPECT_EQ(jobs.find("Mend the bike"), std::string::npos) << jobs;
                EXPECT_EQ(jobs.find("Call the bank"), std::string::npos) << jobs;
            }};
}

// A whole-file save of a document or list: the file is old or new at every moment, and the
// save from memory goes through once there is room.
Path wholeFileSave(const char* name, const char* file, std::string before,
                   std::function<void(const fs::path&, std::shared_ptr<void>&)> editAndSave,
                   std::function<void(std::shared_ptr<void>&)> saveAgain,
                   std::function<bool(const std::string&)> isNew) {
    return {name,
            [file, before](const fs::path& dat) { writeBytes(dat / file, before); },
            editAndSave,
            [saveAgain](const fs::path&, std::shared_ptr<void>& memory) { saveAgain(memory); },
            [file, before, isNew](const fs::path& dat) {
                const std::string now = readBytes(dat / file);
                EXPECT_TRUE(now == before || isNew(now)) << file << " is cut:\n" << now;
            },
            [file, isNew](const fs::path& dat) {
                EXPECT_TRUE(isNew(readBytes(dat / file))) << file << " lost the change";
            }};
}

Path placesSave() {
    const std::string before = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinPlaces "
                               "Version=\"1.1\">\r\n  <Place Name=\"Home\" Comments=\"\">\r\n"
                               "    <IncPlaces/>\r\n  </Place>\r\n</TovinPlaces>\r\n";
    return wholeFileSave(
        "PlacesSave", "PLACES.xml", before,
        [](const fs::path& dat, std::shared_ptr<void>& memory) {
            auto document = std::make_shared<PlacesDocument>(dat / "PLACES.xml");
            memory = document;
            document->load();
            document->root().element().setAttribute("Version", "1.2");
            document->save();
        },
        [](std::shared_ptr<void>& memory) { held<PlacesDocument>(memory).save(); },
        [](const std::string& text) {
            return text.find("Version=\"1.2\"") != std::string::npos &&
                   text.find("Name=\"Home\"") != std::string::npos &&
                   text.find("</TovinPlaces>") != std::string::npos;
        });
}

Path jobsSave() {
    return wholeFileSave(
        "JobsSave", "JOBS.xml", kJobs,
        [](const fs::path& dat, std::shared_ptr<void>& memory) {
            auto document = std::make_shared<JobsDocument>(dat / "JOBS.xml");
            memory = document;
            document->load();
            document->root().add().setName("Buy a lamp");
            document->save();
        },
        [](std::shared_ptr<void>& memory) { held<JobsDocument>(memory).save(); },
        [](const std::string& text) {
            return text.find("Buy a lamp") != std::string::npos &&
                   text.find("Call the bank") != std::string::npos &&
                   text.find("</TovinJobs>") != std::string::npos;
        });
}

Path anniversariesSave() {
    return wholeFileSave(
        "AnniversariesSave", "AnuDate.lst", "S:12-25:Christmas\r\nL:1-1:Spring Festival\r\n",
        [](const fs::path& dat, std::shared_ptr<void>& memory) {
            auto list = std::make_shared<AnniversaryList>();
            memory = list;
            list->loadAnniversaries(dat / "AnuDate.lst", utf8);
            list->append(AnuListData{true, 5, 1, "Garden party"});
            list->saveAnniversaries(utf8);
        },
        [](std::shared_ptr<void>& memory) {
            held<AnniversaryList>(memory).saveAnniversaries(utf8);
        },
        [](const std::string& text) {
            return text.starts_with("S:12-25:Christmas\r\nL:1-1:Spring Festival\r\n") &&
                   text.find("Garden party") != std::string::npos && text.ends_with("\r\n");
        });
}

Path diaryStore() {
    using namespace std::chrono;
    static const DiaryDate day = year{2026} / December / 14;
    static const std::string newText = "The first snow.\nA long walk by the river.";
    return {"DiaryStore",
            [](const fs::path& dat) { DiaryBook(dat / "diary", utf8).storePage(day, "Old page."); },
            [](const fs::path& dat, std::shared_ptr<void>&) {
                DiaryBook(dat / "diary", utf8).storePage(day, newText);
            },
            [](const fs::path& dat, std::shared_ptr<void>&) {
                DiaryBook(dat / "diary", utf8).storePage(day, newText);
            },
            [](const fs::path& dat) {
                const std::string text = DiaryBook(dat / "diary", utf8).readPage(day);
                EXPECT_TRUE(text == "Old page." || text == newText) << text;
            },
            [](const fs::path& dat) {
                EXPECT_EQ(DiaryBook(dat / "diary", utf8).readPage(day), newText);
            }};
}

// Typed on a day whose page cannot be read: the text goes to the page's side file, and the
// page stays as it is.
Path diaryBesideAnUnreadablePage() {
    using namespace std::chrono;
    static const DiaryDate day = year{2026} / December / 13;
    static const std::string typed = "Written while the page could not be read.";
    static const std::string unreadable = "\xFF\xFE not a page\r\n";
    struct Memory {
        DiaryBook book;
        DiaryKeeper keeper;
        explicit Memory(const fs::path& folder) : book(folder, utf8), keeper(book) {}
    };
    return {"DiaryBesideAnUnreadablePage",
            [](const fs::path& dat) {
                const fs::path page = DiaryBook(dat / "diary", utf8).pagePath(day);
                fs::create_directories(page.parent_path());
                writeBytes(page, unreadable);
            },
            [](const fs::path& dat, std::shared_ptr<void>& memory) {
                auto kept = std::make_shared<Memory>(dat / "diary");
                memory = kept;
                kept->keeper.showPage(day);
                kept->keeper.storeShown(typed);
            },
            [](const fs::path&, std::shared_ptr<void>& memory) {
                held<Memory>(memory).keeper.storeShown(typed);
            },
            [](const fs::path& dat) {
                const fs::path page = DiaryBook(dat / "diary", utf8).pagePath(day);
                EXPECT_EQ(readBytes(page), unreadable);
                const DiaryBook book(dat / "diary", utf8);
                DiaryKeeper keeper(book);
                const std::string shown = keeper.showPage(day).text;
                EXPECT_TRUE(shown.empty() || shown == typed) << shown;
            },
            [](const fs::path& dat) {
                const DiaryBook book(dat / "diary", utf8);
                EXPECT_EQ(readBytes(book.pagePath(day)), unreadable);
                DiaryKeeper keeper(book);
                EXPECT_EQ(keeper.showPage(day).text, typed);
            }};
}

Appointment dentist() {
    Appointment appointment;
    appointment.uid = "dentist-1";
    appointment.subject = "Dentist";
    appointment.start = {2026, 12, 15, 10, 0, 0};
    appointment.end = {2026, 12, 15, 11, 0, 0};
    return appointment;
}

Path appointmentAdd() {
    return {"AppointmentAdd",
            [](const fs::path& dat) {
                AppointmentStore store(dat / "sched.db");
                store.load();
                Appointment first = dentist();
                first.uid = "haircut-1";
                first.subject = "Haircut";
                store.add(first);
            },
            [](const fs::path& dat, std::shared_ptr<void>& memory) {
                auto store = std::make_shared<AppointmentStore>(dat / "sched.db");
                memory = store;
                store->load();
                store->add(dentist());
            },
            [](const fs::path&, std::shared_ptr<void>& memory) {
                auto& store = held<AppointmentStore>(memory);
                if (!store.find("dentist-1"))
                    store.add(dentist());
            },
            [](const fs::path& dat) {
                AppointmentStore reopened(dat / "sched.db");
                EXPECT_NO_THROW(reopened.load());
                EXPECT_NE(reopened.find("haircut-1"), nullptr);
            },
            [](const fs::path& dat) {
                AppointmentStore reopened(dat / "sched.db");
                reopened.load();
                EXPECT_NE(reopened.find("haircut-1"), nullptr);
                ASSERT_NE(reopened.find("dentist-1"), nullptr);
                EXPECT_EQ(reopened.find("dentist-1")->subject, "Dentist");
                EXPECT_EQ(reopened.appointments().size(), 2u);
            }};
}

Path sayingIndex() {
    return {
        "SayingIndex",
        [](const fs::path& dat) {
            fs::create_directories(dat / "fortune");
            writeBytes(dat / "fortune/ypj", "\r\nfirst saying\r\n\r\nsecond saying\r\n");
        },
        [](const fs::path& dat, std::shared_ptr<void>&) {
            buildSayingIndex(dat / "fortune/ypj", utf8);
        },
        [](const fs::path& dat, std::shared_ptr<void>&) {
            buildSayingIndex(dat / "fortune/ypj", utf8);
        },
        [](const fs::path& dat) {
            if (fs::exists(dat / "fortune/ypj.idx")) {
                EXPECT_EQ(readBytes(dat / "fortune/ypj.idx"), "0\r\n2\r\n");
            }
        },
        [](const fs::path& dat) { EXPECT_EQ(readBytes(dat / "fortune/ypj.idx"), "0\r\n2\r\n"); }};
}

// ---- the sweep

class FullDisk : public ::testing::TestWithParam<Path> {
protected:
    // Runs the act on a fresh folder with the disk full from write failAt on (0: never);
    // returns the number of writes it made.
    long runWithFullDiskFrom(long failAt) {
        const Path& path = GetParam();
        TempFolder folder;
        const fs::path dat = folder / "dat";
        fs::create_directories(dat);
        path.setUp(dat);

        disk = Disk{true, 0, failAt, 0};
        std::shared_ptr<void> memory;
        bool failed = false;
        try {
            path.act(dat, memory);
        } catch (const Error&) {
            failed = true;
        }
        const Disk seen = disk;
        disk.armed = false;
        const std::string at = std::string(path.name) + ", disk full from write " +
                               std::to_string(failAt) + " of the act";
        SCOPED_TRACE(at);

        removeStaleTemporaries(dat);
        path.whole(dat);
        if (!failed && seen.failed > 0) {
            // Done in spite of a failed write only when its work is done all the same (a
            // write that was retried, or one the act may do without).
            SCOPED_TRACE("no error was reported");
            (path.actDone ? path.actDone : path.done)(dat);
        }
        try {
            path.afterwards(dat, memory);
        } catch (const Error& e) {
            ADD_FAILURE() << "once there was room: " << e.what();
        }
        path.done(dat);
        return seen.count;
    }
};

TEST_P(FullDisk, EveryWriteFailingInTurnLosesNothingAndLogsNothingTwice) {
    const long writes = runWithFullDiskFrom(0);
    ASSERT_GT(writes, 0) << "the act wrote nothing through the counted calls";
    RecordProperty("writes", static_cast<int>(writes));
    for (long failAt = 1; failAt <= writes; ++failAt)
        runWithFullDiskFrom(failAt);
}

INSTANTIATE_TEST_SUITE_P(WritePaths, FullDisk,
                         ::testing::Values(triviaCommit(), dayClose(), jobCommit(), placesSave(),
                                           jobsSave(), anniversariesSave(), diaryStore(),
                                           diaryBesideAnUnreadablePage(), appointmentAdd(),
                                           sayingIndex()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvaro
