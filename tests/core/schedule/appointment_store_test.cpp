// SPDX-License-Identifier: GPL-3.0-or-later
#include "appointment_store_test_support.h"
#include "core/base/error.h"
#include "core/schedule/appointment_store.h"

#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using testing::appointment;
using testing::AppointmentStoreTest;
using testing::at;
using testing::everyField;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// Writing both appointments of everyField and reading them back through a fresh store checks that
// every field is stored and restored unchanged, including exceptions, zone and source text, and
// that the reopened store still accepts writes.
TEST_F(AppointmentStoreTest, EveryFieldSurvivesClosingAndOpeningAgain) {
    writeStore();
    AppointmentStore reopened(file());
    reopened.load();
    EXPECT_TRUE(reopened.writable());
    EXPECT_EQ(reopened.appointments(), everyField());
}

// Each call must reach the file by itself. The first store goes out of scope without save(), so
// whatever the reopened store sees was written by change, deleteOccurrence and moveOccurrence
// themselves.
TEST_F(AppointmentStoreTest, ChangesAndRemovalsAreInTheFileAtOnce) {
    writeStore();
    {
        AppointmentStore store(file());
        store.load();
        // everyField()[1] is the holiday. Changing its subject and end replaces the stored
        // appointment with the same uid.
        Appointment changed = everyField()[1];
        changed.subject = "Longer holiday";
        changed.end = at(2024, 7, 22);
        store.change(changed);
        // 25 March is the fourth Monday of the weekly series that starts on 4 March, so it joins
        // the deletion of 11 March that is already there.
        store.deleteOccurrence("series@example.com", at(2024, 3, 25, 9, 30));
        // The occurrence first due on Monday 1 April keeps the series' fields but moves to Tuesday
        // 2 April, 09:30 to 10:45.
        MovedOccurrence moved{at(2024, 4, 1, 9, 30), everyField()[0]};
        moved.fields.start = at(2024, 4, 2, 9, 30);
        moved.fields.end = at(2024, 4, 2, 10, 45);
        store.moveOccurrence("series@example.com", moved);
        // Deleting a moved occurrence leaves only the deletion.
        store.deleteOccurrence("series@example.com", at(2024, 3, 18, 9, 30));
        // No save(): nothing may depend on one.
    }
    AppointmentStore reopened(file());
    reopened.load();
    ASSERT_EQ(reopened.appointments().size(), 2u);
    const Appointment* series = reopened.find("series@example.com");
    ASSERT_NE(series, nullptr);
    // Deletions come back in the order they were made: 11 March from everyField, then 25 March,
    // then 18 March, whose move from everyField is now gone.
    EXPECT_EQ(
        series->deletedOccurrences,
        (std::vector{at(2024, 3, 11, 9, 30), at(2024, 3, 25, 9, 30), at(2024, 3, 18, 9, 30)}));
    // Of the two moves, only the 1 April one is left, so 18 March now appears solely as a
    // deletion.
    ASSERT_EQ(series->movedOccurrences.size(), 1u);
    EXPECT_EQ(series->movedOccurrences[0].fields.start, at(2024, 4, 2, 9, 30));
    EXPECT_EQ(reopened.find("holiday")->subject, "Longer holiday");

    // remove also reaches the file without save(), as the third store opened afterwards shows.
    reopened.remove("holiday");
    AppointmentStore third(file());
    third.load();
    EXPECT_EQ(third.find("holiday"), nullptr);
    EXPECT_EQ(third.appointments().size(), 1u);
}

TEST_F(AppointmentStoreTest, ANewAppointmentGetsAUniqueUid) {
    AppointmentStore store(file());
    store.load();
    // An empty uid asks the store to make one, so adding the same value twice gives two different
    // appointments.
    Appointment plain = appointment("", "Call", at(2024, 1, 1, 9), at(2024, 1, 1, 9, 30));
    const std::string first = store.add(plain);
    const std::string second = store.add(plain);
    EXPECT_NE(first, second);
    // The made uid has the layout of a version 4 UUID in lowercase hex followed by "@kelvaro"; the
    // 4 and the 8, 9, a or b digit are fixed by that layout.
    EXPECT_THAT(first,
                ::testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                        "[0-9a-f]{12}@kelvaro"));
    // Adding with a uid already in use is refused and leaves the count at the two made above.
    plain.uid = first;
    EXPECT_THROW(store.add(plain), Error);
    EXPECT_EQ(store.appointments().size(), 2u);
}

TEST_F(AppointmentStoreTest, AnInvalidAppointmentIsRefusedAndNotWritten) {
    AppointmentStore store(file());
    store.load();
    // Nine copies of one valid one-hour appointment, each spoiled in one way below. All share the
    // uid "x", which causes no clash because none of them may be stored.
    std::vector<Appointment> wrong(9, appointment("x", "X", at(2024, 1, 1, 9), at(2024, 1, 1, 10)));
    wrong[0].end = at(2024, 1, 1, 8);                  // ends before it starts
    // 2023 is not a leap year, so 29 February does not exist.
    wrong[1].start = at(2023, 2, 29, 9);               // no such day
    wrong[2].allDay = true;                            // all day at 09:00
    wrong[3].rule = "FREQ=NEVER";                      // no rule
    wrong[4].deletedOccurrences = {at(2024, 1, 1, 9)}; // exception, no series
    wrong[5].reminderMinutes = -5;                     // reminder after start
    wrong[6].rule = "FREQ=DAILY";                      // two exceptions
    wrong[6].deletedOccurrences = {at(2024, 1, 2, 9), at(2024, 1, 2, 9)};
    wrong[7].label = -1;
    // A daily series whose single occurrence lasts a thousand years would run over its own
    // following occurrences.
    wrong[8].rule = "FREQ=DAILY"; // each lasts a thousand years
    wrong[8].start = at(997, 9, 2, 9);
    wrong[8].end = at(1997, 9, 2, 9);
    // Printing the start day shows which of the nine cases was wrongly accepted.
    for (const Appointment& a : wrong)
        EXPECT_THROW(store.add(a), Error) << a.start.day;
    // Only an existing series can take an exception, and none is stored yet.
    EXPECT_THROW(store.deleteOccurrence("x", at(2024, 1, 1, 9)), Error); // unknown series
    // A whole leap year is still one occurrence's length.
    EXPECT_NO_THROW(store.add(
        appointment("leap", "Leap", at(2024, 1, 1, 0), at(2025, 1, 1, 0), "FREQ=YEARLY")));
    // Removed so that the file check at the end sees only the daily series.
    store.remove("leap");

    const Appointment series =
        appointment("daily", "Daily", at(2024, 1, 1, 9), at(2024, 1, 1, 10), "FREQ=DAILY");
    store.add(series);
    // The rule gives no occurrence at 10:00.
    EXPECT_THROW(store.deleteOccurrence("daily", at(2024, 1, 2, 10)), Error);
    // After every refusal above, the file holds only the daily series, unchanged, so a refused
    // call writes nothing.
    AppointmentStore reopened(file());
    reopened.load();
    EXPECT_EQ(reopened.appointments(), std::vector{series});
}

// Loading a path that has no file creates the file at once, before anything is added. save() with
// nothing pending still reports success.
TEST_F(AppointmentStoreTest, AMissingFileIsCreatedWithItsSchema) {
    AppointmentStore store(file());
    store.load();
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_TRUE(store.writable());
    EXPECT_TRUE(store.save());
    EXPECT_TRUE(store.appointments().empty());
    // The header says SQLite, and the schema version in its big-endian word.
    const std::string bytes = readBytes(file());
    // Every SQLite database begins with these 16 bytes, the trailing NUL included.
    EXPECT_EQ(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
    // Only the low byte of the word is compared with schemaVersion, so this check holds only while
    // the version is below 256.
    EXPECT_EQ(bytes.substr(60, 4),
              std::string("\0\0\0", 3) + static_cast<char>(AppointmentStore::schemaVersion));
}

// A zero-byte file is taken as a new database rather than a broken one: load gives it the schema
// and writes succeed.
TEST_F(AppointmentStoreTest, AnEmptyFileBecomesAnEmptyStore) {
    writeBytes(file(), "");
    AppointmentStore store(file());
    store.load();
    EXPECT_TRUE(store.writable());
    store.add(everyField()[1]);
    AppointmentStore reopened(file());
    reopened.load();
    EXPECT_EQ(reopened.appointments().size(), 1u);
}

// Of the four incoming appointments, the two with known uids are skipped without being
// overwritten. "new" is added, and its second copy is skipped as well, which gives 1 added and 3
// skipped.
TEST_F(AppointmentStoreTest, ImportAddsNewUidsAndSkipsKnownOnesInOneGo) {
    writeStore();
    AppointmentStore store(file());
    store.load();
    std::vector<Appointment> incoming = everyField();
    incoming[1].subject = "Holiday from the file";
    incoming.push_back(appointment("new", "New", at(2024, 8, 1, 9), at(2024, 8, 1, 10)));
    incoming.push_back(
        appointment("new", "Twice in the file", at(2024, 8, 2, 9), at(2024, 8, 2, 10)));
    EXPECT_EQ(store.importAppointments(incoming), (ImportCounts{1, 3}));
    // The known holiday keeps its stored subject, not the one from the import.
    EXPECT_EQ(store.find("holiday")->subject, "Holiday");
    // The first "new" in the list wins over the later duplicate.
    EXPECT_EQ(store.find("new")->subject, "New");

    // One bad event and none is added.
    std::vector<Appointment> withBad{appointment("a", "A", at(2024, 9, 1, 9), at(2024, 9, 1, 10)),
                                     appointment("b", "B", at(2024, 9, 1, 9), at(2024, 9, 1, 8))};
    // "b" ends before it starts, so the whole import is refused; "a", although valid, is not kept
    // either.
    EXPECT_THROW(store.importAppointments(withBad), Error);
    AppointmentStore reopened(file());
    reopened.load();
    // Three appointments remain: the two from writeStore and "new".
    EXPECT_EQ(reopened.appointments().size(), 3u);
    EXPECT_EQ(reopened.find("a"), nullptr);
}

// A file as the first version wrote it: the appointment tables alone, user_version 1.
void writeFirstVersionFile(const fs::path& file) {
    // Builds the old layout with plain SQLite, not with the store, so the store first meets it
    // when load runs.
    sqlite3* db = nullptr;
    // An ASSERT in a helper returns from the helper only, not from the calling test.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* sql = R"sql(
CREATE TABLE appointment (uid TEXT NOT NULL PRIMARY KEY, subject TEXT NOT NULL,
    location TEXT NOT NULL, label INTEGER NOT NULL, start_time TEXT NOT NULL,
    end_time TEXT NOT NULL, all_day INTEGER NOT NULL, show_time_as TEXT NOT NULL,
    reminder INTEGER NOT NULL, reminder_minutes INTEGER NOT NULL, message TEXT NOT NULL,
    rrule TEXT NOT NULL);
CREATE TABLE deleted_occurrence (uid TEXT NOT NULL REFERENCES appointment (uid),
    original_start TEXT NOT NULL, PRIMARY KEY (uid, original_start));
CREATE TABLE moved_occurrence (uid TEXT NOT NULL REFERENCES appointment (uid),
    original_start TEXT NOT NULL, subject TEXT NOT NULL, location TEXT NOT NULL,
    label INTEGER NOT NULL, start_time TEXT NOT NULL, end_time TEXT NOT NULL,
    all_day INTEGER NOT NULL, show_time_as TEXT NOT NULL, reminder INTEGER NOT NULL,
    reminder_minutes INTEGER NOT NULL, message TEXT NOT NULL,
    PRIMARY KEY (uid, original_start));
INSERT INTO appointment VALUES ('old', 'Dentist', '', 0, '2024-05-02 09:00',
    '2024-05-02 10:00', 0, 'busy', 0, 15, '', 'FREQ=WEEKLY;COUNT=3');
INSERT INTO deleted_occurrence VALUES ('old', '2024-05-09 09:00');
PRAGMA application_id = 1263294034;
PRAGMA user_version = 1;
)sql";
    // If the script fails, SQLite's error message is printed.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closed before the test opens the same file with a store.
    sqlite3_close(db);
}

TEST_F(AppointmentStoreTest, AFirstVersionFileIsBroughtForwardWithItsAppointmentsQueuedToGoOut) {
    writeFirstVersionFile(file());
    AppointmentStore store(file());
    store.load();
    // load upgrades the file and keeps both its appointment and its deletion.
    ASSERT_EQ(store.appointments().size(), 1u);
    EXPECT_EQ(store.find("old")->subject, "Dentist");
    EXPECT_EQ(store.find("old")->deletedOccurrences, std::vector{at(2024, 5, 9, 9)});
    // Made before appointments had zones: floating, as it was shown then.
    EXPECT_EQ(store.find("old")->timeZone, "");
    // The old layout kept no source text, so source stays empty.
    EXPECT_EQ(store.find("old")->source, "");
    // The appointment has no href and no etag but is dirty: it has never been on a server and goes
    // out at the next sync.
    EXPECT_EQ(*store.syncState("old"), (SyncState{"", "", true}));
    // After load the header carries the current schemaVersion, so the upgrade was written to the
    // file.
    EXPECT_EQ(readBytes(file()).substr(60, 4),
              std::string("\0\0\0", 3) + static_cast<char>(AppointmentStore::schemaVersion));
}

// The queue of what goes out at the next sync is in the file, not only in memory: changes
// made offline survive a restart.
TEST_F(AppointmentStoreTest, LocalChangesAndDeletionsStayQueuedAcrossARestart) {
    writeStore();
    {
        AppointmentStore store(file());
        store.load();
        // markSent records the href and etag and marks each of the two appointments as matching
        // the server, that is, not dirty.
        store.markSent("holiday", "https://dav.example/cal/holiday.ics", "\"1\"",
                       *store.find("holiday"));
        store.markSent("series@example.com", "https://dav.example/cal/series.ics", "\"2\"",
                       *store.find("series@example.com"));
        store.setSyncValue("sync-token", "token-1");
        // A change after markSent keeps the href and etag but makes the appointment dirty again.
        Appointment changed = *store.find("holiday");
        changed.subject = "Holiday, changed offline";
        store.change(changed);
        // Removing a sent appointment leaves a tombstone with its href and etag, so the server
        // copy can be deleted later.
        store.remove("series@example.com");
        // Never sent, so it has no href yet.
        store.add(appointment("fresh", "Fresh", at(2024, 9, 1, 9), at(2024, 9, 1, 10)));
    }
    AppointmentStore reopened(file());
    reopened.load();
    EXPECT_EQ(*reopened.syncState("holiday"),
              (SyncState{"https://dav.example/cal/holiday.ics", "\"1\"", true}));
    EXPECT_EQ(*reopened.syncState("fresh"), (SyncState{"", "", true}));
    // A removed appointment has no sync state left; only its tombstone remains.
    EXPECT_EQ(reopened.syncState("series@example.com"), nullptr);
    EXPECT_EQ(reopened.tombstones(),
              (std::vector{SyncTombstone{"https://dav.example/cal/series.ics", "\"2\""}}));
    EXPECT_EQ(reopened.syncValue("sync-token"), "token-1");
    // uidAt maps a server href back to the local uid.
    EXPECT_EQ(reopened.uidAt("https://dav.example/cal/holiday.ics"), "holiday");

    // Removing one that never reached a server leaves nothing to delete there.
    reopened.remove("fresh");
    EXPECT_EQ(reopened.tombstones().size(), 1u);

    // Only the user's changes call for a sync; the sync's own are told as the server's.
    int changes = 0;
    std::vector<AppointmentStore::ChangeOrigin> heard;
    // Records every notification but counts only those of User origin.
    reopened.addChangeListener([&](AppointmentStore::ChangeOrigin origin) {
        heard.push_back(origin);
        if (origin == AppointmentStore::ChangeOrigin::User)
            ++changes;
    });
    // Together, storeFromServer, markSent and removeFromServer give two notifications, both
    // Server, and none of User origin.
    reopened.storeFromServer(appointment("theirs", "Theirs", at(2024, 9, 2, 9), at(2024, 9, 2, 10)),
                             "https://dav.example/cal/theirs.ics", "\"9\"");
    reopened.markSent("theirs", "https://dav.example/cal/theirs.ics", "\"10\"",
                      *reopened.find("theirs"));
    reopened.removeFromServer("theirs");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(heard, (std::vector{AppointmentStore::ChangeOrigin::Server,
                                  AppointmentStore::ChangeOrigin::Server}));
    // add and remove each notify once with User.
    reopened.add(appointment("one", "One", at(2024, 9, 3, 9), at(2024, 9, 3, 10)));
    EXPECT_EQ(changes, 1);
    reopened.remove("one");
    EXPECT_EQ(changes, 2);
}

// A fixture of its own: an empty file in a fresh folder, without the appointments that writeStore
// adds.
class StoreSharedWithAnotherProgram : public ::testing::Test {
protected:
    fs::path file() const { return folder_ / "sched.db"; }
    TempFolder folder_;
};

TEST_F(StoreSharedWithAnotherProgram, ItsWritesAreReadAgainAndTheListenersHearOfThem) {
    AppointmentStore mine(file());
    mine.load();
    mine.add(appointment("mine", "Mine", at(2025, 1, 6, 9), at(2025, 1, 6, 10)));
    std::vector<AppointmentStore::ChangeOrigin> heard;
    // The listener is added after the first add, so that add is not heard.
    mine.addChangeListener([&](AppointmentStore::ChangeOrigin origin) { heard.push_back(origin); });
    // Our own writes are not news.
    mine.add(appointment("more", "More", at(2025, 1, 7, 9), at(2025, 1, 7, 10)));
    // Drops whatever the store's own add reported, so heard below holds only what the reload
    // tells.
    heard.clear();
    // The file was last written by this same store, so there is nothing to reload.
    EXPECT_FALSE(mine.reloadIfChangedElsewhere());

    {
        // A second store on the same file writes as another program would, and it is closed at the
        // end of the block.
        AppointmentStore theirs(file());
        theirs.load();
        theirs.add(appointment("theirs", "Theirs", at(2025, 1, 8, 9), at(2025, 1, 8, 10)));
        theirs.remove("mine");
    }
    // A reload makes generation larger, so holders of an older value can tell their data is out of
    // date.
    const auto before = mine.generation();
    EXPECT_TRUE(mine.reloadIfChangedElsewhere());
    EXPECT_GT(mine.generation(), before);
    // Exactly one notification, of Reload origin, and nothing of User or Server origin.
    EXPECT_EQ(heard, std::vector{AppointmentStore::ChangeOrigin::Reload});
    EXPECT_EQ(mine.find("mine"), nullptr);
    ASSERT_NE(mine.find("theirs"), nullptr);
    // Once reloaded, the same state of the file is not reported a second time.
    EXPECT_FALSE(mine.reloadIfChangedElsewhere());
    // And the store goes on writing after the reload.
    mine.change(appointment("theirs", "Renamed", at(2025, 1, 8, 9), at(2025, 1, 8, 10)));
    AppointmentStore reopened(file());
    reopened.load();
    EXPECT_EQ(reopened.find("theirs")->subject, "Renamed");
    // "more", added by this store before the other one wrote, is still there: the reload read the
    // whole file.
    EXPECT_EQ(reopened.find("more")->subject, "More");
}

TEST_F(StoreSharedWithAnotherProgram, AChangeWaitsForTheOtherProgramsTransactionToEnd) {
    AppointmentStore store(file());
    store.load();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the file's write lock at once, so the store cannot write until COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The thread commits after 300 ms. add must wait that long for the lock instead of failing at
    // once with a busy error.
    std::thread finishing([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_NO_THROW(store.add(appointment("a", "A", at(2025, 1, 6, 9), at(2025, 1, 6, 10))));
    // Joined before closing, so the other connection is not closed while its COMMIT runs.
    finishing.join();
    sqlite3_close(other);
    AppointmentStore reopened(file());
    reopened.load();
    EXPECT_NE(reopened.find("a"), nullptr);
}

TEST_F(StoreSharedWithAnotherProgram, EveryListenerHearsAndARemovedOneNoMore) {
    AppointmentStore store(file());
    store.load();
    int first = 0;
    int second = 0;
    // Only this listener's id is kept, so it can be removed after the add.
    const auto id = store.addChangeListener([&](AppointmentStore::ChangeOrigin) { ++first; });
    store.addChangeListener([&](AppointmentStore::ChangeOrigin) { ++second; });
    store.add(appointment("a", "A", at(2025, 1, 6, 9), at(2025, 1, 6, 10)));
    store.removeChangeListener(id);
    store.remove("a");
    // The first listener heard only the add; the second heard both the add and the remove.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(StoreSharedWithAnotherProgram, WhatWasSentBecomesTheSourceOfTheNextChange) {
    AppointmentStore store(file());
    store.load();
    store.add(appointment("a", "A", at(2025, 1, 6, 9), at(2025, 1, 6, 10)));
    const std::string sent = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nSEQUENCE:3\r\n"
                             "END:VEVENT\r\nEND:VCALENDAR\r\n";
    // The optional last argument is the text sent to the server, and it is stored as the
    // appointment's source.
    store.markSent("a", "https://dav.example/a.ics", "\"1\"", *store.find("a"), sent);
    AppointmentStore reopened(file());
    reopened.load();
    EXPECT_EQ(reopened.find("a")->source, sent);
    // markSent leaves the appointment not dirty, and this still holds after reopening.
    EXPECT_FALSE(reopened.syncState("a")->dirty);
}

} // namespace
} // namespace kelvaro
