// SPDX-License-Identifier: GPL-3.0-or-later
// The kill test: a driver loops the real save paths on a data folder (a trivia commit, the
// day close, now and then failing as on a full disk while the commits go on after it, the
// places save, the jobs save and the commit of finished jobs, now and then with its first or
// its last save failing as on a full disk, the anniversaries
// save, the sayings index, the diary pages, an appointment added to the appointments database
// and their iCalendar export) while this program kills it with SIGKILL at random moments. After
// every kill it does what a start does (the trivia load, the job tree's load and commit, the day
// close) and checks that every file is whole and every errand and job is in exactly one place:
// open in todo.lst or JOBS.xml, or logged once across done.lst and alldone.lst; and every
// appointment once seen is still in the database.
//
// In a third of the drivers, every third loop the user loses the data folder while the driver
// runs (its "dat" renamed away, deleted, or the whole folder moved away), and the driver saves as
// the program does then: the folder made again (its folders, empty day logs, its lock), then
// everything held in memory written into it, the appointments copied out of the database that
// went. What only the lost folder held (the day logs, the sayings, the diary pages, the export) is
// gone by design: the checks forget the records logged before the loss. But what the driver held
// when it lost the folder must all be back once the save is through, and while the save is cut
// short any file that is there again must be whole and hold all it was written from. The test
// then puts back what a user would (the sayings, and the files a cut save never wrote) and goes
// on. After every kill the lock file holds no line or one whole holder's line, the start takes
// the lock, its clean-up leaves no temporary, and no appointment is there twice.
//
//   kill_test <kills> [seed]          run, and print the figures
//   kill_test drive <folder> [lose]   the driver (started by the run); "lose": with losses

#include "kill_test.h"

#include "core/base/error.h"
#include "core/calendar/anniversary_list.h"
#include "core/calendar/diary_book.h"
#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/jobs/jobs_document.h"
#include "core/jobs/load_job_tree.h"
#include "core/places/places_document.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/icalendar.h"
#include "core/shell/data_folder_lock.h"
#include "core/text/file_io.h"
#include "core/text/line_file.h"
#include "core/trivia/day_log.h"
#include "core/trivia/trivia_list.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace killTest {
namespace {

// ---- the data folder

// What the driver never makes: the places, the first job, the anniversaries and the sayings.
// Each is written where it is missing, at the start and after a loss, as a user puts back a
// copy; the day logs start empty then.
void putBack(const Paths& paths) {
    fs::create_directories(paths.dat);
    // The day log's files are only appended to. A trivia commit cut short is left to the
    // list's load, which finishes it.
    for (const fs::path& file : {paths.done(), paths.allDone()})
        if (!fs::exists(file))
            writeLines(file, {}, codePage);
    if (!fs::exists(paths.todo()) && !fs::exists(paths.todoCommit()))
        writeLines(paths.todo(), {}, codePage);
    if (!fs::exists(paths.places())) {
        std::string places = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinPlaces "
                             "Version=\"1.1\">\r\n";
        for (int p = 0; p < 20; ++p) {
            places += "  <Place Name=\"Place " + std::to_string(p) + "\" Comments=\"\">\r\n";
            for (int d = 1; d <= 7; ++d)
                places += "    <Open Day=\"" + std::to_string(d) +
                          "\" OpenHour=\"9\" OpenMinute=\"0\" CloseHour=\"17\" "
                          "CloseMinute=\"30\" />\r\n";
            places += "    <IncPlaces />\r\n  </Place>\r\n";
        }
        places += "</TovinPlaces>\r\n";
        writeFileAtomic(paths.places(), places);
    }
    if (!fs::exists(paths.anniversaries()))
        writeLines(paths.anniversaries(), {"S:12-25:Christmas", "L:1-1:Spring Festival"}, codePage);
    if (!fs::exists(paths.jobs()))
        writeFileAtomic(paths.jobs(),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinJobs>\r\n"
                        "  <Job name=\"seed job\" done=\"False\" />\r\n</TovinJobs>\r\n");
    if (!fs::exists(paths.sayings())) {
        fs::create_directories(paths.sayings().parent_path());
        std::vector<std::string> sayings;
        for (int i = 0; i < 40; ++i)
            sayings.insert(sayings.end(), {"", "saying " + std::to_string(i)});
        writeLines(paths.sayings(), sayings, codePage);
    }
}

void generate(const Paths& paths) {
    fs::create_directories(paths.dat);
    std::vector<std::string> todo;
    for (int i = 0; i < 30; ++i)
        todo.push_back("errand " + std::to_string(i));
    writeLines(paths.todo(), todo, codePage);
    writeLines(paths.done(), {formatDayRecord('@', {2024, 2, 28, 9, 0, 0}, "a job")}, codePage);
    std::vector<std::string> archive;
    for (int i = 0; i < 2000; ++i)
        archive.push_back(formatDayRecord('#', {2023, 1 + i % 12, 1 + i % 28, 8, 0, 0},
                                          "archived " + std::to_string(i)));
    writeLines(paths.allDone(), archive, codePage);
    putBack(paths);
}

// ---- the checks

struct Ledger {
    std::set<std::string> known; // every errand seen so far
    std::size_t logged = 0;
    std::set<std::string> appointments; // every appointment seen so far
    // Losses of the data folder, by whether the kill came after the save that followed.
    int lossesThrough = 0;
    int lossesCut = 0;
};

// The last loss the driver caused since the previous check, from its notes.
struct Loss {
    bool through = false; // the save after it was through
    // Held when the folder went: from the files, and typed in only then.
    std::set<std::string> errands;
    std::set<std::string> typed;
    std::set<std::string> jobs;
    std::set<std::string> appointments;
    std::set<std::string> addedAppointments; // entered after the save
};

std::optional<Loss> lastLoss(const Paths& paths) {
    long last = -1;
    for (const auto& entry : fs::directory_iterator(paths.run())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("loss-") && name.ends_with(".begun"))
            last = std::max(last, std::stol(name.substr(5)));
    }
    if (last < 0)
        return std::nullopt;
    Loss loss;
    const auto read = [&](const char* stage, std::set<std::string>& appointments) {
        std::ifstream in(lossNote(paths, last, stage));
        for (std::string line; std::getline(in, line);) {
            const std::string name = line.substr(line.find(' ') + 1);
            if (line.starts_with("errand "))
                loss.errands.insert(name);
            else if (line.starts_with("typed "))
                loss.typed.insert(name);
            else if (line.starts_with("job "))
                loss.jobs.insert(name);
            else if (line.starts_with("appointment "))
                appointments.insert(name);
            else
                fail("a note of the driver holds \"" + line + "\"");
        }
    };
    read("begun", loss.appointments);
    loss.through = fs::exists(lossNote(paths, last, "done"));
    if (loss.through)
        read("done", loss.addedAppointments);
    return loss;
}

// The driver's notes and the folders the user moved away.
void clearLosses(const Paths& paths) {
    for (const fs::path& folder : {paths.run(), paths.home()})
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("loss-") || name.find("-gone-") != std::string::npos)
                fs::remove_all(entry.path());
        }
}

// The holder's line the lock file may hold after a kill: none, or one whole line.
void checkLockFile(const Paths& paths) {
    if (!fs::exists(paths.lock()))
        return;
    const std::string text = readFileBytes(paths.lock());
    if (text.empty())
        return;
    const bool printable = std::all_of(text.begin(), text.end() - 1, [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
    });
    if (!text.starts_with("process ") || text.find('\n') != text.size() - 1 || !printable)
        fail("the lock file holds no whole holder's line: \"" + text + "\"");
}

// After a loss the ledger starts again from what the driver held: the records logged before
// went with the folder. Once the save was through, all of it must be back; while the save was
// cut short, a file that is there again must hold all it was written from.
void takeLoss(const Paths& paths, const Loss& loss, Ledger& ledger) {
    ++(loss.through ? ledger.lossesThrough : ledger.lossesCut);
    if (loss.through)
        for (const fs::path& file :
             {paths.todo(), paths.done(), paths.allDone(), paths.places(), paths.jobs(),
              paths.anniversaries(), paths.schedule(), paths.lock()})
            if (!fs::exists(file))
                fail("not there after the data folder was made again: " + file.filename().string());
    ledger.known.clear();
    // A file there while the save was cut is the lost one's copy (the kill came before the
    // loss) or the new one written whole: either holds what was held from the files.
    if (loss.through || fs::exists(paths.todo()) || fs::exists(paths.todoCommit()))
        ledger.known.insert(loss.errands.begin(), loss.errands.end());
    if (loss.through)
        ledger.known.insert(loss.typed.begin(), loss.typed.end());
    if (loss.through || fs::exists(paths.jobs()))
        ledger.known.insert(loss.jobs.begin(), loss.jobs.end());
    if (loss.through || fs::exists(paths.schedule())) {
        ledger.appointments.insert(loss.appointments.begin(), loss.appointments.end());
        ledger.appointments.insert(loss.addedAppointments.begin(), loss.addedAppointments.end());
    } else {
        ledger.appointments.clear();
    }
}

// What a start does, then the checks. Every record of the driver lies in March 2024, so a
// day close on an April day archives them all.
void recoverAndCheck(const Paths& paths, Ledger& ledger) {
    if (const auto loss = lastLoss(paths))
        takeLoss(paths, *loss, ledger);
    clearLosses(paths);
    checkLockFile(paths);
    putBack(paths);
    // A start takes the folder's lock before anything else.
    DataFolderLock lock(paths.lock());
    if (lock.tryLock() != DataFolderLock::Outcome::Held)
        fail("the data folder's lock outlived the driver that held it");
    removeStaleTemporaries(paths.dat);
    for (const auto& entry : fs::recursive_directory_iterator(paths.dat))
        if (entry.path().filename().string().ends_with(".tmp"))
            fail("a temporary is left after the start's clean-up: " +
                 entry.path().filename().string());
    TriviaList trivia;
    trivia.loadTrivia(paths.todo(), codePage);
    JobsDocument jobs(paths.jobs());
    JobTree tree;
    JobTreeEditor editor;
    loadJobTree(
        jobs, tree, editor, {},
        JobCommitTarget{
            paths.done(), LocalDateTime{2024, 3, 31, 8, 0, 0}, codePage, {}, paths.allDone()});
    closeDay(paths.done(), paths.allDone(), LocalDateTime{2024, 4, 1, 8, 0, 0}, codePage);

    if (!readLines(paths.done(), codePage).empty())
        fail("done.lst keeps records after the day close");
    std::map<std::string, int> logged;
    for (const std::string& line : readLines(paths.allDone(), codePage)) {
        const auto record = parseDayRecord(line);
        if (!record)
            fail("alldone.lst holds a line that is no record: \"" + line + "\"");
        if (++logged[record->text] > 1 && record->text != "a job")
            fail("logged twice: " + record->text);
    }
    std::set<std::string> open;
    for (const auto& row : trivia.rows()) {
        if (!open.insert(row.caption).second)
            fail("open twice: " + row.caption);
        if (logged.count(row.caption))
            fail("logged and still open: " + row.caption);
    }
    // After the start's commit no finished job is left, and every job is open or logged.
    const XmlTovinJobs root = jobs.root();
    for (std::size_t k = 0; k < root.count(); ++k) {
        const XmlJob job = root.job(k);
        if (job.done() == "True")
            fail("a finished job was not committed: " + job.name());
        if (!open.insert(job.name()).second)
            fail("open twice: " + job.name());
        if (logged.count(job.name()))
            fail("logged and still open: " + job.name());
    }
    if (!open.count("seed job"))
        fail("JOBS.xml lost its first job");
    for (const std::string& errand : ledger.known)
        if (!open.count(errand) && !logged.count(errand))
            fail("lost: " + errand);
    for (const auto& errand : open)
        ledger.known.insert(errand);
    for (const auto& [text, count] : logged)
        if (text.starts_with("e") || text.starts_with("errand") || text.starts_with("j"))
            ledger.known.insert(text);
    ledger.logged = logged.size();

    PlacesDocument places(paths.places());
    places.load(); // throws when the file is not whole
    if (places.root().count() != 20)
        fail("PLACES.xml lost places");
    AnniversaryList anniversaries;
    anniversaries.loadAnniversaries(paths.anniversaries(), codePage);
    const std::string bytes = readFileBytes(paths.anniversaries());
    if (bytes.size() < 2 || !bytes.ends_with("\r\n"))
        fail("AnuDate.lst is cut");
    // Missing before the first build, and whole ever after.
    if (fs::exists(paths.sayingsIndex()) && readFileBytes(paths.sayingsIndex()) != kSayingIndex)
        fail("ypj.idx is cut");
    const DiaryBook diary(paths.diary(), codePage);
    for (int i = 0; i < 5; ++i)
        if (diary.hasPage(diaryDay(i))) {
            const std::string text = diary.readPage(diaryDay(i));
            if (!text.starts_with("page ") || !text.ends_with(kPageEnd))
                fail("a diary page is cut");
        }

    // Missing before the first appointment, or after a loss whose save was cut before it.
    if (!fs::exists(paths.schedule()) && !ledger.appointments.empty())
        fail("sched.db is gone");
    AppointmentStore appointments(paths.schedule());
    appointments.load(); // throws when the database is damaged
    for (const std::string& uid : ledger.appointments)
        if (!appointments.find(uid))
            fail("an appointment was lost: " + uid);
    std::set<std::string> present;
    for (const Appointment& appointment : appointments.appointments()) {
        if (!present.insert(appointment.uid).second)
            fail("an appointment is there twice: " + appointment.uid);
        ledger.appointments.insert(appointment.uid);
    }
    // Missing before the first export, and whole ever after.
    if (fs::exists(paths.export_()) && parseICalendar(readFileBytes(paths.export_())).empty())
        fail("export.ics lost its appointments");
}

int run(int kills, unsigned seed, const char* self) {
    char pattern[] = "/tmp/kelvaro-kill-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        fail("no temporary folder");
    const Paths paths{fs::path(pattern) / "home" / "dat"};
    generate(paths);
    std::mt19937 random(seed);
    // The driver needs some milliseconds to start; then each loop takes a few more.
    std::uniform_int_distribution<int> delay(0, 150000);
    // A third of the drivers lose the folder; the others let the files grow between losses.
    std::bernoulli_distribution losing(1.0 / 3);
    Ledger ledger;
    recoverAndCheck(paths, ledger);
    int done = 0;
    for (; done < kills; ++done) {
        const bool loses = losing(random);
        const pid_t child = ::fork();
        if (child < 0)
            fail("cannot start the driver");
        if (child == 0) {
            ::execl(self, self, "drive", paths.dat.c_str(), loses ? "lose" : "keep",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFSIGNALED(status))
            fail("the driver ended by itself (status " + std::to_string(status) + ")");
        try {
            recoverAndCheck(paths, ledger);
        } catch (const Error& e) {
            fail(std::string("after kill ") + std::to_string(done + 1) + ": " + e.what());
        }
    }
    std::printf("kill test: %d kills, %zu errands seen, %zu logged exactly once, %zu "
                "appointments, %d losses of the data folder (%d cut short), nothing lost\n",
                done, ledger.known.size(), ledger.logged, ledger.appointments.size(),
                ledger.lossesThrough + ledger.lossesCut, ledger.lossesCut);
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return 0;
}

} // namespace
} // namespace killTest

int main(int argc, char** argv) {
    using namespace killTest;
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "drive") {
        try {
            drive(Paths{argv[2]}, argc == 4 && std::string(argv[3]) == "lose");
        } catch (const Error& e) {
            std::fprintf(stderr, "driver: %s\n", e.what());
            return 2;
        }
    }
    if (argc < 2)
        fail("usage: kill_test <kills> [seed] | kill_test drive <folder> [lose]");
    const int kills = std::atoi(argv[1]);
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10))
                                   : std::random_device{}();
    std::printf("kill test: seed %u\n", seed);
    return run(kills, seed, "/proc/self/exe");
}
