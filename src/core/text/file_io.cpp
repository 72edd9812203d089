// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/file_io.h"

#include "core/base/error.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelvaro {

namespace fs = std::filesystem;

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

std::string quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

class FileDescriptor final {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now so that a failing close (a full disk reported late) is seen.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Writes everything or returns the errno of the failure.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// A symbolic link keeps pointing at the file it names: the file it leads to is replaced,
// not the link.
fs::path resolveLinks(const fs::path& path) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        const fs::path target = fs::weakly_canonical(path, error);
        if (!error)
            return target;
    }
    return path;
}

void syncFolder(const fs::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A file opened for reading, and its size; a missing or unreadable file, or a folder, throws
// Error("Cannot open file \"<path>\". <reason>").
FileStamp stampFrom(const struct stat& info) {
    FileStamp stamp;
    stamp.device = static_cast<unsigned long long>(info.st_dev);
    stamp.inode = static_cast<unsigned long long>(info.st_ino);
    stamp.size = static_cast<long long>(info.st_size);
    stamp.modifiedNs =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.changedNs =
        static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
    return stamp;
}

FileDescriptor openForReading(const fs::path& path, std::size_t& size, FileStamp* stamp = nullptr) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw Error("Cannot open file " + quoted(path) + ". " + reason(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw Error("Cannot open file " + quoted(path) + ". " + reason(errno));
    if (S_ISDIR(info.st_mode))
        throw Error("Cannot open file " + quoted(path) + ". " + reason(EISDIR));
    size = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    if (stamp)
        *stamp = stampFrom(info);
    return fd;
}

// Up to `bytes` bytes of the rest of the file; 0 at its end.
std::size_t readSome(const FileDescriptor& fd, const fs::path& path, char* into,
                     std::size_t bytes) {
    for (;;) {
        const ssize_t got = ::read(fd.get(), into, bytes);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw Error("Cannot read file " + quoted(path) + ". " + reason(errno));
    }
}

// The rest of the file in pieces of at most chunkBytes.
// A small file gets a buffer of its own size: a piece of a quarter megabyte, cleared and
// faulted in for a file of a few lines, cost more than the reading at every start. A file
// that grows meanwhile is still read whole, in more pieces.
template <class Each>
void readPieces(const FileDescriptor& fd, const fs::path& path, std::size_t chunkBytes,
                std::size_t sizeNow, Each&& each) {
    const std::size_t bufferBytes =
        std::min(std::max<std::size_t>(chunkBytes, 1), std::max<std::size_t>(sizeNow, 4096));
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferBytes);
    while (const std::size_t got = readSome(fd, path, buffer.get(), bufferBytes))
        each(std::string_view(buffer.get(), got));
}

} // namespace

std::optional<FileStamp> fileStampOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return stampFrom(info);
}

std::string readFileBytes(const fs::path& path) {
    FileStamp stamp;
    return readFileBytes(path, stamp);
}

std::string readFileBytes(const fs::path& path, FileStamp& stamp) {
    std::size_t size = 0;
    const FileDescriptor fd = openForReading(path, size, &stamp);
    // Straight into the result, one byte more than the size so that the end is seen in the
    // usual single read; a file that grows meanwhile is still read whole.
    std::string bytes(size + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(bytes.size() * 2);
        const std::size_t got = readSome(fd, path, bytes.data() + done, bytes.size() - done);
        if (got == 0)
            break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

void readFileChunks(const fs::path& path, std::size_t chunkBytes,
                    const std::function<void(std::string_view)>& each) {
    std::size_t size = 0;
    const FileDescriptor fd = openForReading(path, size);
    readPieces(fd, path, chunkBytes, size, each);
}

FileTail readFileTail(const fs::path& path, std::size_t maxBytes) {
    std::size_t size = 0;
    const FileDescriptor fd = openForReading(path, size);
    FileTail tail;
    tail.wholeFile = size <= maxBytes;
    const std::size_t start = tail.wholeFile ? 0 : size - maxBytes;
    tail.bytes.resize(size - start);
    std::size_t done = 0;
    while (done < tail.bytes.size()) {
        const ssize_t got = ::pread(fd.get(), tail.bytes.data() + done, tail.bytes.size() - done,
                                    static_cast<off_t>(start + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Error("Cannot read file " + quoted(path) + ". " + reason(errno));
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    tail.bytes.resize(done);
    return tail;
}

void writeFileAtomic(const fs::path& requested, std::string_view bytes) {
    const fs::path path = resolveLinks(requested);
    const fs::path folder = path.parent_path();
    static std::atomic<unsigned> counter{0};

    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = folder / ("." + path.filename().string() + "." + std::to_string(::getpid()) +
                              "." + std::to_string(counter++) + ".tmp");
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            throw Error("Cannot create file " + quoted(requested) + ". " + reason(errno));
    }
    FileDescriptor file(fd);
    auto fail = [&](int error) {
        file.close();
        ::unlink(temporary.c_str());
        throw Error("Cannot create file " + quoted(requested) + ". " + reason(error));
    };

    // The new file keeps the permissions the user gave the old one.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(file.get(), old.st_mode & 07777);

    if (const int error = writeAll(file.get(), bytes))
        fail(error);
    if (::fsync(file.get()) != 0)
        fail(errno);
    if (file.close() != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw Error("Cannot create file " + quoted(requested) + ". " + reason(error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw Error("Cannot create file " + quoted(requested) + ". " + reason(error));
    }
    syncFolder(folder);
}

namespace {

// The process id in a name ".<name>.<pid>.<n>.tmp"; nothing when the name is not one of ours.
std::optional<pid_t> temporaryOwner(std::string_view name) {
    constexpr std::string_view suffix = ".tmp";
    if (name.size() < 2 + suffix.size() || name.front() != '.' || !name.ends_with(suffix))
        return std::nullopt;
    name.remove_suffix(suffix.size());
    const auto counterDot = name.rfind('.');
    if (counterDot == std::string_view::npos || counterDot == 0)
        return std::nullopt;
    const std::string_view counter = name.substr(counterDot + 1);
    const auto pidDot = name.rfind('.', counterDot - 1);
    if (pidDot == std::string_view::npos || pidDot == 0)
        return std::nullopt;
    const std::string_view pidText = name.substr(pidDot + 1, counterDot - pidDot - 1);
    const auto allDigits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!allDigits(counter) || !allDigits(pidText))
        return std::nullopt;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    if (error != std::errc() || end != pidText.data() + pidText.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

} // namespace

std::size_t removeStaleTemporaries(const fs::path& folder) {
    std::size_t removed = 0;
    std::error_code error;
    std::vector<fs::path> below;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The diary writes its pages in folders of their own, year and month, below the data
        // folder. A link is not followed: what it leads to is not the program's to clean.
        std::error_code kind;
        if (it->is_directory(kind) && !it->is_symlink(kind)) {
            below.push_back(it->path());
            continue;
        }
        const auto owner = temporaryOwner(name);
        if (!owner || !it->is_regular_file(error))
            continue;
        // EPERM means the process exists under another user: not ours to judge.
        if (::kill(*owner, 0) == 0 || errno != ESRCH)
            continue;
        if (fs::remove(it->path(), error))
            ++removed;
        error.clear();
    }
    for (const fs::path& subfolder : below)
        removed += removeStaleTemporaries(subfolder);
    return removed;
}

bool removeStaleLockFile(const fs::path& lock) {
    // Mostly there is no lock at all; the error thrown for a missing file would be the first
    // of the process, and the unwinder's first setting up costs more than the whole check.
    std::error_code absent;
    if (!fs::exists(fs::symlink_status(lock, absent)))
        return false;
    std::string content;
    try {
        content = readFileTail(lock, 4096).bytes;
    } catch (const Error&) {
        return false; // missing or unreadable: nothing to judge
    }
    std::vector<std::string_view> lines;
    for (std::string_view rest = content; !rest.empty();) {
        const auto end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    pid_t pid = 0;
    bool known = false;
    if (lines.size() >= 3) {
        const std::string_view text = lines[0];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
        known = error == std::errc() && end == text.data() + text.size() && pid > 0;
    }
    bool stale = false;
    if (known) {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        // A process of another host cannot be asked.
        stale = (lines[2].empty() || lines[2] == host) && ::kill(pid, 0) != 0 && errno == ESRCH;
    } else {
        // The owner writes its lines right after creating the file, so an empty or cut
        // one that is some seconds old belongs to a process that was killed in between.
        std::error_code error;
        const auto written = fs::last_write_time(lock, error);
        stale = !error && fs::file_time_type::clock::now() - written > std::chrono::seconds(5);
    }
    std::error_code ignored;
    return stale && fs::remove(lock, ignored);
}

Error fileNotFound(const fs::path& path) {
    return Error("Cannot append to file " + quoted(path) + ". File not found");
}

namespace {

void append(const fs::path& path, std::string_view bytes, bool startOnNewLine) {
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT)
            throw fileNotFound(path);
        throw Error("Cannot open file " + quoted(path) + ". " + reason(errno));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw Error("Cannot open file " + quoted(path) + ". " + reason(errno));
    const off_t oldLength = info.st_size;
    std::string joined;
    if (startOnNewLine && !bytes.empty() && oldLength > 0) {
        char last = '\n';
        if (::pread(file.get(), &last, 1, oldLength - 1) != 1)
            throw Error("Cannot read file " + quoted(path) + ". " + reason(errno));
        if (last != '\n' && last != '\r') {
            joined.reserve(bytes.size() + 2);
            joined = "\r\n";
            joined += bytes;
            bytes = joined;
        }
    }
    if (bytes.empty())
        return;
    // A block cut short (a full disk, a size limit) would leave a partial record that a
    // retry appends again in full and that every later reader stumbles over: on any failure
    // the file goes back to the length it had, so the append is all or nothing.
    auto fail = [&](int error) {
        if (::ftruncate(file.get(), oldLength) == 0)
            ::fsync(file.get());
        throw Error("Cannot write file " + quoted(path) + ". " + reason(error));
    };
    // One write call keeps the appended block in one piece as far as the system allows.
    if (const int error = writeAll(file.get(), bytes))
        fail(error);
    if (::fsync(file.get()) != 0)
        fail(errno);
    if (file.close() != 0) {
        // The data may have been refused only now (a network file system reports late).
        const int error = errno;
        FileDescriptor again(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
        if (again.get() >= 0 && ::ftruncate(again.get(), oldLength) == 0)
            ::fsync(again.get());
        throw Error("Cannot write file " + quoted(path) + ". " + reason(error));
    }
}

} // namespace

void appendToFile(const fs::path& path, std::string_view bytes) {
    append(path, bytes, false);
}

void appendToFileOnNewLine(const fs::path& path, std::string_view bytes) {
    append(path, bytes, true);
}

} // namespace kelvaro
