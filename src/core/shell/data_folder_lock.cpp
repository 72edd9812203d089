// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/data_folder_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace kelvaro {

namespace {

// What a refused start can tell the user about the holder; the process id alone means
// nothing across process namespaces, so the user and the host go with it.
std::string describeThisProcess() {
    // The login's name as its environment gives it (sudo sets it too): looking it up in the
    // user database could wait on a network directory at every start.
    const char* name = std::getenv("USER");
    const std::string user = name != nullptr && *name != '\0'
                                 ? std::string(name)
                                 : "user " + std::to_string(::geteuid());
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    std::string text = "process " + std::to_string(::getpid()) + " of " + user;
    if (host[0] != '\0')
        text += std::string(" on ") + host;
    return text;
}

constexpr std::size_t holderLimit = 200;

} // namespace

DataFolderLock::DataFolderLock(std::filesystem::path file) : file_(std::move(file)) {}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

DataFolderLock::Outcome DataFolderLock::tryLock() {
    if (fd_ >= 0)
        return Outcome::Held;
    // Close-on-exec: a browser started for the help file must not keep the lock alive after
    // the program has ended. Non-blocking: a pipe put in the file's place must not keep the
    // start waiting.
    int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    bool writable = fd >= 0;
    // A lock file left by another user, or a folder that may only be read: the lock itself
    // needs no writing.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        failure_ = std::strerror(errno);
        return Outcome::Unavailable;
    }
    int locked;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Outcome::TakenElsewhere;
        // A file system without locks: refusing every start on it would lock the user out.
        failure_ = std::strerror(error);
        return Outcome::Unavailable;
    }
    fd_ = fd;
    if (writable) {
        const std::string text = describeThisProcess() + "\n";
        // Only a hint for a refused start; the lock is held whether or not it is written.
        if (::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, text.data(), text.size(), 0) < 0)
            failure_ = std::strerror(errno);
    }
    return Outcome::Held;
}

std::string DataFolderLock::holder() const {
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    char buffer[holderLimit];
    const ssize_t read = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (read <= 0)
        return {};
    std::string_view text(buffer, static_cast<std::size_t>(read));
    text = text.substr(0, text.find('\n'));
    // Written by any program that could open the file: only plain printable text is repeated.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
    });
    return plain ? std::string(text) : std::string();
}

} // namespace kelvaro
