// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "core/text/code_page.h"

#include <cstddef>
#include <filesystem>
#include <functional>

namespace kelvaro {

class JobsDocument;

// The attribute that carries a finished job's day record while its commit runs. It is
// written to the jobs file before the record is appended to the day log, so a commit that
// was cut short (the program killed between the append and the rewrite of the jobs file)
// is recognised at the next one: a marked job whose record already ends the day log is
// removed without being logged again.
inline constexpr const char* commitRecordAttribute = "commit_record";

// The writes of a commit, in the order it makes them; tests stop a commit before any of them.
enum class JobCommitStep {
    MarkJobs,     // the jobs file with the finished jobs marked
    AppendRecord, // one job's record to the day log (index: the job's place in the walk)
    SaveJobs,     // the jobs file without the committed jobs
};
using JobCommitProbe = std::function<void(JobCommitStep step, std::size_t index)>;

struct JobCommitResult {
    std::size_t logged = 0;        // records appended by this commit
    std::size_t alreadyLogged = 0; // found in the day log from a commit cut short
};

// CommitDoneJobs: every finished job (done exactly "True"), walking the top-level jobs from
// the last to the first and, below a job that is not finished, its sub-jobs from the last to
// the first, gets one "@" record in the day log, and leaves the document with its sub-jobs,
// which are not logged. The jobs file is written before the first append (with the marks)
// and after the last (without the committed jobs), so a kill at any moment leaves every
// finished job logged exactly once.
//
// A cut day close is finished before the first append. The marks are saved before the first
// append, and a marked job is logged only when neither the day log nor the archive (where a
// day close may have moved its record since) holds its record.
//
// A record that cannot be appended (a missing day log: fileNotFound, a full disk) stops the
// commit there: the jobs logged before it are gone from the document and the file, it and the
// later ones stay finished and are committed by a later load. A job whose name the code page
// cannot hold is not logged but opened again (done "False"), so it shows and can be renamed;
// every other job is committed, and then one Error names those jobs and both files. Without
// anywhere to save the jobs file (it failed to load and so did its side file) nothing is
// committed.
JobCommitResult commitDoneJobs(JobsDocument& document, const std::filesystem::path& dayLog,
                               const LocalDateTime& now, const CodePage& codePage,
                               const JobCommitProbe& probe = {},
                               const std::filesystem::path& archive = {});

} // namespace kelvaro
