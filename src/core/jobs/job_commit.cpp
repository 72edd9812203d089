#include "core/jobs/job_commit.h"

#include "core/error.h"
#include "core/jobs/jobs_document.h"
#include "core/text/file_io.h"
#include "core/trivia/day_log.h"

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

std::vector<std::string_view> wholeLines(const FileTail& tail) {
    std::string_view bytes = tail.bytes;
    std::vector<std::string_view> lines;
    if (!tail.wholeFile) {
        // The first bytes may be the rest of a line that began before the tail.
        const auto end = bytes.find_first_of("\r\n");
        if (end == std::string_view::npos)
            return lines;
        bytes.remove_prefix(end);
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (i > start)
                lines.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

// How many of the resumed records, from the first, the last lines of the day log already
// are: an interrupted commit appended a leading run of them, in this order, and nothing was
// appended after it before this commit.
std::size_t countAlreadyLogged(const fs::path& dayLog,
                               const std::vector<const PendingJob*>& resumed) {
    if (resumed.empty())
        return 0;
    std::size_t size = 1;
    for (const PendingJob* job : resumed)
        size += job->bytes.size() + 2; // a CR LF may have been put before the block
    const FileTail tail = readFileTail(dayLog, size);
    const std::vector<std::string_view> lines = wholeLines(tail);
    for (std::size_t k = std::min(resumed.size(), lines.size()); k > 0; --k) {
        bool match = true;
        for (std::size_t i = 0; i < k && match; ++i) {
            std::string_view expected = resumed[i]->bytes;
            expected.remove_suffix(2);
            match = lines[lines.size() - k + i] == expected;
        }
        if (match)
            return k;
    }
    return 0;
}

void step(const JobCommitProbe& probe, JobCommitStep which, std::size_t index) {
    if (probe)
        probe(which, index);
}

} // namespace

JobCommitResult commitDoneJobs(JobsDocument& document, const fs::path& dayLog,
                               const LocalDateTime& now, const CodePage& codePage,
                               const JobCommitProbe& probe) {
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

    // Every record is made, and encoded, before anything is written; a name the code page
    // cannot hold stops the commit at that job.
    std::vector<PendingJob> pending;
    std::optional<Error> unencodable;
    bool marked = false;
    for (const XmlJob& job : finished) {
        PendingJob entry{job, job.element().attribute(commitRecordAttribute), {}, false};
        entry.resumed = !entry.record.empty();
        if (!entry.resumed)
            entry.record = formatDayRecord(kJobMarker, now, job.name());
        try {
            entry.bytes = codePage.encode(entry.record) + "\r\n";
        } catch (const Error& e) {
            unencodable = e;
            break;
        }
        if (!entry.resumed) {
            job.element().setAttribute(commitRecordAttribute, entry.record);
            marked = true;
        }
        pending.push_back(std::move(entry));
    }

    if (marked) {
        step(probe, JobCommitStep::MarkJobs, 0);
        document.save();
    }

    std::vector<const PendingJob*> resumed;
    for (const PendingJob& entry : pending)
        if (entry.resumed)
            resumed.push_back(&entry);
    std::optional<Error> failure;
    std::size_t logged = 0;
    try {
        logged = countAlreadyLogged(dayLog, resumed);
    } catch (const Error& e) {
        failure = e;
    }

    std::size_t resumedSeen = 0;
    std::size_t index = 0;
    try {
        for (; !failure && index < pending.size(); ++index) {
            const PendingJob& entry = pending[index];
            if (entry.resumed && resumedSeen++ < logged) {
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
        if (result.logged + result.alreadyLogged > 0 || marked)
            document.save();
        throw *failure;
    }

    step(probe, JobCommitStep::SaveJobs, 0);
    document.save();
    if (unencodable)
        throw *unencodable;
    return result;
}

} // namespace kelvaro
