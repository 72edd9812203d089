// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace kelvaro {

// A commit over two files: a block appended to a log, then a list replaced whole. A kill
// or a failure between the two steps must not leave the block logged while the list still
// holds what it came from, or the next commit logs it a second time. So the whole commit is
// first written to a journal beside the list; the steps follow; the journal goes last.
// Whoever finds a journal finishes that commit before touching either file: the part of
// the block that is not in the log yet is appended (never the whole block again), and the
// list is written. Both steps are idempotent, so a resume may itself be interrupted.
// The journal also keeps the list as the commit found it: when the list is itself a log (the
// day close replaces the day log), whatever was appended to it since is kept behind the new
// list, and a list already replaced is left as it is. And before anything is appended to a
// log, a cut commit whose list that log is gets finished, so it cannot write over the append.

// "<list>.commit": the journal of commits that replace `list`.
std::filesystem::path commitJournalOf(const std::filesystem::path& list);

// Runs the commit; the block starts on a line of its own. The log lies in the list's folder. A
// missing log throws fileNotFound with nothing written. An error in the append takes the
// journal back (nothing happened). Once the block is in the log, `logged` runs: from then on the
// commit counts as done, and an error while the list is replaced leaves the journal for
// resumeCommit, as a kill would.
void commitAppendThenReplace(const std::filesystem::path& log, std::string_view block,
                             const std::filesystem::path& list, std::string_view listBytes,
                             const std::function<void()>& logged = {});

// Finishes the commit whose journal lies beside `list` (the journal names its log there); false
// when there is none. A journal that cannot be read throws Error naming it and is left for
// the user.
bool resumeCommit(const std::filesystem::path& list);

} // namespace kelvaro
