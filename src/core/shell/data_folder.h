// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/shell/data_folder_lock.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace kelvaro {

// The folder the program runs in, which holds "dat", known by its absolute path and by what
// stood there at the start. A folder deleted, moved or replaced while the program runs is
// noticed, and made again at the same path, so that what the program holds in memory has
// somewhere to go and the next start finds it where it looks.
class DataFolder final {
public:
    // `root` holds "dat". Empty means the working directory: the program addresses its files
    // relative to it, so after a loss the working directory is taken back to the folder made
    // again at the same path (the one directory the program ever runs in).
    explicit DataFolder(std::filesystem::path root = {});
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Absolute.
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path dataFolder() const;

    // False when the folder, or its "dat", is no longer what it was at the start (deleted,
    // moved away, or another folder in its place), or the working directory left it. A "dat"
    // that was missing at the start is not missed.
    bool intact() const;

    // Nothing when intact (nullopt). Otherwise makes the folders again (no file is guessed),
    // takes the lock of the new folder, creates the day log's files empty where they are
    // missing (they are only appended to, and must exist), and returns the folder that was
    // lost: the root, or "dat" within it. Throws an Error naming the folder when it cannot
    // be made or another instance holds the new one.
    std::optional<std::filesystem::path> restore();
    // The last restore found the folder made again and held by another instance: nothing may
    // be written into it from here.
    bool takenElsewhere() const { return takenElsewhere_; }

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };
    static std::optional<Identity> identityOf(const std::filesystem::path& path);
    static std::optional<Identity> identityOf(int fd);
    // Opens both folders again, as they are now.
    void hold();
    void release();

    std::filesystem::path root_;
    bool followsWorkingDirectory_ = false;
    // Both folders are kept open: a folder deleted while open keeps its inode, so a new one
    // made at once in its place (as a deleted folder often is) can never pass for it.
    int rootFd_ = -1;
    int dataFd_ = -1;
    bool takenElsewhere_ = false;
    // The lock of a folder made again; the first folder's lock is taken before the program
    // loads anything.
    std::unique_ptr<DataFolderLock> lock_;
};

} // namespace kelvaro
