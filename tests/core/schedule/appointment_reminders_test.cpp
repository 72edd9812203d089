// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/appointment_reminders.h"
#include "schedule_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::appointment;
using testing::at;
using testing::ScopedZone;

Appointment withReminder(Appointment a, int minutes) {
    a.reminder = true;
    a.reminderMinutes = minutes;
    return a;
}

// A dentist's appointment at 10:00 on 1 May, reminded 15 minutes before; a daily 08:00
// walk from 1 May, reminded half an hour before, its 2 May deleted and its 4 May moved to
// 09:00 with a reminder 5 minutes before; and a meeting without a reminder.
std::vector<Appointment> day() {
    Appointment walk = withReminder(
        appointment("walk", "Walk", at(2024, 5, 1, 8), at(2024, 5, 1, 9), "FREQ=DAILY"), 30);
    walk.deletedOccurrences = {at(2024, 5, 2, 8)};
    MovedOccurrence later{at(2024, 5, 4, 8), walk};
    later.fields.start = at(2024, 5, 4, 9);
    later.fields.end = at(2024, 5, 4, 10);
    later.fields.reminderMinutes = 5;
    walk.movedOccurrences = {later};
    return {
        withReminder(appointment("dentist", "Dentist", at(2024, 5, 1, 10), at(2024, 5, 1, 11)), 15),
        walk, appointment("meeting", "Meeting", at(2024, 5, 1, 9), at(2024, 5, 1, 10))};
}

TEST(NextReminder, IsTheFirstMomentAfterTheGivenOne) {
    const auto all = day();
    EXPECT_EQ(nextReminderMoment(all, at(2024, 5, 1, 7)), at(2024, 5, 1, 7, 30));
    // Handled up to 07:30: the dentist comes next, then the walk of the 3rd (the 2nd's is
    // deleted), then the moved one at its own time.
    EXPECT_EQ(nextReminderMoment(all, at(2024, 5, 1, 7, 30)), at(2024, 5, 1, 9, 45));
    EXPECT_EQ(nextReminderMoment(all, at(2024, 5, 1, 9, 45)), at(2024, 5, 3, 7, 30));
    EXPECT_EQ(nextReminderMoment(all, at(2024, 5, 3, 7, 30)), at(2024, 5, 4, 8, 55));
    EXPECT_EQ(nextReminderMoment(all, at(2024, 5, 4, 8, 55)), at(2024, 5, 5, 7, 30));
}

TEST(NextReminder, AnAcknowledgedOccurrenceDoesNotComeAgain) {
    const auto all = day();
    // The walk's reminder was shown and snoozed; its snooze is the caller's.
    const std::set<OccurrenceKey> shown{{"walk", at(2024, 5, 1, 8)}};
    EXPECT_EQ(nextReminderMoment(all, at(2024, 5, 1, 7), shown), at(2024, 5, 1, 9, 45));
    const std::set<OccurrenceKey> both{{"walk", at(2024, 5, 1, 8)},
                                       {"dentist", at(2024, 5, 1, 10)},
                                       {"walk", at(2024, 5, 3, 8)},
                                       {"walk", at(2024, 5, 4, 8)}};
    EXPECT_EQ(nextReminderMoment(all, at(2024, 5, 1, 7), both), at(2024, 5, 5, 7, 30));
}

TEST(NextReminder, SecondsOfTheGivenMomentDoNotRepeatTheMinute) {
    const auto all = day();
    EXPECT_EQ(nextReminderMoment(all, LocalDateTime{2024, 5, 1, 7, 30, 20}), at(2024, 5, 1, 9, 45));
}

TEST(NextReminder, NothingWhenNoReminderIsLeft) {
    std::vector<Appointment> all{withReminder(
        appointment("course", "Course", at(2024, 5, 1, 8), at(2024, 5, 1, 9), "FREQ=DAILY;COUNT=2"),
        10)};
    EXPECT_EQ(nextReminderMoment(all, at(2024, 5, 2, 7, 50)), std::nullopt);
    EXPECT_EQ(nextReminderMoment(all, at(2024, 5, 1, 7, 50)), at(2024, 5, 2, 7, 50));
    all[0].reminder = false;
    EXPECT_EQ(nextReminderMoment(all, at(2024, 4, 1)), std::nullopt);
}

TEST(DueReminders, ThoseMissedWhileOffComeTogetherInOrder) {
    const auto all = day();
    // Off from 30 April 23:00 until 4 May 08:55, the moment the moved walk's reminder falls due.
    const auto due = dueReminders(all, at(2024, 4, 30, 23), at(2024, 5, 4, 8, 55));
    std::vector<std::pair<LocalDateTime, OccurrenceKey>> got;
    for (const DueReminder& reminder : due)
        got.emplace_back(reminder.moment, reminder.occurrence.key);
    EXPECT_EQ(got, (std::vector<std::pair<LocalDateTime, OccurrenceKey>>{
                       {at(2024, 5, 1, 7, 30), {"walk", at(2024, 5, 1, 8)}},
                       {at(2024, 5, 1, 9, 45), {"dentist", at(2024, 5, 1, 10)}},
                       {at(2024, 5, 3, 7, 30), {"walk", at(2024, 5, 3, 8)}},
                       {at(2024, 5, 4, 8, 55), {"walk", at(2024, 5, 4, 8)}},
                   }));
    EXPECT_EQ(due[3].occurrence.fields.start, at(2024, 5, 4, 9));
    EXPECT_TRUE(due[3].occurrence.moved);
}

TEST(DueReminders, TheRangeExcludesItsStartAndIncludesItsEnd) {
    const auto all = day();
    EXPECT_TRUE(dueReminders(all, at(2024, 5, 1, 7, 30), at(2024, 5, 1, 9, 44)).empty());
    EXPECT_EQ(dueReminders(all, at(2024, 5, 1, 7, 30), at(2024, 5, 1, 9, 45)).size(), 1u);
    const std::set<OccurrenceKey> shown{{"dentist", at(2024, 5, 1, 10)}};
    EXPECT_TRUE(dueReminders(all, at(2024, 5, 1, 7, 30), at(2024, 5, 1, 9, 45), shown).empty());
}

// A snooze kept over a restart brings back the occurrence as the appointment has it by then:
// moved, it keeps its new time; deleted, or its appointment deleted, it is gone.
TEST(SnoozedReminders, ComeBackAsTheirOccurrenceIsNow) {
    auto all = day();
    all[0].subject = "Dentist, room 2"; // edited after the snooze
    const LocalDateTime until = at(2024, 5, 4, 9, 5);
    const auto back = snoozedReminders(all, {{{"dentist", at(2024, 5, 1, 10)}, until},
                                             {{"walk", at(2024, 5, 2, 8)}, until},
                                             {{"walk", at(2024, 5, 4, 8)}, until},
                                             {{"gone", at(2024, 5, 1, 10)}, until},
                                             {{"walk", at(2024, 5, 3, 8)}, until}});
    std::vector<std::pair<OccurrenceKey, std::string>> got;
    for (const DueReminder& reminder : back) {
        EXPECT_EQ(reminder.moment, until);
        got.emplace_back(reminder.occurrence.key, reminder.occurrence.fields.subject);
    }
    EXPECT_EQ(got, (std::vector<std::pair<OccurrenceKey, std::string>>{
                       {{"dentist", at(2024, 5, 1, 10)}, "Dentist, room 2"},
                       {{"walk", at(2024, 5, 4, 8)}, "Walk"},
                       {{"walk", at(2024, 5, 3, 8)}, "Walk"},
                   }));
    EXPECT_EQ(back[1].occurrence.fields.start, at(2024, 5, 4, 9));
}

std::vector<std::pair<LocalDateTime, LocalDateTime>>
momentsAndStarts(const std::vector<DueReminder>& due) {
    std::vector<std::pair<LocalDateTime, LocalDateTime>> got;
    for (const DueReminder& reminder : due)
        got.emplace_back(reminder.moment, reminder.occurrence.fields.start);
    return got;
}

// A reminder falls due before the occurrence as the user's clock shows it, not as the
// appointment's own zone writes it.
TEST(ZonedReminders, AUtcSeriesSeenFromShanghaiRemindsAQuarterBeforeItsLocalStart) {
    ScopedZone shanghai("Asia/Shanghai"); // eight hours ahead of UTC, no daylight saving
    Appointment call = withReminder(
        appointment("call", "Call", at(2026, 3, 1, 23), at(2026, 3, 1, 23, 30), "FREQ=DAILY"), 15);
    call.timeZone = "UTC";
    Appointment single =
        withReminder(appointment("once", "Once", at(2026, 3, 5, 2), at(2026, 3, 5, 3)), 15);
    single.timeZone = "UTC";
    const std::vector<Appointment> all{call, single};

    EXPECT_EQ(nextReminderMoment(all, at(2026, 3, 2)), at(2026, 3, 2, 6, 45));
    EXPECT_EQ(nextReminderMoment(all, at(2026, 3, 4, 6, 45)), at(2026, 3, 5, 6, 45));
    const auto due = dueReminders(all, at(2026, 3, 2, 6), at(2026, 3, 3, 7));
    EXPECT_EQ(momentsAndStarts(due), (std::vector<std::pair<LocalDateTime, LocalDateTime>>{
                                         {at(2026, 3, 2, 6, 45), at(2026, 3, 2, 7)},
                                         {at(2026, 3, 3, 6, 45), at(2026, 3, 3, 7)}}));
    // The occurrence is still named by the start its own clock gave it.
    ASSERT_FALSE(due.empty());
    EXPECT_EQ(due[0].occurrence.key, (OccurrenceKey{"call", at(2026, 3, 1, 23)}));
    // The single appointment at 02:00 UTC is 10:00 in Shanghai.
    EXPECT_EQ(momentsAndStarts(dueReminders(all, at(2026, 3, 5, 9), at(2026, 3, 5, 10))),
              (std::vector<std::pair<LocalDateTime, LocalDateTime>>{
                  {at(2026, 3, 5, 9, 45), at(2026, 3, 5, 10)}}));
}

// America moves its clocks on 8 March 2026, Europe on 29 March: for three weeks a New York
// 09:00 is 14:00 in Berlin instead of 15:00.
TEST(ZonedReminders, ANewYorkSeriesSeenFromBerlinFollowsTheWeeksOnlyAmericaChanged) {
    ScopedZone berlin("Europe/Berlin");
    Appointment weekly = withReminder(appointment("weekly", "Weekly", at(2026, 3, 2, 9),
                                                  at(2026, 3, 2, 10), "FREQ=WEEKLY;BYDAY=MO"),
                                      15);
    weekly.timeZone = "America/New_York";
    // The fourth Monday moved to 11:00 New York time, reminded 5 minutes before.
    MovedOccurrence later{at(2026, 3, 23, 9), weekly};
    later.fields.start = at(2026, 3, 23, 11);
    later.fields.end = at(2026, 3, 23, 12);
    later.fields.reminderMinutes = 5;
    weekly.movedOccurrences = {later};
    const std::vector<Appointment> all{weekly};

    EXPECT_EQ(momentsAndStarts(dueReminders(all, at(2026, 3, 1), at(2026, 4, 1))),
              (std::vector<std::pair<LocalDateTime, LocalDateTime>>{
                  {at(2026, 3, 2, 14, 45), at(2026, 3, 2, 15)},
                  {at(2026, 3, 9, 13, 45), at(2026, 3, 9, 14)},
                  {at(2026, 3, 16, 13, 45), at(2026, 3, 16, 14)},
                  {at(2026, 3, 23, 15, 55), at(2026, 3, 23, 16)},
                  {at(2026, 3, 30, 14, 45), at(2026, 3, 30, 15)}}));
    std::vector<LocalDateTime> chain;
    for (std::optional<LocalDateTime> moment = at(2026, 3, 1);
         (moment = nextReminderMoment(all, *moment)) && *moment < at(2026, 4, 1);)
        chain.push_back(*moment);
    EXPECT_EQ(chain,
              (std::vector{at(2026, 3, 2, 14, 45), at(2026, 3, 9, 13, 45), at(2026, 3, 16, 13, 45),
                           at(2026, 3, 23, 15, 55), at(2026, 3, 30, 14, 45)}));
}

// Kept by an older version that took such rules: it must not hold the program up, so
// that it can still be deleted.
TEST(DueReminders, ASeriesEverySecondFromAnOlderVersionRemindsOnce) {
    const std::vector<Appointment> all{withReminder(
        appointment("tick", "Tick", at(2026, 1, 5, 9), at(2026, 1, 5, 9, 1), "FREQ=SECONDLY"), 5)};
    EXPECT_EQ(momentsAndStarts(dueReminders(all, at(2026, 1, 1), at(2026, 2, 1))),
              (std::vector<std::pair<LocalDateTime, LocalDateTime>>{
                  {at(2026, 1, 5, 8, 55), at(2026, 1, 5, 9)}}));
    EXPECT_EQ(nextReminderMoment(all, at(2026, 1, 5, 8, 55)), std::nullopt);
}

TEST(DueReminders, ASeriesEveryMinuteBringsAtMostAThousandAtOnce) {
    const std::vector<Appointment> all{withReminder(
        appointment("often", "Often", at(2026, 1, 5, 9), at(2026, 1, 5, 9, 1), "FREQ=MINUTELY"),
        0)};
    // Three days away: 4,320 minutes.
    const auto due = dueReminders(all, at(2026, 1, 5), at(2026, 1, 8, 9));
    ASSERT_EQ(due.size(), 1000u);
    EXPECT_EQ(due.front().moment, at(2026, 1, 5, 9));
    EXPECT_EQ(due.back().moment, at(2026, 1, 6, 1, 39)); // 999 minutes on
}

} // namespace
} // namespace kelvaro
