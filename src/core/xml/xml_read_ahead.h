// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <vector>

namespace kelvaro {

class XmlDocument;

// XML data files read and parsed on a thread of their own while the window is being built,
// so that a large file costs the start nothing it could have done meanwhile. The load of
// such a file takes the parsed document, or the error its parse gave, when the file is still
// the one that was read (same inode, size and times); otherwise, and when the file could not
// be opened then, the load reads the file as usual. Each file is taken at most once.
namespace xmlReadAhead {

// Starts reading the files, in order, replacing what an earlier start read and nobody took.
void start(std::vector<std::filesystem::path> files);
// For XmlDocument::load: true with `into` holding the document parsed for `path`, or the
// parse's error thrown; false when there is nothing read ahead for the file as it is now.
bool take(const std::filesystem::path& path, XmlDocument& into);
// Waits for the reading and drops what nobody took.
void clear();

} // namespace xmlReadAhead

} // namespace kelvaro
