// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment.h"
#include "schedule_test_support.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <vector>

namespace kelvaro::testing {

// The appointments as read, without the events they were read from.
inline std::vector<Appointment> withoutSources(std::vector<Appointment> appointments) {
    for (Appointment& a : appointments)
        a.source.clear();
    return appointments;
}

// An appointment on each clock an export names: two sharing a known zone, a series with
// its exceptions in another, one in a zone only its definition gives, UTC, and floating.
inline std::vector<Appointment> zoned() {
    Appointment berlin =
        appointment("berlin", "Berlin call", at(2024, 7, 1, 9), at(2024, 7, 1, 10));
    berlin.timeZone = "Europe/Berlin";
    Appointment berlinToo =
        appointment("berlin-too", "Berlin again", at(2024, 7, 2, 9), at(2024, 7, 2, 10));
    berlinToo.timeZone = "Europe/Berlin";
    Appointment weekly = appointment("weekly", "New York standup", at(2024, 3, 4, 9),
                                     at(2024, 3, 4, 9, 30), "FREQ=WEEKLY;UNTIL=20240415T090000");
    weekly.timeZone = "America/New_York";
    weekly.deletedOccurrences = {at(2024, 3, 18, 9)};
    MovedOccurrence moved{at(2024, 3, 25, 9), weekly};
    moved.fields.start = at(2024, 3, 25, 13);
    moved.fields.end = at(2024, 3, 25, 13, 30);
    weekly.movedOccurrences = {moved};
    Appointment island =
        appointment("island", "Island ferry", at(2024, 7, 3, 9), at(2024, 7, 3, 10));
    island.timeZone = "Island Time";
    island.zoneDefinition = "BEGIN:VTIMEZONE\r\nTZID:Island Time\r\nBEGIN:STANDARD\r\n"
                            "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0530\r\n"
                            "TZOFFSETTO:+0530\r\nTZNAME:IST\r\nEND:STANDARD\r\n"
                            "END:VTIMEZONE\r\n";
    Appointment utc = appointment("utc", "Launch", at(2024, 7, 4, 16), at(2024, 7, 4, 17));
    utc.timeZone = "UTC";
    Appointment floating = appointment("floating", "Lunch", at(2024, 7, 5, 12), at(2024, 7, 5, 13));
    return {berlin, berlinToo, weekly, island, utc, floating};
}

// Imports read on a clock of their own, so that no time comes out right by chance.
class ICalendarImport : public ::testing::Test {
protected:
    ScopedZone berlin_{"Europe/Berlin"};
    TempFolder folder_;
};

} // namespace kelvaro::testing
