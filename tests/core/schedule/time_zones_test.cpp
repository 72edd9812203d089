// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/occurrences.h"
#include "core/schedule/schedule_time.h"
#include "core/schedule/time_zones.h"
#include "schedule_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::appointment;
using testing::at;
using testing::ScopedZone;

std::vector<LocalDateTime> startsOf(const std::vector<Occurrence>& occurrences) {
    std::vector<LocalDateTime> starts;
    for (const Occurrence& occurrence : occurrences)
        starts.push_back(occurrence.fields.start);
    return starts;
}

struct ZoneCase {
    const char* name;
    const char* seriesZone; // "" floating
    const char* userZone;
    LocalDateTime start; // on the series' clock
    const char* rule;
    LocalDateTime from; // on the user's clock
    LocalDateTime to;
    std::vector<LocalDateTime> expected; // on the user's clock
};

void PrintTo(const ZoneCase& c, std::ostream* out) {
    *out << c.name;
}

class SeriesInAnotherZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(SeriesInAnotherZone, IsExpandedOnItsOwnClockAndShownOnTheUsers) {
    const ZoneCase& c = GetParam();
    ScopedZone user(c.userZone);
    Appointment series =
        appointment("s", "Series", c.start, scheduleTime::addMinutes(c.start, 60), c.rule);
    series.timeZone = c.seriesZone;
    const auto occurrences = occurrencesBetween({series}, c.from, c.to);
    EXPECT_EQ(startsOf(occurrences), c.expected);
    for (const Occurrence& occurrence : occurrences)
        EXPECT_EQ(scheduleTime::wallMinutes(occurrence.fields.end) -
                      scheduleTime::wallMinutes(occurrence.fields.start),
                  60);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeriesInAnotherZone,
    ::testing::Values(
        // Monday 23:00 UTC is Tuesday 07:00 in Shanghai, four times, never a Monday.
        ZoneCase{"UtcMondayNightSeenFromShanghai",
                 "UTC",
                 "Asia/Shanghai",
                 at(2026, 1, 5, 23),
                 "FREQ=WEEKLY;BYDAY=MO;COUNT=4",
                 at(2026, 1, 1),
                 at(2026, 3, 1),
                 {at(2026, 1, 6, 7), at(2026, 1, 13, 7), at(2026, 1, 20, 7), at(2026, 1, 27, 7)}},
        // America moves its clocks on 8 March 2026, Europe on 29 March: for three weeks New
        // York's 09:00 is Berlin's 14:00.
        ZoneCase{"NewYorkMorningsSeenFromBerlinInSpring",
                 "America/New_York",
                 "Europe/Berlin",
                 at(2026, 3, 2, 9),
                 "FREQ=WEEKLY;BYDAY=MO",
                 at(2026, 3, 1),
                 at(2026, 4, 1),
                 {at(2026, 3, 2, 15), at(2026, 3, 9, 14), at(2026, 3, 16, 14), at(2026, 3, 23, 14),
                  at(2026, 3, 30, 15)}},
        // In autumn Europe goes first (25 October), America a week later (1 November).
        ZoneCase{"BerlinMorningsSeenFromNewYorkInAutumn",
                 "Europe/Berlin",
                 "America/New_York",
                 at(2026, 10, 19, 10),
                 "FREQ=WEEKLY;BYDAY=MO",
                 at(2026, 10, 18),
                 at(2026, 11, 8),
                 {at(2026, 10, 19, 4), at(2026, 10, 26, 5), at(2026, 11, 2, 4)}},
        // Auckland's first of the month at 08:00 is still the last day of the month before in
        // Los Angeles.
        ZoneCase{"AucklandFirstOfTheMonthSeenFromLosAngeles",
                 "Pacific/Auckland",
                 "America/Los_Angeles",
                 at(2026, 1, 1, 8),
                 "FREQ=MONTHLY;BYMONTHDAY=1;COUNT=3",
                 at(2025, 12, 1),
                 at(2026, 4, 1),
                 {at(2025, 12, 31, 11), at(2026, 1, 31, 11), at(2026, 2, 28, 11)}},
        // Floating times are the same wall time wherever the user is.
        ZoneCase{"FloatingStaysOnTheWallClock",
                 "",
                 "Asia/Shanghai",
                 at(2026, 1, 5, 23),
                 "FREQ=WEEKLY;BYDAY=MO;COUNT=2",
                 at(2026, 1, 1),
                 at(2026, 2, 1),
                 {at(2026, 1, 5, 23), at(2026, 1, 12, 23)}},
        // Only what falls in the user's range: the UTC Monday of 12 January is Shanghai's
        // Tuesday the 13th.
        ZoneCase{"TheRangeIsTheUsers",
                 "UTC",
                 "Asia/Shanghai",
                 at(2026, 1, 5, 23),
                 "FREQ=WEEKLY;BYDAY=MO",
                 at(2026, 1, 13),
                 at(2026, 1, 14),
                 {at(2026, 1, 13, 7)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeriesInAnotherZone, ItsExceptionsAreFoundOnItsOwnClock) {
    ScopedZone shanghai("Asia/Shanghai");
    Appointment series = appointment("s", "Standup", at(2026, 1, 5, 23), at(2026, 1, 5, 23, 30),
                                     "FREQ=WEEKLY;BYDAY=MO;COUNT=4");
    series.timeZone = "UTC";
    series.deletedOccurrences = {at(2026, 1, 12, 23)};
    MovedOccurrence moved{at(2026, 1, 19, 23), series};
    moved.fields.start = at(2026, 1, 20, 1);
    moved.fields.end = at(2026, 1, 20, 2);
    series.movedOccurrences = {moved};
    const auto occurrences = occurrencesBetween({series}, at(2026, 1, 1), at(2026, 2, 1));
    EXPECT_EQ(startsOf(occurrences),
              (std::vector{at(2026, 1, 6, 7), at(2026, 1, 20, 9), at(2026, 1, 27, 7)}));
    ASSERT_EQ(occurrences.size(), 3u);
    // The key stays on the series' clock: it is how the exception is found again.
    EXPECT_EQ(occurrences[1].key.originalStart, at(2026, 1, 19, 23));
    EXPECT_TRUE(occurrences[1].moved);
    EXPECT_EQ(occurrenceAt(series, at(2026, 1, 26, 23))->fields.start, at(2026, 1, 27, 7));
}

TEST(SeriesInAnotherZone, AnAllDayAppointmentKeepsItsDate) {
    ScopedZone losAngeles("America/Los_Angeles");
    Appointment day = appointment("d", "Holiday", at(2026, 5, 1), at(2026, 5, 2));
    day.allDay = true;
    day.timeZone = "Pacific/Auckland";
    EXPECT_EQ(startsOf(occurrencesBetween({day}, at(2026, 4, 1), at(2026, 6, 1))),
              std::vector{at(2026, 5, 1)});
}

TEST(TimeZones, ATimeTheClocksSkipIsReadWithTheOffsetBeforeTheChange) {
    // 02:30 does not exist in Berlin on 29 March 2026; read at +01:00 it is 01:30 UTC.
    EXPECT_EQ(timeZones::toUtc(at(2026, 3, 29, 2, 30), "Europe/Berlin"), 1774747800);
    // And the hour that comes twice in October: the first one, 00:30 UTC.
    EXPECT_EQ(timeZones::toUtc(at(2026, 10, 25, 2, 30), "Europe/Berlin"), 1792888200);
}

TEST(TimeZones, AZoneTheCalendarDefinesIsUsedAndAnUnknownOneIsReadAsUtc) {
    ScopedZone utc("UTC");
    const std::string definition = "BEGIN:VTIMEZONE\r\nTZID:Office Time\r\n"
                                   "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                                   "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\n"
                                   "END:STANDARD\r\nEND:VTIMEZONE\r\n";
    EXPECT_TRUE(timeZones::isKnown("Office Time", definition));
    EXPECT_EQ(timeZones::toLocal(at(2026, 6, 1, 9), "Office Time", definition),
              at(2026, 6, 1, 3, 30));
    EXPECT_EQ(timeZones::fromLocal(at(2026, 6, 1, 3, 30), "Office Time", definition),
              at(2026, 6, 1, 9));
    EXPECT_FALSE(timeZones::isKnown("Mars/Olympus_Mons"));
    EXPECT_EQ(timeZones::toLocal(at(2026, 6, 1, 9), "Mars/Olympus_Mons"), at(2026, 6, 1, 9));
    EXPECT_TRUE(timeZones::isKnown(""));
    EXPECT_TRUE(timeZones::isKnown("UTC"));
    EXPECT_TRUE(timeZones::isKnown("Asia/Shanghai"));
}

TEST(TimeZones, TheSystemZoneIsTheOneTheProcessRunsIn) {
    {
        ScopedZone berlin("Europe/Berlin");
        EXPECT_EQ(timeZones::systemZoneName(), "Europe/Berlin");
        EXPECT_TRUE(timeZones::isUsersWallClock("Europe/Berlin"));
        EXPECT_FALSE(timeZones::isUsersWallClock("Europe/Paris"));
    }
    ScopedZone path(":/usr/share/zoneinfo/Asia/Tokyo");
    EXPECT_EQ(timeZones::systemZoneName(), "Asia/Tokyo");
}

} // namespace
} // namespace kelvaro
