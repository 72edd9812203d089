// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment_store.h"
#include "schedule_test_support.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace kelvaro::testing {

// Every field away from its default, a series with both kinds of exception, and an all-day
// appointment.
inline std::vector<Appointment> everyField() {
    // A weekly series on Mondays from 4 March 2024, ten occurrences, each 09:30 to 10:45.
    Appointment series = appointment("series@example.com", "Team review", at(2024, 3, 4, 9, 30),
                                     at(2024, 3, 4, 10, 45), "FREQ=WEEKLY;BYDAY=MO;COUNT=10");
    // The quotes check that text fields are stored and read back exactly as written.
    series.location = "Room 4350, \"north\" wing";
    series.label = 7;
    series.showTimeAs = ShowTimeAs::Tentative;
    series.reminder = true;
    series.reminderMinutes = 25;
    // CR LF and LF line ends, non-ASCII text, quotes and SQL-like text must all come back byte for
    // byte.
    series.message = "Agenda:\r\n1. numbers\n2. 数字; 'quotes' -- and ; DROP TABLE appointment;";
    series.deletedOccurrences = {at(2024, 3, 11, 9, 30)};
    // The moved occurrence starts as a copy of the series' fields and overrides some of them. Its
    // original start, 18 March, is the third Monday.
    MovedOccurrence moved{at(2024, 3, 18, 9, 30), series};
    moved.fields.start = at(2024, 3, 19, 14);
    moved.fields.end = at(2024, 3, 19, 15);
    moved.fields.subject = "Team review (moved)";
    moved.fields.showTimeAs = ShowTimeAs::OutOfOffice;
    moved.fields.reminder = false;
    series.movedOccurrences = {moved};
    series.timeZone = "America/New_York";
    series.source = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:series@example.com\r\n"
                    "ATTENDEE:mailto:a@example.com\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

    // An all-day appointment covering two weeks, from 1 to 15 July.
    Appointment holiday = appointment("holiday", "Holiday", at(2024, 7, 1), at(2024, 7, 15));
    holiday.allDay = true;
    holiday.showTimeAs = ShowTimeAs::Free;
    return {series, holiday};
}

// The names of the files in the folder, sorted.
inline std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename());
    // Sorted because directory_iterator gives no fixed order.
    std::sort(files.begin(), files.end());
    return files;
}

class AppointmentStoreTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return folder_ / "sched.db"; }

    // A store of the two appointments of everyField, closed again.
    void writeStore() {
        // The store is closed when this function returns, so whatever a test reads next comes from
        // the file.
        AppointmentStore store(file());
        store.load();
        for (const Appointment& a : everyField())
            store.add(a);
    }

    TempFolder folder_;
};

} // namespace kelvaro::testing
