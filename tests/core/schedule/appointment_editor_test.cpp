// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/schedule/appointment_editor.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/occurrences.h"
#include "core/schedule/schedule_time.h"
#include "schedule_test_support.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::appointment;
using testing::at;
using testing::ScopedZone;
using testing::TempFolder;

// A store in a folder of its own, loaded, with the editor on it.
class EditorTest : public ::testing::Test {
protected:
    // The members are built in the order they are declared, so `folder_` exists before `store_`
    // takes a path inside it, and `store_` exists before `editor_`, which works on it.
    TempFolder folder_;
    AppointmentStore store_{folder_ / "sched.db"};
    AppointmentEditor editor_{store_};

    // Each test starts from a loaded, empty store in a fresh folder and adds what it needs
    // afterwards.
    void SetUp() override { store_.load(); }

    // Looks the uid up in the store and records a failure when it is missing. It then hands back a
    // default-constructed appointment, so the caller's own expectations still run instead of
    // reading through a null pointer.
    const Appointment& stored(const std::string& uid) {
        const Appointment* found = store_.find(uid);
        EXPECT_NE(found, nullptr);
        // Static, so the reference returned for a missing uid stays valid after this call returns.
        static const Appointment none;
        return found ? *found : none;
    }

    // The occurrence the views show at this start on the user's clock.
    Occurrence shownAt(const LocalDateTime& start) {
        // Asks for the occurrences of a one-minute window beginning at `start` and keeps only the
        // one whose start equals it exactly. The same occurrence is what a view would pass to the
        // editor, so the tests act on it as the user would.
        for (const Occurrence& occurrence :
             occurrencesBetween(store_.appointments(), start, scheduleTime::addMinutes(start, 1)))
            if (occurrence.fields.start == start)
                return occurrence;
        // When nothing starts there, the test fails here, and the empty occurrence returned lets
        // it run on to its other checks.
        ADD_FAILURE() << "no occurrence shown at " << ::testing::PrintToString(start);
        return {};
    }
};

// Standup on Mondays at 09:00 from Monday 5 January 2026, the 12th deleted and the 19th moved
// to Tuesday the 20th at 14:00.
Appointment standup(const std::string& zone = {}) {
    // The moved occurrence is built from the series, so it carries the series' subject and other
    // fields. Only its start and end are then set to Tuesday 14:00–14:30, while its original start
    // stays Monday 19 January 09:00.
    Appointment series = appointment("standup", "Standup", at(2026, 1, 5, 9), at(2026, 1, 5, 9, 30),
                                     "FREQ=WEEKLY;BYDAY=MO");
    series.timeZone = zone;
    series.deletedOccurrences = {at(2026, 1, 12, 9)};
    MovedOccurrence moved{at(2026, 1, 19, 9), series};
    moved.fields.start = at(2026, 1, 20, 14);
    moved.fields.end = at(2026, 1, 20, 14, 30);
    series.movedOccurrences = {moved};
    return series;
}

// One way of changing the standup series and what the stored series and the returned change must
// then hold. In the cases, the third value of a removed entry is false for deleted occurrences and
// true for the moved one.
struct SeriesCase {
    const char* name;
    const char* seriesZone;
    const char* userZone;
    // Replaces the standup's own deleted list, so a case can add a March Monday that lies across a
    // clock change.
    std::vector<LocalDateTime> deleted; // on the series' clock
    // Start and end are what the dialog hands back; they are turned onto the series' clock only by
    // `changeSeries`.
    LocalDateTime start;                // the dialog's, on the user's clock
    LocalDateTime end;
    const char* rule;
    std::vector<LocalDateTime> expectedDeleted; // on the series' clock
    std::vector<LocalDateTime> expectedMovedOriginals;
    std::vector<RemovedException> expectedRemoved; // on the user's clock
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const SeriesCase& c, std::ostream* out) {
    *out << c.name;
}

// Gives each parameterised case the fixture's fresh store and editor.
class ChangingASeries : public EditorTest, public ::testing::WithParamInterface<SeriesCase> {};

TEST_P(ChangingASeries, TakesItsExceptionsAlongOrSaysWhichNoLongerFall) {
    const SeriesCase& c = GetParam();
    // The user's zone is set before the series is built and stored, so every time given on the
    // user's clock is read against it.
    ScopedZone user(c.userZone);
    Appointment series = standup(c.seriesZone);
    series.deletedOccurrences = c.deleted;
    store_.add(series);
    // Copies only the `AppointmentFields` part of the series, which is what a dialog edits; the
    // exception lists stay behind in `series`.
    AppointmentFields fields = series;
    fields.start = c.start;
    fields.end = c.end;

    // Worked case: moving the start from 09:00 to 10:15 on Monday 5 January shifts the deleted 12
    // January 09:00 and the moved occurrence's original 19 January 09:00 both to 10:15. The moved
    // one still sits at Tuesday 14:00.
    const SeriesChange change = editor_.changeSeries("standup", fields, c.rule);

    const Appointment& after = stored("standup");
    EXPECT_EQ(after.rule, c.rule);
    // For the New York case, 16:00 in Berlin is 10:00 in New York, so every deleted start moves
    // from 09:00 to 10:00 on the series' own clock. The March date moves too, even though Berlin
    // sees it an hour earlier then.
    EXPECT_EQ(after.deletedOccurrences, c.expectedDeleted);
    std::vector<LocalDateTime> originals;
    for (const MovedOccurrence& moved : after.movedOccurrences) {
        originals.push_back(moved.originalStart);
        // Only where it sits in the series follows; its own time is what the user gave it.
        EXPECT_EQ(moved.fields, series.movedOccurrences.front().fields);
    }
    // Collected in stored order, so the cases also fix which moved occurrences survive: none once
    // the rule no longer yields the 19th, for example with a count of two or no rule at all.
    EXPECT_EQ(originals, c.expectedMovedOriginals);
    EXPECT_EQ(change.subject, "Standup");
    // When the start moves to Tuesday but the rule still says Monday, the exceptions shifted by a
    // day fall on Tuesdays the rule never yields. So none are kept, and each is reported on the
    // user's clock, e.g. 12 January 15:00 for a New York 09:00.
    EXPECT_EQ(change.removed, c.expectedRemoved);
}

// 5 January 2026 is a Monday. New York is six hours behind Berlin in winter, and five for the
// weeks of March between the two countries' clock changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangingASeries,
    ::testing::Values(
        SeriesCase{"OnlyTheSubjectAndNothingOfTheTimeChanged",
                   "",
                   "Europe/Berlin",
                   {at(2026, 1, 12, 9)},
                   at(2026, 1, 5, 9),
                   at(2026, 1, 5, 9, 30),
                   "FREQ=WEEKLY;BYDAY=MO",
                   {at(2026, 1, 12, 9)},
                   {at(2026, 1, 19, 9)},
                   {}},
        SeriesCase{"TimeMovedLaterTheSameDay",
                   "",
                   "Europe/Berlin",
                   {at(2026, 1, 12, 9)},
                   at(2026, 1, 5, 10, 15),
                   at(2026, 1, 5, 11),
                   "FREQ=WEEKLY;BYDAY=MO",
                   {at(2026, 1, 12, 10, 15)},
                   {at(2026, 1, 19, 10, 15)},
                   {}},
        SeriesCase{"MovedToTuesdayWithTheRuleChangedWithIt",
                   "",
                   "Europe/Berlin",
                   {at(2026, 1, 12, 9)},
                   at(2026, 1, 6, 9),
                   at(2026, 1, 6, 9, 30),
                   "FREQ=WEEKLY;BYDAY=TU",
                   {at(2026, 1, 13, 9)},
                   {at(2026, 1, 20, 9)},
                   {}},
        SeriesCase{"MovedToTuesdayWhileTheRuleStillSaysMonday",
                   "",
                   "Europe/Berlin",
                   {at(2026, 1, 12, 9)},
                   at(2026, 1, 6, 9),
                   at(2026, 1, 6, 9, 30),
                   "FREQ=WEEKLY;BYDAY=MO",
                   {},
                   {},
                   {{at(2026, 1, 12, 9), false, false}, {at(2026, 1, 20, 14), false, true}}},
        SeriesCase{"EveryOtherWeekLeavesTheSecondMondayOut",
                   "",
                   "Europe/Berlin",
                   {at(2026, 1, 12, 9)},
                   at(2026, 1, 5, 9),
                   at(2026, 1, 5, 9, 30),
                   "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO",
                   {},
                   {at(2026, 1, 19, 9)},
                   {{at(2026, 1, 12, 9), false, false}}},
        SeriesCase{"ACountThatEndsBeforeTheMovedOne",
                   "",
                   "Europe/Berlin",
                   {at(2026, 1, 12, 9)},
                   at(2026, 1, 5, 9),
                   at(2026, 1, 5, 9, 30),
                   "FREQ=WEEKLY;BYDAY=MO;COUNT=2",
                   {at(2026, 1, 12, 9)},
                   {},
                   {{at(2026, 1, 20, 14), false, true}}},
        SeriesCase{"NoLongerRecurringLeavesNoException",
                   "",
                   "Europe/Berlin",
                   {at(2026, 1, 12, 9)},
                   at(2026, 1, 5, 9),
                   at(2026, 1, 5, 9, 30),
                   "",
                   {},
                   {},
                   {{at(2026, 1, 12, 9), false, false}, {at(2026, 1, 20, 14), false, true}}},
        // 15:00 in Berlin is 09:00 in New York; an hour later there is 10:00 in New York, in
        // March as well, when 10:00 in New York is 15:00 in Berlin.
        SeriesCase{"ANewYorkSeriesMovedAnHourInBerlin",
                   "America/New_York",
                   "Europe/Berlin",
                   {at(2026, 1, 12, 9), at(2026, 3, 16, 9)},
                   at(2026, 1, 5, 16),
                   at(2026, 1, 5, 16, 30),
                   "FREQ=WEEKLY;BYDAY=MO",
                   {at(2026, 1, 12, 10), at(2026, 3, 16, 10)},
                   {at(2026, 1, 19, 10)},
                   {}},
        // The removed ones are said on the user's clock.
        SeriesCase{"ANewYorkSeriesMovedToTuesdayAloneSaysBerlinTimes",
                   "America/New_York",
                   "Europe/Berlin",
                   {at(2026, 1, 12, 9), at(2026, 3, 16, 9)},
                   at(2026, 1, 6, 15),
                   at(2026, 1, 6, 15, 30),
                   "FREQ=WEEKLY;BYDAY=MO",
                   {},
                   {},
                   {{at(2026, 1, 12, 15), false, false},
                    {at(2026, 1, 20, 20), false, true},
                    {at(2026, 3, 16, 14), false, false}}}),
    [](const ::testing::TestParamInfo<SeriesCase>& info) { return info.param.name; });

TEST_F(EditorTest, AZonedSeriesIsStoredOnItsOwnClock) {
    ScopedZone user("Europe/Berlin");
    store_.add(standup("America/New_York"));
    // 09:00 in New York is 15:00 in Berlin in January, so the series dialog opens at the time the
    // user sees.
    const std::optional<AppointmentFields> shown =
        editor_.fieldsToOpen(shownAt(at(2026, 1, 5, 15)), OccurrenceChoice::Series);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->start, at(2026, 1, 5, 15));
    AppointmentFields fields = *shown;
    fields.start = at(2026, 1, 5, 16);
    fields.end = at(2026, 1, 5, 17);
    editor_.changeSeries("standup", fields, "FREQ=WEEKLY;BYDAY=MO");
    // The user's 16:00–17:00 in Berlin is stored as 10:00–11:00 on New York's clock, six hours
    // behind, and the series keeps its zone rather than taking the user's.
    EXPECT_EQ(stored("standup").start, at(2026, 1, 5, 10));
    EXPECT_EQ(stored("standup").end, at(2026, 1, 5, 11));
    EXPECT_EQ(stored("standup").timeZone, "America/New_York");
}

TEST_F(EditorTest, ADialogClosedUnchangedChangesNothingAndSaysNothing) {
    // Opening and storing unchanged must turn the times back onto the appointment's clock exactly,
    // even where a round trip through the user's clock would not give back the same hour.
    ScopedZone user("Europe/Berlin");
    // Kolkata is half an hour off Berlin's hours. New York's clocks skip 02:30 on 8 March
    // 2026: read back from Berlin's clock that time would come back as 03:30.
    Appointment series = standup("Asia/Kolkata");
    Appointment skipped =
        appointment("skipped", "Night train", at(2026, 3, 8, 2, 30), at(2026, 3, 8, 4), "");
    skipped.timeZone = "America/New_York";
    // The series and the single appointment go through the same steps, so one loop checks both.
    for (const Appointment& a : {series, skipped}) {
        store_.add(a);
        // The first occurrence of the year is the one the dialog is opened on.
        const Occurrence first = occurrencesBetween({a}, at(2026, 1, 1), at(2026, 12, 31)).front();
        for (OccurrenceChoice choice : {OccurrenceChoice::Series, OccurrenceChoice::Occurrence}) {
            const SeriesChange change =
                editor_.storeOpened(first, choice, *editor_.fieldsToOpen(first, choice),
                                    editor_.ruleToOpen(first, choice).value_or(""));
            EXPECT_TRUE(change.removed.empty()) << a.subject;
        }
        const Appointment& after = stored(a.uid);
        // Compared as `AppointmentFields` only, since storing an occurrence may add a moved
        // occurrence, which is checked on its own below.
        EXPECT_EQ(static_cast<const AppointmentFields&>(after),
                  static_cast<const AppointmentFields&>(a))
            << a.subject;
        EXPECT_EQ(after.deletedOccurrences, a.deletedOccurrences) << a.subject;
    }
    // The first Monday, stored as it was, is now a changed occurrence of its own.
    const Appointment& after = stored("standup");
    // Two: the standup's moved 19th from `standup()` and the 5 January occurrence that was just
    // stored through the occurrence choice.
    ASSERT_EQ(after.movedOccurrences.size(), std::size_t(2));
    EXPECT_EQ(after.movedOccurrences.back().originalStart, series.start);
    EXPECT_EQ(after.movedOccurrences.back().fields.start, series.start);
}

// One appointment dragged from one place in a Berlin view to another, and the start the store must
// keep for it.
struct DragCase {
    const char* name;
    const char* zone;
    const char* rule;
    bool allDay;
    LocalDateTime shown;         // where the user sees it, in Berlin
    LocalDateTime to;            // where the user drops it, in Berlin
    LocalDateTime expectedStart; // on the appointment's clock
};

void PrintTo(const DragCase& c, std::ostream* out) {
    *out << c.name;
}

class DraggingAnOccurrence : public EditorTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DraggingAnOccurrence, StoresWhereItWasDroppedOnTheAppointmentsClock) {
    const DragCase& c = GetParam();
    ScopedZone user("Europe/Berlin");
    // All-day appointments last a full day in minutes (1440), others an hour; the drop keeps that
    // length.
    const int length = c.allDay ? 24 * 60 : 60;
    // An all-day appointment starts at midnight, so its dates are what must survive the drop.
    const LocalDateTime start = c.allDay ? at(2026, 1, 5) : at(2026, 1, 5, 9);
    Appointment a =
        appointment("a", "Call", start, scheduleTime::addMinutes(start, length), c.rule);
    a.allDay = c.allDay;
    a.timeZone = c.zone;
    store_.add(a);
    // Worked case: the New York series' 6 January occurrence is shown at 15:00 in Berlin. Dropped
    // on 7 January at 17:00, it is stored at 11:00, six hours behind; the all-day case keeps 9
    // January whatever the zone.
    editor_.moveOccurrence(shownAt(c.shown), c.to, scheduleTime::addMinutes(c.to, length));

    const Appointment& after = stored("a");
    // A series keeps its own start and records the drag as a moved occurrence. A single
    // appointment simply gets the new start.
    if (a.recurs()) {
        EXPECT_EQ(after.start, a.start);
        ASSERT_EQ(after.movedOccurrences.size(), std::size_t(1));
        // The dragged occurrence is always the second day of the daily series, 6 January, at 09:00
        // or midnight for all-day.
        EXPECT_EQ(after.movedOccurrences[0].originalStart, at(2026, 1, 6, c.allDay ? 0 : 9));
        EXPECT_EQ(after.movedOccurrences[0].fields.start, c.expectedStart);
        EXPECT_EQ(after.movedOccurrences[0].fields.subject, "Call");
    } else {
        EXPECT_EQ(after.start, c.expectedStart);
    }
    // After the move, the views show the appointment exactly where it was dropped.
    EXPECT_EQ(shownAt(c.to).key.uid, "a");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DraggingAnOccurrence,
    ::testing::Values(DragCase{"ANewYorkSeriesOccurrence", "America/New_York", "FREQ=DAILY;COUNT=5",
                               false, at(2026, 1, 6, 15), at(2026, 1, 7, 17), at(2026, 1, 7, 11)},
                      DragCase{"ASingleNewYorkAppointment", "America/New_York", "", false,
                               at(2026, 1, 5, 15), at(2026, 1, 5, 18), at(2026, 1, 5, 12)},
                      DragCase{"AFloatingSeriesOccurrence", "", "FREQ=DAILY;COUNT=5", false,
                               at(2026, 1, 6, 9), at(2026, 1, 6, 10), at(2026, 1, 6, 10)},
                      DragCase{"AnAllDayNewYorkSeriesKeepsItsDates", "America/New_York",
                               "FREQ=DAILY;COUNT=5", true, at(2026, 1, 6), at(2026, 1, 9),
                               at(2026, 1, 9)}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return info.param.name; });

TEST_F(EditorTest, ANewAppointmentIsKeptInTheSystemsZoneAtTheTimesGiven) {
    ScopedZone user("Asia/Tokyo");
    // A new appointment takes the system's zone at creation, here Tokyo, with the times the user
    // gave.
    const std::string uid = editor_.create(
        AppointmentEditor::newFields(at(2026, 1, 5, 9), at(2026, 1, 5, 10), false), "");
    EXPECT_EQ(stored(uid).timeZone, "Asia/Tokyo");
    EXPECT_EQ(stored(uid).start, at(2026, 1, 5, 9));
    EXPECT_EQ(stored(uid).end, at(2026, 1, 5, 10));

    // An all-day appointment ends at the next midnight; its rule is stored as given.
    const std::string holiday = editor_.create(
        AppointmentEditor::newFields(at(2026, 1, 6), at(2026, 1, 7), true), "FREQ=YEARLY");
    EXPECT_EQ(stored(holiday).start, at(2026, 1, 6));
    EXPECT_EQ(stored(holiday).rule, "FREQ=YEARLY");

    // The user travels: the appointment stays at 09:00 in Tokyo.
    ScopedZone travelled("Europe/Berlin");
    // Tokyo is eight hours ahead of Berlin in January, so 09:00 in Tokyo shows at 01:00 in Berlin.
    EXPECT_EQ(shownAt(at(2026, 1, 5, 1)).key.uid, uid);
}

TEST_F(EditorTest, OneOccurrenceOpenedGetsItsOwnFieldsAndTheSeriesStays) {
    ScopedZone user("Europe/Berlin");
    store_.add(standup("America/New_York"));
    // The standup's moved occurrence, Tuesday 20 January 14:00 in New York, is shown at 20:00 in
    // Berlin.
    const Occurrence moved = shownAt(at(2026, 1, 20, 20));
    EXPECT_TRUE(editor_.needsChoice(moved));
    // Opening a single occurrence offers no rule, so the dialog cannot change the series'
    // recurrence from there.
    EXPECT_FALSE(editor_.ruleToOpen(moved, OccurrenceChoice::Occurrence));
    EXPECT_EQ(editor_.ruleToOpen(moved, OccurrenceChoice::Series), "FREQ=WEEKLY;BYDAY=MO");
    AppointmentFields fields = *editor_.fieldsToOpen(moved, OccurrenceChoice::Occurrence);
    EXPECT_EQ(fields.start, at(2026, 1, 20, 20));
    fields.subject = "Standup with guests";
    fields.end = at(2026, 1, 20, 21);
    // With the occurrence choice, the rule passed is not stored, as the unchanged rule below
    // shows.
    editor_.storeOpened(moved, OccurrenceChoice::Occurrence, fields, "ignored");

    const Appointment& after = stored("standup");
    EXPECT_EQ(after.rule, "FREQ=WEEKLY;BYDAY=MO");
    EXPECT_EQ(after.subject, "Standup");
    ASSERT_EQ(after.movedOccurrences.size(), std::size_t(1));
    EXPECT_EQ(after.movedOccurrences[0].originalStart, at(2026, 1, 19, 9));
    EXPECT_EQ(after.movedOccurrences[0].fields.subject, "Standup with guests");
    // The edited 20:00–21:00 in Berlin is stored back on New York's clock as 14:00–15:00. Only the
    // moved occurrence takes the new subject; the series keeps "Standup".
    EXPECT_EQ(after.movedOccurrences[0].fields.start, at(2026, 1, 20, 14));
    EXPECT_EQ(after.movedOccurrences[0].fields.end, at(2026, 1, 20, 15));
}

TEST_F(EditorTest, DeletingRemovesTheOccurrenceOrTheWholeAppointmentAsAnswered) {
    store_.add(standup());
    store_.add(appointment("lunch", "Lunch", at(2026, 1, 5, 12), at(2026, 1, 5, 13)));
    const Occurrence lunch = shownAt(at(2026, 1, 5, 12));
    // A single appointment has only one occurrence, so the user is not asked which to act on.
    EXPECT_FALSE(editor_.needsChoice(lunch));

    // The 26 January occurrence is added to the deletions after the 12th that `standup()` already
    // holds.
    editor_.deleteOccurrence(shownAt(at(2026, 1, 26, 9)), OccurrenceChoice::Occurrence);
    EXPECT_EQ(stored("standup").deletedOccurrences,
              (std::vector<LocalDateTime>{at(2026, 1, 12, 9), at(2026, 1, 26, 9)}));
    // A single appointment has no occurrence to delete alone.
    editor_.deleteOccurrence(lunch, OccurrenceChoice::Occurrence);
    EXPECT_EQ(store_.find("lunch"), nullptr);
    // Deleting through the series choice removes the standup entirely; with lunch already gone,
    // the store is empty.
    editor_.deleteOccurrence(shownAt(at(2026, 1, 5, 9)), OccurrenceChoice::Series);
    EXPECT_TRUE(store_.appointments().empty());
    // An occurrence whose appointment is gone meanwhile is nothing to act on.
    editor_.deleteOccurrence(lunch, OccurrenceChoice::Series);
    editor_.moveOccurrence(lunch, at(2026, 1, 5, 14), at(2026, 1, 5, 15));
    EXPECT_FALSE(editor_.fieldsToOpen(lunch, OccurrenceChoice::Series));
    EXPECT_TRUE(store_.appointments().empty());
}

TEST_F(EditorTest, AnInvalidRuleIsRefusedAndTheSeriesKept) {
    store_.add(standup());
    AppointmentFields fields = standup();
    fields.start = at(2026, 1, 5, 10);
    fields.end = at(2026, 1, 5, 11);
    // The rule is checked before anything is written, so the store still equals a freshly built
    // `standup()`.
    EXPECT_THROW(editor_.changeSeries("standup", fields, "FREQ=SOMETIMES"), Error);
    EXPECT_EQ(stored("standup"), standup());
}

TEST(RemovedExceptionsText, NamesEachAsTheUserSawItWithOneOrMany) {
    // A change naming one removed exception is put in the singular and shown with its start on the
    // user's clock.
    SeriesChange change{"Standup", {{at(2026, 1, 12, 10), false, false}}};
    EXPECT_EQ(removedExceptionsText(change),
              "1 changed occurrence of \"Standup\" no longer falls on the series and was "
              "removed: Mon 12 Jan 2026 10:00.");
    // The entry given true for both flags is printed as a date with no time; the count switches
    // the wording to the plural.
    change.removed.push_back({at(2026, 2, 3), true, true});
    EXPECT_EQ(removedExceptionsText(change),
              "2 changed occurrences of \"Standup\" no longer fall on the series and were "
              "removed: Mon 12 Jan 2026 10:00, Tue 3 Feb 2026.");
    change.subject.clear();
    // Without a subject, the text says "the appointment" instead of a quoted name.
    EXPECT_THAT(removedExceptionsText(change), ::testing::StartsWith("2 changed occurrences of "
                                                                     "the appointment no longer"));
    // With nothing removed there is nothing to tell the user, so the text is empty.
    EXPECT_EQ(removedExceptionsText(SeriesChange{"Standup", {}}), "");
}

} // namespace
} // namespace kelvaro
