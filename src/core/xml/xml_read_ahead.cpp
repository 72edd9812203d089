// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/xml/xml_read_ahead.h"

#include "core/text/file_io.h"
#include "core/xml/xml_document.h"

#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

namespace kelvaro::xmlReadAhead {

namespace {

namespace fs = std::filesystem;

struct Parsed {
    fs::path path;
    FileStamp stamp;
    std::unique_ptr<XmlDocument> document;
    std::exception_ptr error;
};

// Compared as the loads will name them: relative to the working directory, which the
// program does not change.
fs::path keyOf(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

std::vector<Parsed> readAll(const std::vector<fs::path>& files) {
    std::vector<Parsed> parsed;
    for (const fs::path& file : files) {
        Parsed one;
        one.path = keyOf(file);
        std::string bytes;
        try {
            bytes = readFileBytes(file, one.stamp);
        } catch (...) {
            continue; // the load says why, in its own words
        }
        one.document = std::make_unique<XmlDocument>();
        try {
            one.document->parse(bytes);
        } catch (...) {
            one.document.reset();
            one.error = std::current_exception();
        }
        parsed.push_back(std::move(one));
    }
    return parsed;
}

struct State {
    std::mutex lock;
    std::future<std::vector<Parsed>> reading;
    std::vector<Parsed> ready;

    // Under the lock. A reading that failed as a whole (no memory) leaves every file to its
    // load.
    void collect() {
        if (!reading.valid())
            return;
        try {
            ready = reading.get();
        } catch (...) {
            ready.clear();
        }
    }
};

State& state() {
    static State shared;
    return shared;
}

} // namespace

void start(std::vector<fs::path> files) {
    State& shared = state();
    const std::lock_guard guard(shared.lock);
    shared.collect();
    shared.ready.clear();
    try {
        shared.reading = std::async(std::launch::async,
                                    [files = std::move(files)] { return readAll(files); });
    } catch (const std::system_error&) {
        // No thread to be had: every file is simply read when it is loaded.
    }
}

bool take(const fs::path& path, XmlDocument& into) {
    State& shared = state();
    std::optional<Parsed> found;
    {
        const std::lock_guard guard(shared.lock);
        shared.collect();
        // Every later load of the program asks too: nothing is left after the start.
        if (shared.ready.empty())
            return false;
        const fs::path key = keyOf(path);
        for (auto it = shared.ready.begin(); it != shared.ready.end(); ++it) {
            if (it->path == key) {
                found = std::move(*it);
                shared.ready.erase(it);
                break;
            }
        }
    }
    if (!found || fileStampOf(path) != found->stamp)
        return false;
    if (found->error)
        std::rethrow_exception(found->error);
    into = std::move(*found->document);
    return true;
}

void clear() {
    State& shared = state();
    const std::lock_guard guard(shared.lock);
    shared.collect();
    shared.ready.clear();
}

} // namespace kelvaro::xmlReadAhead
