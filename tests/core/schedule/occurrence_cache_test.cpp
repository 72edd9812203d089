// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/appointment_store.h"
#include "core/schedule/occurrence_cache.h"
#include "core/schedule/occurrences.h"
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

// Series of every kind the views meet, floating and zoned, some ended long ago, with
// exceptions, and single appointments around them.
std::vector<Appointment> mixed() {
    Appointment review = appointment("review", "Review", at(2025, 12, 1, 10), at(2025, 12, 1, 11),
                                     "FREQ=WEEKLY;BYDAY=MO,TH");
    review.deletedOccurrences = {at(2026, 3, 2, 10)};
    MovedOccurrence moved{at(2026, 3, 5, 10), review};
    moved.fields.start = at(2026, 3, 7, 23);
    moved.fields.end = at(2026, 3, 8, 1);
    review.movedOccurrences = {moved};

    Appointment newYork = appointment("ny", "New York call", at(2026, 1, 5, 9), at(2026, 1, 5, 10),
                                      "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR");
    newYork.timeZone = "America/New_York";
    Appointment utc = appointment("utc", "Night run", at(2026, 2, 1, 23, 30), at(2026, 2, 2, 0, 30),
                                  "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU");
    utc.timeZone = "UTC";
    Appointment birthday =
        appointment("birthday", "Birthday", at(2000, 3, 4), at(2000, 3, 5), "FREQ=YEARLY");
    birthday.allDay = true;
    // Ended in 2020, by count and by date; the first has an occurrence moved into 2026.
    Appointment counted = appointment("counted", "Course", at(2020, 1, 6, 18), at(2020, 1, 6, 20),
                                      "FREQ=WEEKLY;COUNT=10");
    MovedOccurrence late{at(2020, 1, 13, 18), counted};
    late.fields.start = at(2026, 3, 4, 18);
    late.fields.end = at(2026, 3, 4, 19);
    counted.movedOccurrences = {late};
    Appointment until = appointment("until", "Project", at(2019, 6, 3, 9), at(2019, 6, 3, 9, 30),
                                    "FREQ=DAILY;UNTIL=20200131T235959");
    until.timeZone = "Asia/Tokyo";
    Appointment lunar = appointment("lunar", "New moon", at(2026, 2, 17), at(2026, 2, 18),
                                    "RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=1;SKIP=BACKWARD");
    lunar.allDay = true;
    Appointment trip = appointment("trip", "Trip", at(2026, 3, 6), at(2026, 3, 10));
    trip.allDay = true;
    Appointment flight = appointment("flight", "Flight", at(2026, 3, 29, 1), at(2026, 3, 29, 4));
    flight.timeZone = "Europe/London";
    return {review,
            newYork,
            utc,
            birthday,
            counted,
            until,
            lunar,
            trip,
            flight,
            appointment("call", "Call", at(2026, 3, 3, 12), at(2026, 3, 3, 12)),
            appointment("old", "Old", at(2020, 1, 20, 8), at(2020, 1, 20, 9))};
}

class OccurrenceCacheTest : public ::testing::Test {
protected:
    OccurrenceCacheTest() {
        store.load();
        store.importAppointments(mixed());
    }

    ScopedZone berlin{"Europe/Berlin"};
    TempFolder folder;
    AppointmentStore store{folder / "schedule.db"};
};

TEST_F(OccurrenceCacheTest, GivesWhatExpandingTheStoreGives) {
    const std::vector<std::pair<LocalDateTime, LocalDateTime>> ranges = {
        {at(2026, 3, 2), at(2026, 3, 9)},          // a week with every kind in it
        {at(2026, 3, 23), at(2026, 3, 30)},        // Europe changes its clocks
        {at(2026, 3, 9, 14), at(2026, 3, 9, 15)},  // an hour
        {at(2026, 2, 23), at(2026, 4, 6)},         // the month calendars' run of weeks
        {at(2026, 3, 10, 8), at(2026, 3, 12, 20)}, // within the run of weeks before
        {at(2020, 1, 1), at(2020, 2, 15)},         // while the ended series ran
        {at(2020, 1, 31, 12), at(2020, 2, 2)},     // as the one ending by date ends
        {at(2026, 3, 3, 12), at(2026, 3, 3, 12)},  // empty
        {at(1999, 1, 1), at(1999, 12, 31)},        // before everything
    };
    OccurrenceCache cache(store);
    for (const auto& [from, to] : ranges) {
        const auto expected = occurrencesBetween(store.appointments(), from, to);
        EXPECT_EQ(cache.between(from, to), expected) << ::testing::PrintToString(from);
        EXPECT_EQ(cache.daysBetween(from, to),
                  daysWithOccurrencesBetween(store.appointments(), from, to))
            << ::testing::PrintToString(from);
    }
    // The week has occurrences of each kind, so the comparison says something.
    EXPECT_GE(cache.between(at(2026, 3, 2), at(2026, 3, 9)).size(), 10u);
}

TEST_F(OccurrenceCacheTest, ExpandsARangeOnceWhileTheStoreIsUnchanged) {
    OccurrenceCache cache(store);
    const LocalDateTime monday = at(2026, 3, 2);
    const LocalDateTime nextMonday = at(2026, 3, 9);
    const std::vector<Occurrence> first = cache.between(monday, nextMonday);
    const std::size_t expanded = cache.seriesExpanded();
    EXPECT_GT(expanded, 0u);
    EXPECT_EQ(cache.between(monday, nextMonday), first);
    // A day of a week kept is taken from it.
    EXPECT_EQ(cache.between(at(2026, 3, 4), at(2026, 3, 5)),
              occurrencesBetween(store.appointments(), at(2026, 3, 4), at(2026, 3, 5)));
    EXPECT_EQ(cache.seriesExpanded(), expanded);
    cache.daysBetween(at(2026, 2, 23), at(2026, 4, 6));
    const std::size_t withDays = cache.seriesExpanded();
    EXPECT_GT(withDays, expanded);
    cache.daysBetween(at(2026, 2, 23), at(2026, 4, 6));
    EXPECT_EQ(cache.between(monday, nextMonday), first);
    EXPECT_EQ(cache.seriesExpanded(), withDays);
}

TEST_F(OccurrenceCacheTest, ExpandsAgainAfterTheStoreChanged) {
    OccurrenceCache cache(store);
    const LocalDateTime monday = at(2026, 3, 2);
    const LocalDateTime nextMonday = at(2026, 3, 9);
    const std::size_t before = cache.between(monday, nextMonday).size();

    store.add(appointment("added", "Dentist", at(2026, 3, 4, 15), at(2026, 3, 4, 16)));
    const auto& after = cache.between(monday, nextMonday);
    EXPECT_EQ(after.size(), before + 1);
    EXPECT_EQ(after, occurrencesBetween(store.appointments(), monday, nextMonday));

    Appointment review = *store.find("review");
    review.rule.clear();
    review.deletedOccurrences.clear();
    review.movedOccurrences.clear();
    store.change(review);
    EXPECT_EQ(cache.between(monday, nextMonday),
              occurrencesBetween(store.appointments(), monday, nextMonday));
    store.remove("trip");
    EXPECT_EQ(cache.daysBetween(monday, nextMonday),
              daysWithOccurrencesBetween(store.appointments(), monday, nextMonday));
}

TEST_F(OccurrenceCacheTest, SeriesThatEndedBeforeARangeAreNotExpandedForIt) {
    OccurrenceCache cache(store);
    // In 2026 the two series of 2020 have ended; the course's occurrence moved into March
    // 2026 still shows, so its series is looked at for that week only.
    cache.between(at(2026, 5, 4), at(2026, 5, 11));
    const std::size_t may = cache.seriesExpanded();
    // Review, New York, the UTC run, the birthday and the new moons.
    EXPECT_EQ(may, 5u);
    const auto& march = cache.between(at(2026, 3, 2), at(2026, 3, 9));
    EXPECT_EQ(cache.seriesExpanded() - may, 6u);
    EXPECT_THAT(march, ::testing::Contains(::testing::Field(
                           &Occurrence::key, OccurrenceKey{"counted", at(2020, 1, 13, 18)})));
    // While they ran, they are expanded.
    const std::size_t before = cache.seriesExpanded();
    EXPECT_FALSE(cache.between(at(2020, 1, 6), at(2020, 1, 13)).empty());
    EXPECT_EQ(cache.seriesExpanded() - before, 3u); // the birthday and the two of 2020
}

} // namespace
} // namespace kelvaro
