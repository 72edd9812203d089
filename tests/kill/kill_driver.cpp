// SPDX-License-Identifier: GPL-3.0-or-later
// The kill test's driver: the real save paths in a loop, until the test kills it.
#include "core/base/error.h"
#include "core/calendar/anniversary_list.h"
#include "core/calendar/diary_book.h"
#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/jobs/jobs_document.h"
#include "core/jobs/load_job_tree.h"
#include "core/places/places_document.h"
#include "core/review/sayings.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/icalendar.h"
#include "core/shell/data_folder_lock.h"
#include "core/shell/workspace.h"
#include "core/trivia/day_log.h"
#include "core/trivia/trivia_list.h"
#include "kill_test.h"
#include "support/file_size_limit.h"

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace killTest {

using kelvaro::testing::FileSizeLimit;

namespace {

LocalDateTime momentOf(long iteration) {
    const int second = static_cast<int>(iteration % 86400);
    return LocalDateTime{
        2024,       3, 1 + static_cast<int>((iteration / 4) % 28), second / 3600, second / 60 % 60,
        second % 60};
}

// A note of the driver's beside "home", replaced whole; its lines are "<kind> <name>".
void writeNote(const fs::path& file, const std::vector<std::string>& lines) {
    const fs::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        for (const std::string& line : lines)
            out << line << '\n';
        if (!out.flush())
            fail("cannot write " + part.string());
    }
    fs::rename(part, file);
}

// The user loses the data folder under the running program, which then saves as its save does
// after a loss: the folder made again, and every list and document written into it.
void loseAndRestore(const Paths& paths, const std::string& tag, long i,
                    std::unique_ptr<Workspace>& workspace) {
    // A workspace lives until the next loss, holding the lock of the folder it made again.
    workspace.reset();
    workspace = std::make_unique<Workspace>(paths.home());
    Workspace& held = *workspace;
    held.settings().codePage = "UTF-8";
    held.applyCodePage();
    held.loadTrivia();
    held.loadPlaces();
    held.loadJobTree(momentOf(i));
    held.loadAnniversaries();
    held.loadAppointments();
    // Typed in after the folder went, before anything noticed.
    const std::string errand = "e" + tag + "-r" + std::to_string(i);
    held.trivia().add(errand);

    std::vector<std::string> note{"typed " + errand};
    for (const auto& row : held.trivia().rows())
        if (row.caption != errand)
            note.push_back("errand " + row.caption);
    const XmlTovinJobs jobs = held.jobsDocument().root();
    for (std::size_t k = 0; k < jobs.count(); ++k)
        note.push_back("job " + jobs.job(k).name());
    for (const Appointment& appointment : held.appointments().appointments())
        note.push_back("appointment " + appointment.uid);
    writeNote(lossNote(paths, i, "begun"), note);

    const std::string gone = "-gone-" + tag + "-" + std::to_string(i);
    switch ((i / 3) % 3) {
    case 0:
        fs::rename(paths.dat, paths.home() / ("dat" + gone));
        break;
    case 1:
        // At once, as the program sees a deletion: a kill within it stops the test's deletion,
        // which is not the program's.
        fs::rename(paths.dat, paths.home() / ("dat" + gone));
        fs::remove_all(paths.home() / ("dat" + gone));
        break;
    default:
        fs::rename(paths.home(), paths.run() / ("home" + gone));
        break;
    }

    // The save's order.
    if (!held.restoreDataFolder())
        fail("the lost folder was not noticed");
    if (!held.commitTrivia(momentOf(i)))
        fail("the trivia were not written into the folder made again");
    held.savePlaces();
    held.saveJobs();
    held.saveAppointments();
    held.saveAnniversaries();
    // Entered after the save: it goes into the new file.
    Appointment appointment;
    appointment.uid = "s" + tag + "-r" + std::to_string(i);
    appointment.subject = "appointment " + appointment.uid;
    appointment.start = momentOf(i);
    appointment.start.second = 0;
    appointment.end = appointment.start;
    held.appointments().add(appointment);
    writeNote(lossNote(paths, i, "done"), {"appointment " + appointment.uid});
}

} // namespace

[[noreturn]] void drive(const Paths& paths, bool losing) {
    const std::string tag = std::to_string(::getpid());
    // As a start does; the kill of the driver before gives it up.
    DataFolderLock lock(paths.lock());
    if (lock.tryLock() != DataFolderLock::Outcome::Held)
        fail("the data folder's lock outlived the driver that held it");
    std::unique_ptr<Workspace> workspace;
    for (long i = 0;; ++i) {
        TriviaList trivia;
        trivia.loadTrivia(paths.todo(), codePage);
        for (int k = 0; k < 3; ++k)
            trivia.add("e" + tag + "-" + std::to_string(i) + "-" + std::to_string(k));
        trivia.setTicked(0, true);
        trivia.setTicked(1, true);
        trivia.commitTrivia(paths.done(), momentOf(i), codePage);

        if (i % 6 == 0) {
            // The disk is full when the day log is to be replaced; the program goes on, and
            // the commits that follow append to the day log the close left half done.
            std::optional<FileSizeLimit> full;
            try {
                closeDay(paths.done(), paths.allDone(), momentOf(i), codePage,
                         [&] { full.emplace(4); });
            } catch (const Error&) {
            }
        } else if (i % 3 == 0) {
            closeDay(paths.done(), paths.allDone(), momentOf(i), codePage);
        }

        PlacesDocument places(paths.places());
        places.load();
        places.root().element().setAttribute("Saved", std::to_string(i));
        places.save();

        // Two new jobs, one of them ticked: the save, then the load that commits it.
        {
            JobsDocument jobs(paths.jobs());
            jobs.load();
            for (int k = 0; k < 2; ++k) {
                const XmlJob job = jobs.root().add();
                job.setName("j" + tag + "-" + std::to_string(i) + "-" + std::to_string(k));
                job.setDone(k == 0 ? "True" : "False");
            }
            jobs.save();
            JobTree tree;
            JobTreeEditor editor;
            // Now and then the disk is full when the commit saves the jobs file, before its
            // first append or after its last; the program goes on (the next Refresh, or the next
            // loop after the document was dropped as a kill would).
            const JobCommitStep fullAt =
                i % 4 == 1 ? JobCommitStep::MarkJobs : JobCommitStep::SaveJobs;
            std::optional<FileSizeLimit> full;
            JobCommitTarget target{paths.done(), momentOf(i), codePage, {}, paths.allDone()};
            if (i % 4 == 1 || i % 4 == 3)
                target.probe = [&](JobCommitStep step, std::size_t) {
                    if (step == fullAt)
                        full.emplace(64);
                };
            try {
                loadJobTree(jobs, tree, editor, {}, target);
            } catch (const Error&) {
                full.reset();
                if (i % 4 == 1)
                    loadJobTree(
                        jobs, tree, editor, {},
                        JobCommitTarget{paths.done(), momentOf(i), codePage, {}, paths.allDone()});
            }
        }

        AnniversaryList anniversaries;
        anniversaries.loadAnniversaries(paths.anniversaries(), codePage);
        anniversaries.append(AnuListData{true, 1 + static_cast<int>(i % 12),
                                         1 + static_cast<int>(i % 28), "a" + tag});
        if (anniversaries.size() > 40)
            anniversaries.remove(0);
        anniversaries.saveAnniversaries(codePage);

        // The sayings are gone with a lost folder until the user puts them back.
        if (fs::exists(paths.sayings()))
            buildSayingIndex(paths.sayings(), codePage);

        const DiaryBook diary(paths.diary(), codePage);
        diary.storePage(diaryDay(static_cast<int>(i)),
                        i % 7 == 6 ? std::string(" \n\t")
                                   : "page " + tag + "\n" + std::string(3000, 'x') + kPageEnd);

        AppointmentStore appointments(paths.schedule());
        appointments.load();
        Appointment appointment;
        appointment.uid = "s" + tag + "-" + std::to_string(i);
        appointment.subject = "appointment " + appointment.uid;
        appointment.start = momentOf(i);
        appointment.start.second = 0;
        appointment.end = appointment.start;
        if (i % 4 == 0)
            appointment.rule = "FREQ=WEEKLY;COUNT=3";
        appointments.add(appointment);
        if (i % 5 == 0)
            exportICalendarFile(appointments, paths.export_(), momentOf(i));

        if (losing && i % 3 == 1)
            loseAndRestore(paths, tag, i, workspace);
    }
}

} // namespace killTest
