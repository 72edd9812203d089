// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/data_folder.h"

#include "core/base/error.h"
#include "core/shell/data_paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kelvaro {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

} // namespace

// An empty root follows the working directory. The root is made absolute and normalised once, and
// both folders are opened straight away, so intact() later compares against what stood there at
// construction.
DataFolder::DataFolder(fs::path root) : followsWorkingDirectory_(root.empty()) {
    std::error_code error;
    root_ = root.empty() ? fs::current_path(error) : fs::absolute(root, error);
    root_ = root_.lexically_normal();
    hold();
}

DataFolder::~DataFolder() {
    release();
}

// Closes any held descriptors and opens the root and the data folder again. A folder that cannot
// be opened, for example a data folder not made yet, leaves -1.
void DataFolder::hold() {
    release();
    rootFd_ = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    dataFd_ = ::open(dataFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void DataFolder::release() {
    for (int* fd : {&rootFd_, &dataFd_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

fs::path DataFolder::dataFolder() const {
    return root_ / dataPaths::dataFolder;
}

// A folder's identity is its device and inode; a path that is not a directory has none.
std::optional<DataFolder::Identity> DataFolder::identityOf(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
}

std::optional<DataFolder::Identity> DataFolder::identityOf(int fd) {
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
}

// The root's path must still lead to the directory that rootFd_ holds. A data folder missing when
// it was held passes; otherwise its path must lead to the held one.
bool DataFolder::intact() const {
    const auto root = identityOf(root_);
    if (!root || root != identityOf(rootFd_))
        return false;
    // The working directory stays the deleted or moved folder itself, whatever now stands at
    // its path.
    if (followsWorkingDirectory_ && identityOf(".") != root)
        return false;
    return dataFd_ < 0 || identityOf(dataFolder()) == identityOf(dataFd_);
}

// Returns nothing while intact. Otherwise it reports what was lost: the data folder if the root is
// still the same directory, else the whole root. It then makes the data folder again, takes the
// lock, enters the root, creates the logs and holds the new folders.
std::optional<fs::path> DataFolder::restore() {
    if (intact())
        return std::nullopt;
    const fs::path data = dataFolder();
    const auto root = identityOf(root_);
    const fs::path lost = root && root == identityOf(rootFd_) &&
                                  (!followsWorkingDirectory_ || identityOf(".") == root)
                              ? data
                              : root_;
    std::error_code error;
    fs::create_directories(data, error);
    if (error || !identityOf(data))
        throw Error("The data folder " + quoted(data) + " is gone, and it cannot be made again: " +
                    (error ? error.message() : std::string("it is not a folder")) + ".");
    // A restore that stopped half way may have locked this very file already.
    lock_.reset();
    // Another start may have found the folder missing and made it first: its saves and ours
    // must not take turns in it.
    auto lock = std::make_unique<DataFolderLock>(root_ / dataPaths::folderLock);
    // The flag is set before the throw, so it stays set for the caller.
    takenElsewhere_ = lock->tryLock() == DataFolderLock::Outcome::TakenElsewhere;
    if (takenElsewhere_) {
        const std::string holder = lock->holder();
        throw Error("The data folder " + quoted(data) + " was made again by another Kelvaro" +
                    (holder.empty() ? std::string() : " (" + holder + ")") +
                    ", which uses it now. Nothing is saved into it from here.");
    }
    lock_ = std::move(lock);
    // chdir is only needed when the process follows the working directory and is not already
    // inside the new root.
    if (followsWorkingDirectory_ && identityOf(".") != identityOf(root_) &&
        ::chdir(root_.c_str()) != 0)
        throw Error("The data folder " + quoted(data) +
                    " was made again, but the program cannot enter it: " + std::strerror(errno) +
                    ".");

    for (const fs::path& log : {dataPaths::done, dataPaths::allDone}) {
        const fs::path file = root_ / log;
        // O_EXCL creates each log only when it is missing. An existing log is left as it is, and
        // EEXIST is not an error.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
        else if (errno != EEXIST)
            throw Error("Cannot create file " + quoted(file) + ". " + std::strerror(errno));
    }
    // Holding the new folders lets later intact() checks compare against them.
    hold();
    return lost;
}

} // namespace kelvaro
