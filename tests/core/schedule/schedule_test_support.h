// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kelvaro {

// Readable failures: GoogleTest finds these by argument-dependent lookup.
inline void PrintTo(const LocalDateTime& m, std::ostream* out) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", m.year, m.month, m.day,
                  m.hour, m.minute, m.second);
    *out << text;
}

inline void PrintTo(const AppointmentFields& f, std::ostream* out) {
    *out << "{\"" << f.subject << "\" at \"" << f.location << "\" label " << f.label << " ";
    PrintTo(f.start, out);
    *out << " to ";
    PrintTo(f.end, out);
    *out << (f.allDay ? " all day" : "") << " show " << static_cast<int>(f.showTimeAs)
         << " reminder " << f.reminder << "/" << f.reminderMinutes << " \"" << f.message << "\"}";
}

inline void PrintTo(const Appointment& a, std::ostream* out) {
    *out << "\n  " << a.uid << " ";
    PrintTo(static_cast<const AppointmentFields&>(a), out);
    *out << " rule \"" << a.rule << "\" deleted";
    for (const LocalDateTime& d : a.deletedOccurrences) {
        *out << " ";
        PrintTo(d, out);
    }
    for (const MovedOccurrence& m : a.movedOccurrences) {
        *out << " moved ";
        PrintTo(m.originalStart, out);
        *out << " to ";
        PrintTo(m.fields, out);
    }
}

} // namespace kelvaro

namespace kelvaro::testing {

// What the user sees of an appointment: the event text it was read from or sent as (which
// a server or another program may have written differently) is left out.
inline Appointment shown(Appointment appointment) {
    appointment.source.clear();
    return appointment;
}

// The appointments as shown, in the order of their UIDs.
inline std::vector<Appointment> sortedByUid(std::vector<Appointment> list) {
    for (Appointment& appointment : list)
        appointment = shown(std::move(appointment));
    std::sort(list.begin(), list.end(),
              [](const Appointment& a, const Appointment& b) { return a.uid < b.uid; });
    return list;
}

inline LocalDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return LocalDateTime{y, mo, d, h, mi, 0};
}

// Sets the process's zone for one test and puts the old one back.
class ScopedZone final {
public:
    explicit ScopedZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    std::optional<std::string> old_;
};

inline Appointment appointment(std::string uid, std::string subject, LocalDateTime start,
                               LocalDateTime end, std::string rule = {}) {
    Appointment a;
    a.uid = std::move(uid);
    a.subject = std::move(subject);
    a.start = start;
    a.end = end;
    a.rule = std::move(rule);
    return a;
}

// A weekly series of six Mondays from 4 March 2024 with a reminder, the second Monday
// deleted and the third moved to Tuesday 11:00: every part a calendar server must keep.
inline Appointment standupSeries() {
    // The rule's parts in libical's order, as a server's copy comes back.
    Appointment series = appointment("series", "Standup", at(2024, 3, 4, 9), at(2024, 3, 4, 9, 15),
                                     "FREQ=WEEKLY;COUNT=6;BYDAY=MO");
    series.reminder = true;
    series.reminderMinutes = 10;
    series.deletedOccurrences = {at(2024, 3, 11, 9)};
    MovedOccurrence moved{at(2024, 3, 18, 9), series};
    moved.fields.start = at(2024, 3, 19, 11);
    moved.fields.end = at(2024, 3, 19, 11, 30);
    series.movedOccurrences = {moved};
    return series;
}

} // namespace kelvaro::testing
