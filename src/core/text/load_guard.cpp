// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/load_guard.h"

#include "core/base/error.h"

namespace kelvaro {

namespace fs = std::filesystem;

namespace {

// Uses symlink_status, so a link whose target is gone still counts as there, and an error other
// than not-found gives type none, which also counts as there; such a file is guarded rather than
// taken as missing.
bool isThere(const fs::path& path) {
    std::error_code ignored;
    return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

std::string sentence(std::string text) {
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

} // namespace

fs::path LoadGuard::sideFileOf(const fs::path& file) {
    fs::path side = file;
    side += ".unsaved";
    return side;
}

void LoadGuard::load(const fs::path& file, const FileAction& read,
                     const std::function<void()>& reset) {
    file_ = file;
    failure_.clear();
    // Read starts from empty data; the second reset after a throw drops whatever a half-finished
    // read left behind.
    reset();
    try {
        read(file);
        state_ = State::Loaded;
        return;
    } catch (const Error& e) {
        reset();
        // A missing file rethrows the reader's own error and leaves saves pointed at the file
        // itself, so the first save creates it.
        if (!isThere(file)) {
            state_ = State::Missing;
            throw;
        }
        failure_ = e.what();
        // A parser's own text ("Line: 1 ...") does not say which file it read.
        const std::string named = "\"" + file.string() + "\"";
        // Only a message that does not already quote the path gets the prefix: "Line: 1 ..."
        // becomes "Cannot read file \"a.xml\". Line: 1 ...".
        if (failure_.find(named) == std::string::npos)
            failure_ = "Cannot read file " + named + ". " + failure_;
    }

    const fs::path side = sideFileOf(file);
    std::string where;
    // Failed is set before the side file is read, so a side file that loads keeps saves going to
    // it.
    state_ = State::Failed;
    if (isThere(side)) {
        try {
            read(side);
            where = " What you add is kept in \"" + side.string() + "\" until it loads.";
        } catch (const Error& e) {
            reset();
            state_ = State::FailedWithSide;
            where = " \"" + side.string() + "\" does not load either (" + e.what() +
                    "); neither file is written until they load.";
        }
    } else {
        where = " What you add is kept in \"" + side.string() + "\" until it loads.";
    }
    // Reached after every failed load, even when the side file loaded.
    throw Error(sentence(failure_) + " The file is left as it is." + where);
}

std::optional<fs::path> LoadGuard::saveTarget() const {
    switch (state_) {
    case State::Loaded:
    case State::Missing:
        return file_;
    case State::Failed:
        return sideFileOf(file_);
    case State::NotLoaded:
    case State::FailedWithSide:
        break;
    }
    return std::nullopt;
}

bool LoadGuard::save(const FileAction& write) {
    const auto target = saveTarget();
    if (!target)
        return false;
    write(*target);
    // Runs only after write returns; a throwing write leaves the state Missing.
    if (state_ == State::Missing)
        state_ = State::Loaded;
    return true;
}

} // namespace kelvaro
