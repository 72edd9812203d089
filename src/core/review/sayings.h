// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/text/code_page.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kelvaro {

// The sayings file: line files in the code page; a saying is the run of non-empty lines after
// an empty line (a line of spaces is not empty), so whatever stands before the first empty
// line is never shown. Its index, path + ".idx", lists the 0-based numbers of the empty lines,
// one a line, so entry k starts saying k.

// Writes the index of the sayings file beside it, replacing any old one atomically.
void buildSayingIndex(const std::filesystem::path& sayings, const CodePage& codePage);

// The saying of the day of the year (1 on 1 January): entry dayOfYear mod n of the index
// of n entries. The index is built when missing, and rebuilt when the sayings file was
// written after it, since the old line numbers would cut the edited sayings apart. An index
// without entries gives no lines; a line of it that is no line number throws an Error naming
// the index. A missing sayings file throws Error("Cannot open file ...").
std::vector<std::string> pickSaying(const std::filesystem::path& sayings, unsigned dayOfYear,
                                    const CodePage& codePage);

// 1 on 1 January, up to 366.
unsigned dayOfYear(int year, int month, int day);

} // namespace kelvaro
