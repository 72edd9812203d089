// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "core/calendar/anniversary_list.h"
#include "core/calendar/diary_book.h"
#include "core/essay/compose_essay.h"
#include "core/jobs/job_commit.h"
#include "core/jobs/job_list.h"
#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/jobs/jobs_document.h"
#include "core/places/open_place_names.h"
#include "core/places/place_choice.h"
#include "core/places/places_document.h"
#include "core/places/places_editor.h"
#include "core/places/places_list.h"
#include "core/review/day_review.h"
#include "core/review/recent_weeks.h"
#include "core/schedule/appointment_store.h"
#include "core/shell/data_folder.h"
#include "core/shell/settings.h"
#include "core/shell/workspace_views.h"
#include "core/text/code_page.h"
#include "core/trivia/trivia_list.h"
#include "core/xml/xml_read_ahead.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// The program's data for the life of the process: every list and document, the code page
// they are read in, where the user is, and the reminder lines. The main window runs the
// start-up and save steps as calls into it; each page is handed the part it shows and follows
// that part's changes through views().
class Workspace final {
public:
    // Every data file is addressed below `root` (the working directory when empty).
    explicit Workspace(std::filesystem::path root = {});
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    std::filesystem::path pathOf(const std::filesystem::path& dataFile) const;

    // What shows each part; every load, commit and review below is told to them.
    WorkspaceViews& views() { return views_; }

    // The folder every data file is in, as it was at the start.
    const DataFolder& dataFolder() const { return dataFolder_; }
    bool dataFolderIntact() const { return dataFolder_.intact(); }
    // Before a save: a data folder deleted or moved since the start is made again (see
    // DataFolder::restore), and the folder that was lost returned; nullopt when nothing was.
    // The caller's save then writes every list and document, those no page shows included,
    // and the appointments are copied into a new file by their save.
    std::optional<std::filesystem::path> restoreDataFolder();
    // Called when a write between saves (a trivia commit, the job commit, the day close, an
    // appointment's change) finds the data folder lost, before it writes: the owner saves
    // everything into the folder made again, restoreDataFolder first. A trivia commit that
    // still finds the folder lost then writes nothing: the save has said why.
    void setFolderLostHandler(std::function<void()> handler) { folderLost_ = std::move(handler); }
    // True when the data folder is as it was, or has been made again by folderLost_; asked
    // before a write between saves, such as the diary page's store when typing rests.
    bool folderReady();

    Settings& settings() { return settings_; }
    // The code page setting, or the locale's when it names none.
    void applyCodePage();
    const CodePage& codePage() const { return codePage_; }

    TriviaList& trivia() { return trivia_; }
    void loadTrivia();
    // False when the list may not be written (never loaded, or its files both fail).
    bool commitTrivia(const LocalDateTime& now);
    // The save's commit: the trivia change only where they are shown, so without a view the
    // file stays as it is, unless the data folder was made again and needs it written.
    bool saveTrivia(const LocalDateTime& now);

    // What the start read ahead (the places and the jobs files): the first loads of their
    // documents take from it.
    void useReadAhead(XmlReadAhead readAhead) { readAhead_ = std::move(readAhead); }

    PlacesDocument& placesDocument() { return placesDocument_; }
    PlacesList& placesList() { return placesList_; }
    PlacesEditor& placesEditor() { return placesEditor_; }
    OpenPlaceNames& openPlaceNames() { return openPlaceNames_; }
    PlaceChoice& placeChoice() { return placeChoice_; }
    void loadPlaces();
    // False when the places file may not be written (it and its side file both fail to load).
    bool savePlaces();
    // The stored choice of the settings, taken over at start-up and written at every save.
    void takePlaceChoiceFromSettings();
    void putPlaceChoiceIntoSettings();

    JobsDocument& jobsDocument() { return jobsDocument_; }
    JobTree& jobTree() { return jobTree_; }
    JobTreeEditor& jobTreeEditor() { return jobTreeEditor_; }
    JobList& jobList() { return jobList_; }
    // LoadJobTree: the tree anew, the finished jobs committed to the day log, the editor's
    // place choices from the places list. When it throws, the job list has been rebuilt
    // from the new tree already.
    JobCommitResult loadJobTree(const LocalDateTime& now);
    // RebuildJobList with the current place choice and the open places.
    void rebuildJobList();
    // False when the jobs file may not be written (it and its side file both fail to load).
    bool saveJobs();
    // When the place filter must be recomputed because a place of the here list opens or
    // closes; nothing while "Place Concerned" is off or nothing ever changes.
    std::optional<LocalDateTime> nextOpeningChange(const LocalDateTime& now);

    // Yesterday's records leave the day log before anything counts today's.
    void closeDay(const LocalDateTime& now);

    // ReviewToday and ReviewRecent count after the day is closed, so yesterday's records
    // count as past and never as today's.
    ReviewCounts reviewToday(const LocalDateTime& now);
    // Today's counts as the last reviewToday left them, for a view built after it: counting
    // again would close the day a second time.
    const std::optional<ReviewCounts>& todaysReview() const { return todaysReview_; }
    ReviewCounts reviewRecent(const LocalDateTime& now);
    // The last eight weeks up to now's, from the archive and today's day log.
    std::vector<WeekCounts> recentWeeks(const LocalDateTime& now) const;
    // The saying of now's day of the year from the sayings file.
    std::vector<std::string> sayingOfTheDay(const LocalDateTime& now);

    AnniversaryList& anniversaries() { return anniversaries_; }
    void loadAnniversaries();
    bool saveAnniversaries();

    // The diary's page files and the page shown.
    const DiaryBook& diary() const { return diary_; }
    DiaryKeeper& diaryKeeper() { return diaryKeeper_; }
    // The start's page of the day: a view shows it; without one its text is kept, to be
    // stored again into a data folder made again.
    void loadDiaryPage(DiaryDate date);
    // The save's store: a view stores what it shows; otherwise the page is still the loaded
    // one, and only a blank page on disk changes (see DiaryKeeper::storeLoaded), unless the
    // data folder was made again and needs it written.
    void storeDiaryPage();

    // The appointments of dat/sched.db. Every change is written at once; a file that fails to
    // load stays read-only for the run, so its save is skipped and it is never overwritten.
    AppointmentStore& appointments() { return appointments_; }
    void loadAppointments();
    // Nothing is pending, but a file deleted or moved under the open store is written anew.
    bool saveAppointments();

    // RefreshReminders: the reminder lines for the moment.
    void refreshReminders(const LocalDateTime& now);
    const std::vector<std::string>& reminderLines() const { return reminderLines_; }

    // Everything the essay shows, read without writing a single file: no commit of finished
    // jobs, no day close, no side file. Each part that fails is skipped and its message
    // returned; the settings are the caller's to read first.
    std::vector<std::string> loadForReading(const LocalDateTime& now);

    // What the essay looks at, at the moment (the first rows of each list); the locale
    // writes the date.
    EssayInput essayInput(const LocalDateTime& now, std::string_view shortDate) const;

private:
    // Once after the folder was made again: the document's file, when its save left it
    // unwritten.
    static void writeIfOwed(bool& owed, const LoadGuard& guard, const XmlDocument& document);

    std::filesystem::path root_;
    DataFolder dataFolder_{root_};
    Settings settings_;
    CodePage codePage_;
    TriviaList trivia_;
    XmlReadAhead readAhead_;
    PlacesDocument placesDocument_;
    PlacesList placesList_;
    PlacesEditor placesEditor_{placesDocument_, placesList_};
    OpenPlaceNames openPlaceNames_;
    PlaceChoice placeChoice_;
    JobsDocument jobsDocument_;
    JobTree jobTree_;
    JobTreeEditor jobTreeEditor_;
    JobList jobList_;
    AnniversaryList anniversaries_;
    std::vector<std::string> reminderLines_;
    DiaryBook diary_;
    DiaryKeeper diaryKeeper_{diary_};
    std::string unshownDiaryText_;
    std::optional<ReviewCounts> todaysReview_;
    AppointmentStore appointments_;
    std::function<void()> folderLost_;
    bool placesOwed_ = false;
    bool jobsOwed_ = false;
    bool triviaOwed_ = false;
    bool diaryOwed_ = false;
    WorkspaceViews views_;
};

} // namespace kelvaro
