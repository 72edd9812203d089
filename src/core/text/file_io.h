// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/error.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

// Whole file as bytes. A missing or unreadable file throws
// Error("Cannot open file \"<path>\". <reason>").
std::string readFileBytes(const std::filesystem::path& path);

// What tells one state of a file from another without reading it: a write changes its
// times, a replacement its inode.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    long long changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file now, none when it cannot be looked at.
std::optional<FileStamp> fileStampOf(const std::filesystem::path& path);
// As readFileBytes, and the stamp of the file as it was opened.
std::string readFileBytes(const std::filesystem::path& path, FileStamp& stamp);

// The whole file in pieces of at most chunkBytes, in order, so a file of many megabytes is
// looked through without holding it. Errors as readFileBytes.
void readFileChunks(const std::filesystem::path& path, std::size_t chunkBytes,
                    const std::function<void(std::string_view)>& each);

// At most the last maxBytes bytes of a file; wholeFile tells whether they are all of it.
// Errors as readFileBytes.
struct FileTail {
    std::string bytes;
    bool wholeFile = true;
};
FileTail readFileTail(const std::filesystem::path& path, std::size_t maxBytes);

// Replaces the file atomically: a temporary file in the same folder, flushed and
// synced, then renamed over the old one. On failure the old file is left intact.
void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files that writeFileAtomic leaves behind when its process is killed
// (".<name>.<pid>.<n>.tmp") from the folder and every folder below it (the diary's months),
// and only those whose process no longer runs; a file of a live process may be a write in
// progress. Links to folders are not followed. Returns how many went; errors are ignored, as
// nothing depends on them.
std::size_t removeStaleTemporaries(const std::filesystem::path& folder);

// Removes a lock file (pid, program and host name, one a line) that no running process
// holds: one whose process on this host has ended, or one that a kill left empty or cut
// (its owner unknown) once it is older than a moment. A waiter would otherwise wait for
// such a lock to time out before every save. True when it was removed.
bool removeStaleLockFile(const std::filesystem::path& lock);

// The failure of an append to a file that is not there: logs are appended to, never created.
// "Cannot append to file \"<path>\". File not found".
Error fileNotFound(const std::filesystem::path& path);

// Appends to an existing file; a missing file throws fileNotFound(path). All or
// nothing: when any write or the flush fails, the file is cut back to its old length before
// the error is thrown.
void appendToFile(const std::filesystem::path& path, std::string_view bytes);

// As appendToFile, but when the file's last line has no ending (a hand-edited file), CR LF
// is written first, so the first appended line is not glued onto it. The block is flushed
// to the disk before this returns.
void appendToFileOnNewLine(const std::filesystem::path& path, std::string_view bytes);

} // namespace kelvaro
