// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kelvaro {

// The one rule for a data file that is read whole and later written whole.
//
// A file that exists but cannot be loaded (bytes the code page cannot decode, XML that is
// not well-formed, no permission) is never overwritten until it loads: its data would be
// lost. Its save is skipped, not failed, so every other file is still written and the
// program can always end. What the user adds meanwhile goes to a side file beside it
// ("<name>.unsaved"), which is read back at the next start while the file still fails.
// A missing file is no failure: the next save creates it.
class LoadGuard final {
public:
    enum class State {
        NotLoaded, // nothing was read yet, so nothing may be written either
        Loaded,
        Missing,
        Failed, // the file exists and did not load; saves go to the side file
        // The file failed and so did its side file: neither is written.
        FailedWithSide,
    };

    using FileAction = std::function<void(const std::filesystem::path&)>;

    static std::filesystem::path sideFileOf(const std::filesystem::path& file);

    // Runs `reset`, then `read` on the file. When the file exists and `read` throws, the
    // data is reset again and, if a side file exists, read from it; the Error rethrown then
    // names the file, the reason, and where additions are kept. A missing file rethrows the
    // reader's own error with the state Missing.
    void load(const std::filesystem::path& file, const FileAction& read,
              const std::function<void()>& reset);

    // Where a save may write: the file, the side file while the file fails, or nothing.
    std::optional<std::filesystem::path> saveTarget() const;

    // Runs `write` on the save target; false (and nothing run) when there is none. A write
    // that creates a missing file makes it a loaded one.
    bool save(const FileAction& write);

    State state() const { return state_; }
    bool failed() const { return state_ == State::Failed || state_ == State::FailedWithSide; }
    const std::filesystem::path& file() const { return file_; }
    // The reason the file did not load, empty when it did.
    const std::string& failure() const { return failure_; }

private:
    std::filesystem::path file_;
    State state_ = State::NotLoaded;
    std::string failure_;
};

} // namespace kelvaro
