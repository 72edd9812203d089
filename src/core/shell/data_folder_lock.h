// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace kelvaro {

// A lock on the data folder itself, held for the life of the process: whoever else runs the
// program on the same folder (another login, another user, a container with its own runtime
// folder and process ids) finds it taken. It is the kernel's lock on an open file, so it is
// given up when the process ends in any way, a kill included; no process id has to be judged
// stale. The file stays behind, empty of meaning once nobody holds it.
class DataFolderLock final {
public:
    enum class Outcome {
        Held, // this process holds it now
        TakenElsewhere,
        // No lock file can be opened (a folder that is missing or may not be read): nothing
        // of this folder can be written by anyone who is refused here either.
        Unavailable,
    };

    explicit DataFolderLock(std::filesystem::path file);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // One attempt, without waiting. Taking it again after Held changes nothing.
    Outcome tryLock();
    bool held() const { return fd_ >= 0; }
    const std::filesystem::path& file() const { return file_; }

    // Who holds the lock, as its holder wrote it ("process 123 of alice on box"); empty when
    // the file says nothing readable.
    std::string holder() const;
    // Why the lock was Unavailable, in the system's words.
    const std::string& failure() const { return failure_; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
    std::string failure_;
};

} // namespace kelvaro
