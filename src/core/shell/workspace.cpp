// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/workspace.h"

#include "core/base/error.h"
#include "core/calendar/reminders.h"
#include "core/jobs/load_job_tree.h"
#include "core/jobs/next_opening_change.h"
#include "core/review/sayings.h"
#include "core/shell/data_paths.h"
#include "core/text/file_io.h"
#include "core/trivia/day_log.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>

namespace kelvaro {

namespace {

// What a page's editor still holds is the user's: it is stored before its file is written.
// An edit that cannot be stored stays in the editor and is reported after the file is
// written, so it never keeps the rest from the disk.
template <class Store, class Save> auto afterPendingEdits(Store store, Save save) {
    std::exception_ptr refused;
    try {
        store();
    } catch (const Error&) {
        refused = std::current_exception();
    }
    const auto saved = save();
    if (refused)
        std::rethrow_exception(refused);
    return saved;
}

} // namespace

Workspace::Workspace(std::filesystem::path root)
    : root_(std::move(root)), placesDocument_(pathOf(dataPaths::places), &readAhead_),
      jobsDocument_(pathOf(dataPaths::jobs), &readAhead_),
      diary_(pathOf(dataPaths::diaryFolder), codePage_),
      appointments_(pathOf(dataPaths::schedule)) {
    appointments_.setLostFileHandler([this] {
        if (!folderLost_)
            return false;
        folderLost_();
        return dataFolder_.intact();
    });
}

std::filesystem::path Workspace::pathOf(const std::filesystem::path& dataFile) const {
    return root_.empty() ? dataFile : root_ / dataFile;
}

std::optional<std::filesystem::path> Workspace::restoreDataFolder() {
    std::optional<std::filesystem::path> lost = dataFolder_.restore();
    if (lost)
        placesOwed_ = jobsOwed_ = triviaOwed_ = diaryOwed_ = true;
    return lost;
}

void Workspace::writeIfOwed(bool& owed, const LoadGuard& guard, const XmlDocument& document) {
    if (!owed)
        return;
    // A save leaves an unchanged document alone, as its file holds it; that file went with
    // the folder.
    const auto target = guard.saveTarget();
    std::error_code error;
    if (target && document.isLoaded() && !std::filesystem::exists(*target, error))
        writeFileAtomic(*target, document.serialize());
    owed = false;
}

bool Workspace::saveAppointments() {
    // Every change is written at once, to the file the store opened: one that went with its
    // folder, or alone, is copied to its path again from what the store still reads.
    appointments_.restoreFile();
    return appointments_.save();
}

void Workspace::applyCodePage() {
    if (settings_.codePage.empty())
        settings_.codePage = CodePage::localeDefault();
    codePage_ = CodePage(settings_.codePage);
}

void Workspace::loadTrivia() {
    views_.change(WorkspacePart::Trivia,
                  [this] { trivia_.loadTrivia(pathOf(dataPaths::todo), codePage_); });
}

bool Workspace::folderReady() {
    if (dataFolder_.intact())
        return true;
    if (folderLost_)
        folderLost_();
    return dataFolder_.intact();
}

bool Workspace::commitTrivia(const LocalDateTime& now) {
    // An add commits at once: it is the first write to find a lost folder.
    if (!folderReady())
        return false;
    bool committed = false;
    views_.change(WorkspacePart::Trivia, [&] {
        committed = trivia_.commitTrivia(pathOf(dataPaths::done), now, codePage_);
    });
    return committed;
}

bool Workspace::saveTrivia(const LocalDateTime& now) {
    const bool owed = std::exchange(triviaOwed_, false);
    if (!owed && !views_.followed(WorkspacePart::Trivia))
        return true;
    return commitTrivia(now);
}

void Workspace::loadPlaces() {
    views_.change(WorkspacePart::Places, [this] {
        try {
            placesDocument_.load();
        } catch (...) {
            // The list shows what the document holds instead: the side file's places, or none.
            placesEditor_.loadPlacesList();
            throw;
        }
        placesEditor_.loadPlacesList();
    });
}

bool Workspace::savePlaces() {
    return afterPendingEdits([this] { placesEditor_.storePendingEdits(); },
                             [this] {
                                 const bool saved = placesDocument_.save();
                                 writeIfOwed(placesOwed_, placesDocument_.fileGuard(),
                                             placesDocument_.document());
                                 return saved;
                             });
}

void Workspace::takePlaceChoiceFromSettings() {
    placeChoice_.current = settings_.curPlace;
    placeChoice_.placeConcerned = settings_.tasksUsePlace;
}

void Workspace::putPlaceChoiceIntoSettings() {
    settings_.curPlace = placeChoice_.current;
    settings_.tasksUsePlace = placeChoice_.placeConcerned;
}

JobCommitResult Workspace::loadJobTree(const LocalDateTime& now) {
    // The commit appends to the day log: into the folder made again, when it was lost.
    folderReady();
    JobCommitResult result;
    views_.change(WorkspacePart::JobTree, [&] {
        try {
            result = kelvaro::loadJobTree(
                jobsDocument_, jobTree_, jobTreeEditor_, placesList_.captions(),
                {pathOf(dataPaths::done), now, codePage_, {}, pathOf(dataPaths::allDone)});
        } catch (...) {
            // The tree was built anew before the commit stopped; rows of the old tree would
            // point at nodes that are gone.
            rebuildJobList();
            throw;
        }
    });
    return result;
}

void Workspace::rebuildJobList() {
    jobList_.rebuild(jobTree_, {&placesList_, &openPlaceNames_, placeChoice_.placeConcerned});
}

bool Workspace::saveJobs() {
    return afterPendingEdits([this] { jobTreeEditor_.storePendingEdits(codePage_); },
                             [this] {
                                 const bool saved = jobsDocument_.save();
                                 writeIfOwed(jobsOwed_, jobsDocument_.fileGuard(),
                                             jobsDocument_.document());
                                 return saved;
                             });
}

std::optional<LocalDateTime> Workspace::nextOpeningChange(const LocalDateTime& now) {
    if (!placeChoice_.placeConcerned)
        return std::nullopt;
    return kelvaro::nextOpeningChange(placesDocument_.root(), placeChoice_.current, now);
}

void Workspace::closeDay(const LocalDateTime& now) {
    folderReady();
    kelvaro::closeDay(pathOf(dataPaths::done), pathOf(dataPaths::allDone), now, codePage_);
}

ReviewCounts Workspace::reviewToday(const LocalDateTime& now) {
    ReviewCounts counts{};
    views_.change(WorkspacePart::Review, [&] {
        closeDay(now);
        counts = countReviewRecords(pathOf(dataPaths::done));
        todaysReview_ = counts;
    });
    return counts;
}

ReviewCounts Workspace::reviewRecent(const LocalDateTime& now) {
    closeDay(now);
    return countReviewRecords(pathOf(dataPaths::allDone));
}

std::vector<WeekCounts> Workspace::recentWeeks(const LocalDateTime& now) const {
    return kelvaro::recentWeeks(pathOf(dataPaths::allDone), pathOf(dataPaths::done), now);
}

std::vector<std::string> Workspace::sayingOfTheDay(const LocalDateTime& now) {
    return pickSaying(pathOf(dataPaths::sayings), dayOfYear(now.year, now.month, now.day),
                      codePage_);
}

void Workspace::loadAnniversaries() {
    views_.change(WorkspacePart::Anniversaries, [this] {
        anniversaries_.loadAnniversaries(pathOf(dataPaths::anniversaries), codePage_);
    });
}

bool Workspace::saveAnniversaries() {
    return afterPendingEdits([this] { anniversaries_.addPendingDraft(codePage_); },
                             [this] { return anniversaries_.saveAnniversaries(codePage_); });
}

void Workspace::refreshReminders(const LocalDateTime& now) {
    views_.change(WorkspacePart::Today, [&] {
        reminderLines_ = kelvaro::refreshReminders(anniversaries_.items(), now);
    });
}

void Workspace::loadDiaryPage(DiaryDate date) {
    views_.change(WorkspacePart::DiaryPage,
                  [&] { unshownDiaryText_ = diaryKeeper_.loadPage(date); });
}

void Workspace::storeDiaryPage() {
    const bool owed = std::exchange(diaryOwed_, false);
    if (views_.store(WorkspacePart::DiaryPage))
        return;
    if (owed)
        diaryKeeper_.storeShown(unshownDiaryText_);
    else
        diaryKeeper_.storeLoaded();
}

void Workspace::loadAppointments() {
    views_.change(WorkspacePart::Appointments, [this] { appointments_.load(); });
}

std::vector<std::string> Workspace::loadForReading(const LocalDateTime& now) {
    std::vector<std::string> failures;
    auto attempt = [&failures](auto&& step) {
        try {
            step();
        } catch (const std::exception& e) {
            failures.emplace_back(e.what());
        }
    };
    attempt([&] { applyCodePage(); });
    takePlaceChoiceFromSettings();
    attempt([&] { loadTrivia(); });
    attempt([&] { loadPlaces(); });
    attempt([&] {
        if (placeChoice_.placeConcerned)
            openPlaceNames_.recompute(placesDocument_, placeChoice_.current, now);
    });
    attempt([&] {
        // The tree as the window shows it after the start: finished jobs never enter it, so
        // leaving them uncommitted changes nothing shown.
        jobTree_.clear();
        const XmlTovinJobs root = jobsDocument_.root();
        if (!root.isNull())
            for (const XmlJob& job : root.items())
                addJobBranch(jobTree_, nullptr, job);
    });
    attempt([&] { rebuildJobList(); });
    attempt([&] { loadAnniversaries(); });
    refreshReminders(now);
    return failures;
}

EssayInput Workspace::essayInput(const LocalDateTime& now, std::string_view shortDate) const {
    EssayInput input;
    input.dateLabel = lunarTodayText(shortDate, now);
    // Only what the essay looks at: a list of thousands is not copied every five minutes.
    input.reminderLines.assign(
        reminderLines_.begin(),
        reminderLines_.begin() +
            std::ptrdiff_t(std::min(reminderLines_.size(), essayRemindersShown)));
    input.jobRows = jobList_.essayRows(essayRowsLookedAt);
    const std::size_t trivia = std::min(trivia_.size(), essayRowsLookedAt);
    input.triviaRows.reserve(trivia);
    for (std::size_t i = 0; i < trivia; ++i)
        input.triviaRows.push_back({trivia_.rows()[i].caption, trivia_.rows()[i].ticked});
    return input;
}

} // namespace kelvaro
