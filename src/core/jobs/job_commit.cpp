// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/job_commit.h"

#include "core/base/error.h"
#include "core/jobs/jobs_document.h"
#include "core/text/commit_journal.h"
#include "core/text/file_io.h"
#include "core/trivia/day_log.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

namespace fs = std::filesystem;

namespace {

struct PendingJob {
    XmlJob job;
    std::string record; // the record line, UTF-8, without its ending
    std::string bytes;  // the line in the code page, with CR LF
    bool resumed = false;
};

// Finished jobs in the order they are logged: the last top-level job first, and below a job
// that is not finished, its last sub-job first.
void collectFinished(const XmlJob& job, std::vector<XmlJob>& finished) {
    if (job.isFinished()) {
        finished.push_back(job);
        return;
    }
    const std::vector<XmlJob> subJobs = job.items();
    for (auto it = subJobs.rbegin(); it != subJobs.rend(); ++it)
        collectFinished(*it, finished);
}

// The record lines of a log, as bytes without their endings.
void forEachLine(std::string_view bytes, const std::function<void(std::string_view)>& visit) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (i > start)
                visit(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < bytes.size())
        visit(bytes.substr(start));
}

// How many of the resumed records, from the first, some log already holds: an interrupted
// commit appended them before it was cut. A record carries the moment of its commit, so its
// line is found wherever it went since: further down the day log, behind records appended
// after it, or in the archive, where a day close moved it. Of equal lines (one name ticked
// twice and logged in one second), as many count as logged as the logs hold.
std::vector<bool> findAlreadyLogged(const std::vector<fs::path>& logs,
                                    const std::vector<const PendingJob*>& resumed) {
    std::vector<bool> logged(resumed.size(), false);
    if (resumed.empty())
        return logged;
    std::map<std::string, std::size_t, std::less<>> wanted;
    for (const PendingJob* job : resumed)
        ++wanted[job->bytes.substr(0, job->bytes.size() - 2)];
    std::map<std::string, std::size_t, std::less<>> found;
    std::size_t missing = resumed.size();
    for (const fs::path& log : logs) {
        std::error_code error;
        if (missing == 0 || log.empty() || !fs::exists(log, error))
            continue;
        forEachLine(readFileBytes(log), [&](std::string_view line) {
            const auto it = wanted.find(line);
            if (it == wanted.end() || it->second == 0)
                return;
            --it->second;
            --missing;
            ++found[it->first];
        });
    }
    for (std::size_t i = 0; i < resumed.size(); ++i) {
        const std::string_view line(resumed[i]->bytes.data(), resumed[i]->bytes.size() - 2);
        const auto it = found.find(line);
        if (it != found.end() && it->second > 0) {
            --it->second;
            logged[i] = true;
        }
    }
    return logged;
}

void step(const JobCommitProbe& probe, JobCommitStep which, std::size_t index) {
    if (probe)
        probe(which, index);
}

} // namespace

JobCommitResult commitDoneJobs(JobsDocument& document, const fs::path& dayLog,
                               const LocalDateTime& now, const CodePage& codePage,
                               const JobCommitProbe& probe, const fs::path& archive) {
    JobCommitResult result;
    const XmlTovinJobs root = document.root();
    if (root.isNull() || !document.canSave())
        return result;

    std::vector<XmlJob> finished;
    const std::vector<XmlJob> topLevel = root.items();
    for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it)
        collectFinished(*it, finished);
    if (finished.empty())
        return result;
    // The day log is appended to, never created; without it nothing is marked or logged.
    std::error_code missing;
    if (!fs::exists(dayLog, missing))
        throw fileNotFound(dayLog);
    // A day close that was cut would write its copy of the day log over these records.
    resumeCommit(dayLog);

    // Every record is made, and encoded, before anything is written. A job whose name the
    // code page cannot hold is opened again, so the user sees it and can rename it; the
    // others are logged all the same.
    std::vector<PendingJob> pending;
    std::vector<std::string> refused;
    for (const XmlJob& job : finished) {
        // Asked first: reading a missing attribute would add it to the file.
        const bool hasMark = job.element().hasAttribute(commitRecordAttribute);
        PendingJob entry{
            job, hasMark ? job.element().attribute(commitRecordAttribute) : "", {}, false};
        entry.resumed = !entry.record.empty();
        if (!entry.resumed)
            entry.record = formatDayRecord(kJobMarker, now, job.name());
        try {
            entry.bytes = codePage.encode(entry.record) + "\r\n";
        } catch (const Error& e) {
            if (entry.resumed)
                job.element().setAttribute(commitRecordAttribute, "");
            job.setDone("False");
            refused.push_back("\"" + job.name() + "\": " + e.what());
            continue;
        }
        if (!entry.resumed)
            job.element().setAttribute(commitRecordAttribute, entry.record);
        pending.push_back(std::move(entry));
    }

    // The marks reach the disk before the first append, also those that an earlier commit
    // set and could not save: a record is only ever appended for a job whose file says so.
    step(probe, JobCommitStep::MarkJobs, 0);
    document.save();

    std::vector<const PendingJob*> resumed;
    for (const PendingJob& entry : pending)
        if (entry.resumed)
            resumed.push_back(&entry);
    std::optional<Error> failure;
    std::vector<bool> logged;
    try {
        logged = findAlreadyLogged({dayLog, archive}, resumed);
    } catch (const Error& e) {
        failure = e;
    }

    std::size_t resumedSeen = 0;
    std::size_t index = 0;
    try {
        for (; !failure && index < pending.size(); ++index) {
            const PendingJob& entry = pending[index];
            if (entry.resumed && logged[resumedSeen++]) {
                ++result.alreadyLogged;
            } else {
                step(probe, JobCommitStep::AppendRecord, index);
                appendToFileOnNewLine(dayLog, entry.bytes);
                ++result.logged;
            }
            // Its sub-jobs leave with it, unlogged.
            entry.job.element().detach();
        }
    } catch (const Error& e) {
        failure = e;
    }

    if (failure) {
        // The append failed whole, so the jobs from here on are not in the day log: their
        // marks are cleared (an empty mark is no mark), and a later commit logs them with the
        // moment it runs at.
        for (std::size_t i = index; i < pending.size(); ++i)
            pending[i].job.element().setAttribute(commitRecordAttribute, "");
        try {
            document.save();
        } catch (const Error&) {
            // The first failure is the one to tell; the document stays to be saved, and
            // marks left on the disk are checked against the logs by the next commit.
        }
        throw *failure;
    }

    step(probe, JobCommitStep::SaveJobs, 0);
    document.save();
    if (!refused.empty()) {
        const bool one = refused.size() == 1;
        std::string text = one ? "A finished job cannot be written to \""
                               : "Finished jobs cannot be written to \"";
        text += dayLog.string() +
                (one ? "\", so it is open again in \"" : "\", so they are open again in \"");
        text += document.path().string() +
                (one ? "\": rename it and tick it again." : "\": rename them and tick them again.");
        for (const std::string& line : refused)
            text += "\n" + line;
        throw Error(text);
    }
    return result;
}

} // namespace kelvaro
