// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/text/code_page.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// Line-list files: a line ends at CR, LF or CR LF; a last line without an ending is
// read; an empty line is an empty entry; nothing is trimmed. Lines come back as UTF-8.
std::vector<std::string> splitLines(std::string_view text);
std::vector<std::string> readLines(const std::filesystem::path& path, const CodePage& codePage);
// The text of bytes already read from path, as UTF-8. Undecodable bytes, or UTF-8 text under
// an 8-bit code page, throw Error naming path and the probable code page.
std::string decodeText(const std::filesystem::path& path, std::string_view bytes,
                       const CodePage& codePage);
// The lines of bytes already read from path; a decoding error names path.
std::vector<std::string> decodeLines(const std::filesystem::path& path, std::string_view bytes,
                                     const CodePage& codePage);

// The lines in the code page, each with CR LF. Throws Error for a character the code page
// cannot hold, before anything is written.
std::string encodeLines(const std::vector<std::string>& lines, const CodePage& codePage);
// The same, with an unmappable character reported as "Cannot write file \"<path>\". ..."
// so a caller can encode everything before it touches any file.
std::string encodeLinesFor(const std::filesystem::path& path, const std::vector<std::string>& lines,
                           const CodePage& codePage);

// Every line, the last one too, is written with CR LF, in the code page, atomically.
void writeLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                const CodePage& codePage);

// Appends each line with CR LF to an existing file (fileNotFound otherwise). A last
// line without an ending in the file is ended first.
void appendLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                 const CodePage& codePage);

} // namespace kelvaro
