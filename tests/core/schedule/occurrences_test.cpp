// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/occurrences.h"
#include "schedule_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::appointment;
using testing::at;

// Copies each occurrence's displayed start, in the order occurrencesBetween returned them, so a
// whole expansion can be checked with one EXPECT_EQ, including its order.
std::vector<LocalDateTime> startsOf(const std::vector<Occurrence>& occurrences) {
    std::vector<LocalDateTime> starts;
    for (const Occurrence& occurrence : occurrences)
        starts.push_back(occurrence.fields.start);
    return starts;
}

// Weekly on Mondays 10:00-11:00 from 2024-01-01; the 8th deleted, the 15th moved to
// Wednesday the 17th 14:00-15:30 in another room.
Appointment weeklyWithExceptions() {
    // January 2024 has Mondays on the 1st, 8th, 15th, 22nd and 29th, so the rule gives five starts
    // in that month.
    Appointment series = appointment("weekly", "Review", at(2024, 1, 1, 10), at(2024, 1, 1, 11),
                                     "FREQ=WEEKLY;BYDAY=MO");
    series.location = "Room 1";
    series.deletedOccurrences = {at(2024, 1, 8, 10)};
    // The moved occurrence is identified by the start the rule gives it, 15 January 10:00; only
    // its fields are then changed, and the occurrence keeps the series' title.
    MovedOccurrence moved{at(2024, 1, 15, 10), series};
    moved.fields.start = at(2024, 1, 17, 14);
    moved.fields.end = at(2024, 1, 17, 15, 30);
    moved.fields.location = "Room 2";
    series.movedOccurrences = {moved};
    return series;
}

// The range 1 to 29 January ends at midnight on the 29th, so that Monday's 10:00 falls outside it.
// The 8th is deleted and the 15th appears on the 17th, leaving three starts.
TEST(Occurrences, ADeletedOccurrenceIsGoneAndAMovedOneIsAtItsNewTime) {
    const std::vector<Appointment> all{weeklyWithExceptions()};
    const auto occurrences = occurrencesBetween(all, at(2024, 1, 1), at(2024, 1, 29));
    EXPECT_EQ(startsOf(occurrences),
              (std::vector{at(2024, 1, 1, 10), at(2024, 1, 17, 14), at(2024, 1, 22, 10)}));
    // Index 1 is the moved occurrence because results are ordered by displayed start: 1 January,
    // 17 January, 22 January.
    const Occurrence& moved = occurrences[1];
    EXPECT_TRUE(moved.moved);
    EXPECT_TRUE(moved.recurring);
    // The key keeps the series id and the original start, not the new one, so the moved occurrence
    // can still be matched back to its slot in the rule.
    EXPECT_EQ(moved.key, (OccurrenceKey{"weekly", at(2024, 1, 15, 10)}));
    EXPECT_EQ(moved.fields.end, at(2024, 1, 17, 15, 30));
    EXPECT_EQ(moved.fields.location, "Room 2");
    // An untouched occurrence keeps its rule start as its key and takes the series' own location.
    EXPECT_EQ(occurrences[2].key.originalStart, at(2024, 1, 22, 10));
    EXPECT_EQ(occurrences[2].fields.location, "Room 1");
    EXPECT_FALSE(occurrences[2].moved);
}

// Moving the occurrence to 7 February removes it from 15 January and adds it to the week of 5
// February.
TEST(Occurrences, AMovedOccurrenceShowsInTheWeekItMovedToOnly) {
    Appointment series = weeklyWithExceptions();
    series.movedOccurrences[0].fields.start = at(2024, 2, 7, 9);
    series.movedOccurrences[0].fields.end = at(2024, 2, 7, 10);
    const std::vector<Appointment> all{series};
    // The week of 15 January is empty: the 15th's slot has moved away, and the 22nd at 10:00 lies
    // after the range's end at midnight.
    EXPECT_EQ(startsOf(occurrencesBetween(all, at(2024, 1, 15), at(2024, 1, 22))),
              std::vector<LocalDateTime>{});
    EXPECT_EQ(startsOf(occurrencesBetween(all, at(2024, 2, 5), at(2024, 2, 12))),
              (std::vector{at(2024, 2, 5, 10), at(2024, 2, 7, 9)}));
}

// A named range and whether both night shifts overlap it; the name becomes the test's suffix.
struct RangeCase {
    const char* name;
    LocalDateTime from;
    LocalDateTime to;
    bool overlaps;
};

class OverlapWithRange : public ::testing::TestWithParam<RangeCase> {};

// A single appointment from 22:00 on the 1st to 02:00 on the 2nd.
TEST_P(OverlapWithRange, CountsAnAppointmentThatRunsIntoOrOutOfTheRange) {
    // The monthly series begins on 1 April, so its May occurrence covers the same hours as the
    // single appointment. Every range therefore sees both or neither, which is why the count is 2
    // or 0.
    const std::vector<Appointment> all{
        appointment("night", "Night shift", at(2024, 5, 1, 22), at(2024, 5, 2, 2)),
        appointment("seriesNight", "Night shift", at(2024, 4, 1, 22), at(2024, 4, 2, 2),
                    "FREQ=MONTHLY;BYMONTHDAY=1")};
    const RangeCase& c = GetParam();
    const auto occurrences = occurrencesBetween(all, c.from, c.to);
    EXPECT_EQ(occurrences.size(), c.overlaps ? 2u : 0u);
}

// The two boundary cases show that ranges are half-open: touching the appointment's start or end
// is not an overlap. A range lying wholly inside the appointment still counts.
INSTANTIATE_TEST_SUITE_P(
    Ranges, OverlapWithRange,
    ::testing::Values(RangeCase{"TheNextDay", at(2024, 5, 2), at(2024, 5, 3), true},
                      RangeCase{"TheFirstDay", at(2024, 5, 1), at(2024, 5, 2), true},
                      RangeCase{"EndingAtItsStart", at(2024, 5, 1), at(2024, 5, 1, 22), false},
                      RangeCase{"StartingAtItsEnd", at(2024, 5, 2, 2), at(2024, 5, 3), false},
                      RangeCase{"InsideIt", at(2024, 5, 1, 23), at(2024, 5, 1, 23, 30), true}),
    [](const auto& info) { return std::string(info.param.name); });

// An appointment of zero length counts only in a range whose start it equals or follows. Here
// 12:00 is inside [12:00, 13:00) but not inside [11:00, 12:00).
TEST(Occurrences, AnAppointmentWithoutLengthIsInTheRangeItStartsIn) {
    const std::vector<Appointment> all{
        appointment("call", "Call", at(2024, 5, 1, 12), at(2024, 5, 1, 12))};
    EXPECT_EQ(occurrencesBetween(all, at(2024, 5, 1, 12), at(2024, 5, 1, 13)).size(), 1u);
    EXPECT_EQ(occurrencesBetween(all, at(2024, 5, 1, 11), at(2024, 5, 1, 12)).size(), 0u);
}

TEST(MonthDays, MarksEveryDayAnOccurrenceTouches) {
    // The all-day end is exclusive, so an end of 3 March marks 27 February to 2 March. 2024 is a
    // leap year, so 29 February is marked too.
    Appointment trip = appointment("trip", "Trip", at(2024, 2, 27), at(2024, 3, 3));
    trip.allDay = true; // 27 Feb to 2 Mar
    const std::vector<Appointment> all{
        trip,
        // Ends at midnight: the 11th only.
        appointment("late", "Late", at(2024, 3, 11, 20), at(2024, 3, 12, 0)),
        // Across the month's end: the 31st here, the 1st of April there.
        appointment("party", "Party", at(2024, 3, 31, 21), at(2024, 4, 1, 3)),
        appointment("weekly", "Class", at(2024, 3, 4, 18), at(2024, 3, 4, 19),
                    "FREQ=WEEKLY;BYDAY=MO;COUNT=3"),
    };
    // The March days come from several appointments: 1st and 2nd from the trip, 4th, 11th and 18th
    // from the three Mondays, 11th again from the late appointment, and 31st from the party. Each
    // day appears once, in ascending order.
    EXPECT_EQ(daysWithOccurrences(all, 2024, 3), (std::vector{1, 2, 4, 11, 18, 31}));
    EXPECT_EQ(daysWithOccurrences(all, 2024, 2), (std::vector{27, 28, 29}));
    EXPECT_EQ(daysWithOccurrences(all, 2024, 4), (std::vector{1}));
}

// December's month end must roll into January of the next year: the party marks the 31st in 2024
// and the 1st in 2025.
TEST(MonthDays, DecemberEndsAtTheNewYear) {
    const std::vector<Appointment> all{
        appointment("eve", "Eve", at(2024, 12, 31, 20), at(2025, 1, 1, 1))};
    EXPECT_EQ(daysWithOccurrences(all, 2024, 12), (std::vector{31}));
    EXPECT_EQ(daysWithOccurrences(all, 2025, 1), (std::vector{1}));
}

// The 1969 appointment checks that days before the 1970 epoch are handled in the same way as later
// ones.
TEST(MonthDays, AnyRunOfDaysMarksWhatItsMonthsWould) {
    Appointment trip = appointment("trip", "Trip", at(2024, 2, 27), at(2024, 3, 3));
    trip.allDay = true;
    const std::vector<Appointment> all{
        trip, appointment("party", "Party", at(2024, 3, 31, 21), at(2024, 4, 1, 3)),
        appointment("old", "Old", at(1969, 12, 31, 23), at(1970, 1, 1, 1))};
    // From the middle of a day: that whole day counts, and the run ends before `to`'s day.
    EXPECT_EQ(daysWithOccurrencesBetween(all, at(2024, 2, 28, 15), at(2024, 4, 1, 12)),
              (std::vector{at(2024, 2, 28), at(2024, 2, 29), at(2024, 3, 1), at(2024, 3, 2),
                           at(2024, 3, 31)}));
    // Across the epoch, the appointment marks both 31 December 1969 and 1 January 1970.
    EXPECT_EQ(daysWithOccurrencesBetween(all, at(1969, 12, 30), at(1970, 1, 3)),
              (std::vector{at(1969, 12, 31), at(1970, 1, 1)}));
    // A run whose start equals its end contains no days, so nothing is marked.
    EXPECT_EQ(daysWithOccurrencesBetween(all, at(2024, 3, 5), at(2024, 3, 5)),
              std::vector<LocalDateTime>{});
}

// occurrenceAt is looked up by the start the rule gives: a deleted slot and a date the rule never
// gives (a Tuesday) both return nullopt.
TEST(OccurrenceAt, FindsAnOccurrenceByItsOriginalStart) {
    const Appointment series = weeklyWithExceptions();
    EXPECT_EQ(occurrenceAt(series, at(2024, 1, 8, 10)), std::nullopt);
    EXPECT_EQ(occurrenceAt(series, at(2024, 1, 9, 10)), std::nullopt);
    const auto moved = occurrenceAt(series, at(2024, 1, 15, 10));
    ASSERT_TRUE(moved);
    // The moved occurrence is returned at its new time, although it is looked up by its original
    // one.
    EXPECT_EQ(moved->fields.start, at(2024, 1, 17, 14));
    const auto plain = occurrenceAt(series, at(2024, 1, 29, 10));
    ASSERT_TRUE(plain);
    // A plain occurrence keeps the series' one-hour length, from 10:00 to 11:00 on the 29th.
    EXPECT_EQ(plain->fields.end, at(2024, 1, 29, 11));
}

} // namespace
} // namespace kelvaro
