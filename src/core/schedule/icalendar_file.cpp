// SPDX-License-Identifier: GPL-3.0-or-later
// iCalendar files: the import into the store and the export of it, and the code page of
// a file that is not in UTF-8.
#include "core/base/error.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/icalendar.h"
#include "core/schedule/icalendar_internal.h"
#include "core/text/code_page.h"
#include "core/text/file_io.h"

namespace kelvaro {

namespace icalendar {

std::string_view inUtf8(std::string_view text, std::string& decoded,
                        std::vector<std::string>& notes) {
    // iCalendar is UTF-8, but older programs wrote their own code page. Bytes kept as they
    // came would be shown as garbage and go out again as text no receiver can read; the
    // code page such files were mostly written in reads every byte.
    if (isWellFormedUtf8(text))
        return text;
    // Every byte decodes: the five it leaves undefined become their control codes.
    decoded = CodePage("windows-1252").decode(text);
    notes.push_back("The file is not UTF-8, as iCalendar must be; its text was read "
                    "as Windows-1252 (Western European)");
    return decoded;
}

} // namespace icalendar

using namespace icalendar;

std::string importSummary(const ImportReport& report) {
    std::string text = std::to_string(report.counts.added) + " imported";
    if (!report.refused.empty()) {
        text += ", " + std::to_string(report.refused.size()) + " refused: ";
        for (std::size_t i = 0; i < report.refused.size(); ++i)
            text += (i == 0 ? "" : "; ") + report.refused[i];
    }
    text += ".";
    if (report.counts.skipped > 0)
        text +=
            " " + std::to_string(report.counts.skipped) + " already here were left as they are.";
    for (const std::string& note : report.notes)
        text += " " + note + ".";
    return text;
}

ImportReport importICalendarFile(AppointmentStore& store, const std::filesystem::path& file) {
    // Refused before anything is read: a store that failed to load is never written.
    if (!store.writable())
        throw Error("The appointments cannot be changed in this run: " + store.failure());
    const std::string bytes = readFileBytes(file);
    ParsedCalendar parsed;
    try {
        parsed = readICalendar(bytes);
    } catch (const Error& e) {
        throw Error("Cannot import file \"" + file.string() + "\". " + e.what() + ".");
    }
    ImportReport report;
    report.refused = std::move(parsed.refused);
    report.notes = std::move(parsed.notes);
    std::vector<Appointment> storable;
    for (Appointment& appointment : parsed.appointments) {
        if (appointment.uid.empty()) {
            appointment.uid = newAppointmentUid();
            CalendarText source = parseText(appointment.source);
            if (source.calendars.size() == 1) {
                for (icalcomponent* event :
                     componentsOf(source.calendars.front(), ICAL_VEVENT_COMPONENT))
                    icalcomponent_set_uid(event, appointment.uid.c_str());
                appointment.source = textOfComponent(source.calendars.front());
            }
        }
        storable.push_back(std::move(appointment));
    }
    report.counts = store.importAppointments(std::move(storable));
    return report;
}

void exportICalendarFile(const AppointmentStore& store, const std::filesystem::path& file,
                         const LocalDateTime& now) {
    writeFileAtomic(file, formatICalendar(store.appointments(), now));
}

} // namespace kelvaro
