// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/appointment_check.h"

#include "core/base/error.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/recurrence.h"
#include "core/schedule/schedule_time.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <random>

namespace kelvaro {

namespace {

// The checks run in order, so the first broken rule is the one reported. An all-day pair must be
// midnights with the end strictly later: 1 March 00:00 to 2 March 00:00 passes, 1 March to 1 March
// fails, yet a timed appointment may end when it starts.
void checkFields(const AppointmentFields& fields, const std::string& what) {
    using scheduleTime::isValid;
    if (!isValid(fields.start) || !isValid(fields.end))
        throw Error(what + " has a date or time that does not exist");
    if (fields.end < fields.start)
        throw Error(what + " ends before it starts");
    if (fields.allDay) {
        const auto midnight = [](const LocalDateTime& moment) {
            return moment.hour == 0 && moment.minute == 0;
        };
        if (!midnight(fields.start) || !midnight(fields.end) || !(fields.start < fields.end))
            throw Error(what + " lasts all day but is not given as whole days");
    }
    if (fields.label < 0)
        throw Error(what + " has a negative label");
    // A year is more warning than anyone asks for; more would overflow the arithmetic.
    if (fields.reminderMinutes < 0 || fields.reminderMinutes > maxReminderMinutes)
        throw Error(what + " has a reminder time outside 0 to " +
                    std::to_string(maxReminderMinutes) + " minutes");
}

} // namespace

namespace detail {

// Takes the appointment by value and returns the tidied copy. Every time is cut to the minute, the
// originals of exceptions included, so times that differ only in seconds compare equal under ==.
Appointment normalised(Appointment appointment) {
    const auto clearSeconds = [](AppointmentFields& fields) {
        fields.start.second = 0;
        fields.end.second = 0;
    };
    clearSeconds(appointment);
    for (LocalDateTime& original : appointment.deletedOccurrences)
        original.second = 0;
    for (MovedOccurrence& moved : appointment.movedOccurrences) {
        moved.originalStart.second = 0;
        clearSeconds(moved.fields);
    }
    return appointment;
}

std::string describe(const Appointment& appointment) {
    return appointment.subject.empty() ? "The appointment"
                                       : "The appointment \"" + appointment.subject + "\"";
}

} // namespace detail

// A single appointment stops after the field, UID and no-exception checks. Only a series goes on
// to its length, its rule and its exceptions.
void checkAppointment(const Appointment& appointment) {
    const std::string what = detail::describe(appointment);
    checkFields(appointment, what);
    if (appointment.uid.empty())
        throw Error(what + " has no UID");
    if (!appointment.recurs()) {
        if (!appointment.deletedOccurrences.empty() || !appointment.movedOccurrences.empty())
            throw Error(what + " has exceptions but does not recur");
        return;
    }
    // Every occurrence that began up to one length before a view may still be running in
    // it, so a series of years-long occurrences makes each view walk and show that many;
    // nobody repeats something that lasts over a year.
    if (scheduleTime::wallMinutes(appointment.end) - scheduleTime::wallMinutes(appointment.start) >
        366 * 24 * 60)
        throw Error(what + " repeats, and each occurrence lasts over a year");
    // The rule is judged against the series' own start and all-day kind before any exception is
    // looked at.
    checkRule(appointment.rule, appointment.start, appointment.allDay);
    // Deleted and moved originals share one list, so the duplicate check also catches a start that
    // is both deleted and moved.
    std::vector<LocalDateTime> originals = appointment.deletedOccurrences;
    for (const MovedOccurrence& moved : appointment.movedOccurrences) {
        if (!scheduleTime::isValid(moved.originalStart))
            throw Error(what + " has an exception at a date that does not exist");
        // Each moved occurrence's own fields meet the same checks as the series' fields.
        checkFields(moved.fields, what);
        originals.push_back(moved.originalStart);
    }
    for (const LocalDateTime& original : appointment.deletedOccurrences)
        if (!scheduleTime::isValid(original))
            throw Error(what + " has an exception at a date that does not exist");
    // After sorting, equal originals sit side by side, where adjacent_find finds them.
    std::sort(originals.begin(), originals.end());
    if (std::adjacent_find(originals.begin(), originals.end()) != originals.end())
        throw Error(what + " has two exceptions for one occurrence");
}

// Draws 128 bits from std::random_device and prints them as 8-4-4-4-12 hex digits followed by
// "@kelvaro". That is 44 characters, well within the 64-byte buffer.
std::string newAppointmentUid() {
    std::random_device source;
    std::array<std::uint32_t, 4> bits{};
    for (std::uint32_t& word : bits)
        word = source();
    // The version and variant bits of a random UUID (RFC 4122), so other programs see one.
    bits[1] = (bits[1] & 0xFFFF0FFFu) | 0x00004000u;
    // The top two bits of the fourth group become 10, so that group starts with 8, 9, a or b. The
    // line before makes the third group start with 4.
    bits[2] = (bits[2] & 0x3FFFFFFFu) | 0x80000000u;
    char text[64];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%04x%08x@kelvaro", bits[0], bits[1] >> 16,
                  bits[1] & 0xFFFFu, bits[2] >> 16, bits[2] & 0xFFFFu, bits[3]);
    return text;
}

} // namespace kelvaro
