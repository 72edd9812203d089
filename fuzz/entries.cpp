// SPDX-License-Identifier: GPL-3.0-or-later
#include "entries.h"

#include "core/base/error.h"
#include "core/caldav/dav_url.h"
#include "core/caldav/multistatus.h"
#include "core/calendar/anniversary_list.h"
#include "core/calendar/diary_book.h"
#include "core/jobs/job_list.h"
#include "core/jobs/job_number.h"
#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/jobs/jobs_document.h"
#include "core/jobs/load_job_tree.h"
#include "core/places/here_places.h"
#include "core/places/xml_tovin_places.h"
#include "core/review/sayings.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/icalendar.h"
#include "core/schedule/occurrences.h"
#include "core/schedule/schedule_time.h"
#include "core/shell/settings.h"
#include "core/text/code_page.h"
#include "core/text/commit_journal.h"
#include "core/text/file_io.h"
#include "core/text/line_file.h"
#include "core/text/load_guard.h"
#include "core/trivia/day_log.h"
#include "core/xml/xml_document.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace kelvaro::fuzz {

namespace fs = std::filesystem;

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The code pages a user may set; the first input byte picks one.
const std::array<const char*, 5> codePages = {"UTF-8", "GBK", "windows-1252", "GB18030", "Big5"};

// A folder of this process for the entries that go through files.
const fs::path& scratchFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "kelvaro-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(scratchFolder(), ignored);
        });
        return fs::path(pattern);
    }();
    return folder;
}

void writeFile(const fs::path& path, std::string_view bytes) {
    writeFileAtomic(path, bytes);
}

} // namespace

// Lines read through a code page are written back to the same lines.
int lineFile(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const CodePage codePage(codePages[data[0] % codePages.size()]);
    const std::string_view bytes = bytesOf(data + 1, size - 1);
    std::vector<std::string> lines;
    try {
        lines = decodeLines("fuzz.lst", bytes, codePage);
    } catch (const Error&) {
        return 0;
    }
    const std::string encoded = encodeLines(lines, codePage);
    require(decodeLines("fuzz.lst", encoded, codePage) == lines, "line file round trip");
    return 0;
}

// A diary page: what is shown is stored to bytes that show the same text again.
int diaryPage(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const CodePage codePage(codePages[data[0] % codePages.size()]);
    std::string text;
    try {
        text = diaryPageText("fuzz", bytesOf(data + 1, size - 1), codePage);
    } catch (const Error&) {
        return 0;
    }
    require(diaryPageText("fuzz", diaryPageBytes("fuzz", text, codePage), codePage) == text,
            "diary page round trip");
    return 0;
}

// A places document: every binding read, and an unchanged save that loads to the same bytes.
int placesDocument(const std::uint8_t* data, std::size_t size) {
    XmlDocument document;
    try {
        document.parse(bytesOf(data, size));
    } catch (const Error&) {
        return 0;
    }
    require(!document.isChanged(), "a parsed document is unchanged");
    const std::string saved = document.serialize();
    try {
        const XmlTovinPlaces root(document.documentElement());
        for (std::size_t i = 0; i < root.count() && i < 64; ++i) {
            const XmlPlace place = root.place(i);
            (void)place.name();
            (void)includedPlaceNames(place);
            for (int day = 1; day <= 7; ++day)
                (void)isPlaceOpen(place, LocalDateTime{2024, 1, day, 12, 30, 0});
        }
        if (root.count() > 0)
            (void)collectHerePlaces(root, root.place(0).name());
    } catch (const Error&) {
        // A value the binding cannot read is reported by the program, not a fault.
    }
    XmlDocument again;
    again.parse(saved);
    require(again.serialize() == saved, "places document save and reload");
    // What the reads added is written the way the file writes its elements, and reads back so.
    require(document.isChanged() || document.serialize() == saved, "an unread change");
    const std::string edited = document.serialize();
    XmlDocument editedAgain;
    editedAgain.parse(edited);
    require(editedAgain.serialize() == edited, "edited places document save and reload");
    return 0;
}

// A jobs file through the real start-up path: the tree without finished jobs, the commit of
// the finished ones into the day log, the ranked list; then a save that loads to the same
// bytes, and every record of the commit in the day log exactly once.
int jobsDocument(const std::uint8_t* data, std::size_t size) {
    const fs::path& folder = scratchFolder();
    const fs::path jobs = folder / "JOBS.xml";
    const fs::path done = folder / "done.lst";
    std::error_code ignored;
    fs::remove(LoadGuard::sideFileOf(jobs), ignored);
    writeFile(jobs, bytesOf(data, size));
    writeFile(done, "");

    JobsDocument document(jobs);
    JobTree tree;
    JobTreeEditor editor;
    JobCommitResult committed;
    try {
        committed =
            loadJobTree(document, tree, editor, {"Home"},
                        JobCommitTarget{done, LocalDateTime{2024, 3, 5, 9, 0, 0}, CodePage()});
    } catch (const Error&) {
        return 0; // not well-formed, another root, or a name the day log cannot hold
    }
    JobList list;
    list.rebuild(tree, JobListFilter{});
    for (std::size_t i = 0; i < list.size(); ++i)
        (void)rankValue(list[i].job.importance());

    // A root the commit emptied may change its layout once (an indented file with no child
    // left reads back as a compact one); from the first reload on, a save must be stable.
    XmlDocument reloaded;
    reloaded.parse(document.document().serialize());
    const std::string saved = reloaded.serialize();
    XmlDocument again;
    again.parse(saved);
    require(again.serialize() == saved, "jobs document save and reload");
    const std::vector<std::string> records = readLines(done, CodePage());
    require(records.size() == committed.logged, "one day record per committed job");
    return 0;
}

// The anniversary file: every line reads, and a written line reads back to the same record.
int anniversaries(const std::uint8_t* data, std::size_t size) {
    for (const std::string& line : splitLines(bytesOf(data, size))) {
        const AnuListData item = AnniversaryList::parseLine(line);
        const AnuListData again = AnniversaryList::parseLine(AnniversaryList::formatLine(item));
        require(AnniversaryList::formatLine(again) == AnniversaryList::formatLine(item),
                "anniversary line round trip");
    }
    return 0;
}

// Day records, the day close over a current file and an archive, and an unfinished commit's
// journal. Input: current file, NUL, archive, NUL, journal.
int dayLog(const std::uint8_t* data, std::size_t size) {
    std::string_view input = bytesOf(data, size);
    std::array<std::string_view, 3> parts;
    for (auto& part : parts) {
        const auto end = input.find('\0');
        part = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }
    for (const std::string& line : splitLines(parts[0])) {
        if (const auto record = parseDayRecord(line))
            require(parseDayRecord(formatDayRecord(record->marker, record->moment, record->text)) ==
                        record,
                    "day record round trip");
        try {
            (void)recordDate(line);
        } catch (const Error&) {
        }
    }

    const fs::path& folder = scratchFolder();
    const fs::path current = folder / "done.lst";
    const fs::path archive = folder / "alldone.lst";
    writeFile(current, parts[0]);
    writeFile(archive, parts[1]);
    std::error_code ignored;
    fs::remove(commitJournalOf(current), ignored);
    if (!parts[2].empty())
        writeFile(commitJournalOf(current), parts[2]);
    const CodePage codePage;
    const LocalDateTime now{2024, 3, 5, 9, 0, 0};
    try {
        closeDay(current, archive, now, codePage);
    } catch (const Error&) {
        return 0;
    }
    // A closed day holds only today's records, and closing it again moves nothing.
    for (const std::string& line : readLines(current, codePage)) {
        const LocalDateTime moment = recordDate(line);
        require(moment.year == now.year && moment.month == now.month && moment.day == now.day,
                "only today stays after a day close");
    }
    const std::string archived = readFileBytes(archive);
    const CloseDayResult second = closeDay(current, archive, now, codePage);
    require(second.moved == 0 && readFileBytes(archive) == archived, "second close moves nothing");
    return 0;
}

// The settings texts: key and value pairs, one a line, "key=value".
int settingsTexts(const std::uint8_t* data, std::size_t size) {
    std::map<std::string, std::string, std::less<>> values;
    for (const std::string& line : splitLines(bytesOf(data, size))) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
        EssayFont font;
        textToFont(line, font);
        try {
            const Color color = textToColor(line);
            require(textToColor(colorToText(color)) == color, "colour text round trip");
        } catch (const Error&) {
        }
        std::int64_t number = 0;
        (void)parseSettingInteger(line, number);
    }
    Settings settings;
    try {
        readSettings(
            [&values](std::string_view key) -> std::optional<std::string> {
                const auto found = values.find(key);
                if (found == values.end())
                    return std::nullopt;
                return found->second;
            },
            settings);
    } catch (const Error&) {
    }
    require(settings.font.pointSize <= maxEssayPointSize, "essay font size held");
    // What is written reads back to the same settings.
    std::map<std::string, std::string, std::less<>> written;
    for (const auto& [key, value] : settingsToWrite(settings))
        written[key] = value;
    Settings again;
    readSettings(
        [&written](std::string_view key) -> std::optional<std::string> {
            const auto found = written.find(key);
            if (found == written.end())
                return std::nullopt;
            return found->second;
        },
        again);
    require(again.font == settings.font && again.separatorColor == settings.separatorColor &&
                again.codePage == settings.codePage,
            "settings write and read back");
    return 0;
}

// The sayings file and its index: any index is read or reported, no saying holds an empty
// line, and a built index lists exactly the empty lines. Input: the sayings file, then NUL
// and an index that is newer than the file (no NUL: no index).
int sayings(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = bytesOf(data, size);
    const auto nul = input.find('\0');
    const fs::path& folder = scratchFolder();
    const fs::path file = folder / "ypj";
    const fs::path index = folder / "ypj.idx";
    std::error_code ignored;
    fs::remove(index, ignored);
    writeFile(file, input.substr(0, nul));
    if (nul != std::string_view::npos) {
        writeFile(index, input.substr(nul + 1));
        fs::last_write_time(index, fs::last_write_time(file) + std::chrono::seconds(1));
    }
    const CodePage codePage;
    for (const unsigned day : {0u, 1u, 59u, 366u}) {
        try {
            for (const std::string& line : pickSaying(file, day, codePage))
                require(!line.empty(), "a saying holds no empty line");
        } catch (const Error&) {
        }
    }

    fs::remove(index, ignored);
    std::vector<std::string> lines;
    try {
        lines = readLines(file, codePage);
    } catch (const Error&) {
        return 0;
    }
    buildSayingIndex(file, codePage);
    const std::vector<std::string> entries = readLines(index, codePage);
    std::size_t empty = 0;
    for (const std::string& line : lines)
        empty += line.empty() ? 1 : 0;
    require(entries.size() == empty, "the index lists every empty line");
    for (const std::string& entry : entries)
        require(lines.at(std::stoul(entry)).empty(), "an index entry is an empty line");
    return 0;
}

std::vector<Appointment> withoutSources(std::vector<Appointment> appointments) {
    for (Appointment& appointment : appointments)
        appointment.source.clear();
    return appointments;
}

// An iCalendar file as the import reads it, event by event: every appointment it reads is one
// the store would take, is written out (patched into its source) and read back unchanged,
// alone as a sync sends it and all together as an export writes them, and its occurrences
// of a year expand.
int icalendar(const std::uint8_t* data, std::size_t size) {
    ParsedCalendar parsed;
    try {
        parsed = readICalendar(bytesOf(data, size));
    } catch (const Error&) {
        return 0;
    }
    std::vector<Appointment> storable;
    for (Appointment& appointment : parsed.appointments) {
        if (appointment.uid.empty())
            appointment.uid = "fuzz";
        checkAppointment(appointment);
        storable.push_back(appointment);
    }
    const LocalDateTime now{2024, 3, 5, 9, 0, 0};
    const std::string text = formatICalendar(storable, now);
    require(withoutSources(parseICalendar(text)) == withoutSources(storable),
            "iCalendar export and import");
    for (Appointment appointment : storable) {
        // An edit patched into what the calendar wrote reads back as the edit.
        appointment.subject = "Edited (" + appointment.subject + ")";
        appointment.start =
            scheduleTime::addMinutes(appointment.start, appointment.allDay ? 1440 : 30);
        appointment.end = scheduleTime::addMinutes(appointment.end, appointment.allDay ? 1440 : 30);
        try {
            checkAppointment(appointment);
        } catch (const Error&) {
            continue;
        }
        const auto again = parseICalendar(formatICalendar({appointment}, now));
        require(again.size() == 1 && withoutSources(again) == withoutSources({appointment}),
                "an edited appointment patched into its source");
    }
    if (!storable.empty())
        (void)occurrencesBetween(storable, storable.front().start,
                                 LocalDateTime{storable.front().start.year + 1, 1, 1, 0, 0, 0});
    return 0;
}

// Whatever a server answers, the parse ends or reports, and an href it names is either
// refused or resolved to a URL that reads back as itself, with one canonical spelling.
int multistatus(const std::uint8_t* data, std::size_t size) {
    // The same bytes as a refusal's body: what the tooltip would quote never throws.
    davErrorText(bytesOf(data, size));
    Multistatus parsed;
    try {
        parsed = parseMultistatus(bytesOf(data, size));
    } catch (const Error&) {
        return 0;
    }
    const DavUrl base = *DavUrl::parse("https://dav.example/home/cal/");
    for (const DavResponse& response : parsed.responses) {
        for (const std::string* href :
             {&response.href, &response.currentUserPrincipal, &response.calendarHomeSet}) {
            const auto resolved = base.resolve(*href);
            if (!resolved)
                continue;
            require(resolved->path.starts_with('/'), "a resolved path is absolute");
            const auto again = DavUrl::parse(resolved->text());
            require(again && *again == *resolved, "a resolved URL reads back as itself");
            const std::string canonical = canonicalPath(resolved->path);
            require(canonicalPath(canonical) == canonical, "the canonical spelling is stable");
        }
        require(response.status >= 0 && response.status <= 999, "a status has three digits");
    }
    return 0;
}

Entry entryNamed(std::string_view name) {
    static const std::map<std::string_view, Entry> entries = {
        {"line_file", lineFile},           {"places_document", placesDocument},
        {"anniversaries", anniversaries},  {"day_log", dayLog},
        {"settings_texts", settingsTexts}, {"sayings", sayings},
        {"jobs_document", jobsDocument},   {"diary_page", diaryPage},
        {"icalendar", icalendar},          {"multistatus", multistatus},
    };
    const auto found = entries.find(name);
    return found == entries.end() ? nullptr : found->second;
}

} // namespace kelvaro::fuzz
