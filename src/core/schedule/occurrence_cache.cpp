// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/occurrence_cache.h"

#include "core/base/error.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/occurrences.h"
#include "core/schedule/recurrence.h"
#include "core/schedule/schedule_time.h"

#include <algorithm>

namespace kelvaro {

namespace {

// Wall times of any zone lie within a day and a few hours of the user's: a margin of two
// days on an appointment's own times spares converting them.
constexpr int zoneMarginDays = 2;

// The occurrences of a wider range that overlap [from, to), in their order.
std::vector<Occurrence> within(const std::vector<Occurrence>& wider, const LocalDateTime& from,
                               const LocalDateTime& to) {
    // An instant (start equal to end) counts when from ≤ start < to; anything longer counts when
    // it overlaps the half-open range. So 10:00–11:00 is not within 11:00–12:00. This matches
    // `overlaps` in occurrences.cpp, which selected the wider range.
    std::vector<Occurrence> found;
    for (const Occurrence& occurrence : wider) {
        const AppointmentFields& f = occurrence.fields;
        if (f.start == f.end ? !(f.start < from) && f.start < to : f.start < to && from < f.end)
            found.push_back(occurrence);
    }
    return found;
}

template <typename Kept>
auto findKept(Kept& kept, const LocalDateTime& from, const LocalDateTime& to) {
    // Only an exact match of both bounds counts; containment is handled separately by `between`.
    return std::find_if(kept.begin(), kept.end(),
                        [&](const auto& range) { return range.from == from && range.to == to; });
}

} // namespace

// Only a reference is held: the store must outlive the cache, and each query rereads it.
OccurrenceCache::OccurrenceCache(const AppointmentStore& store) : store_(store) {}

void OccurrenceCache::forgetIfChanged() {
    const std::vector<Appointment>& appointments = store_.appointments();
    // The data pointer and size are checked beside the generation, because spans are kept by
    // position and a moved or resized vector would misplace them.
    if (store_.generation() == generation_ && appointments.data() == data_ &&
        appointments.size() == size_)
        return;
    generation_ = store_.generation();
    data_ = appointments.data();
    size_ = appointments.size();
    // Every span is dropped to be worked out again lazily, one slot per appointment.
    spans_.assign(size_, std::nullopt);
    occurrences_.clear();
    days_.clear();
}

const OccurrenceCache::Span& OccurrenceCache::spanOf(std::size_t index) {
    std::optional<Span>& span = spans_[index];
    if (span)
        return *span;
    // The position is valid because forgetIfChanged sized `spans_` to the current store before any
    // query reaches here.
    const Appointment& appointment = store_.appointments()[index];
    LocalDateTime earliest = appointment.start;
    std::optional<LocalDateTime> latest = appointment.end;
    if (appointment.recurs()) {
        try {
            // A series is bounded by the start of its last rule occurrence; no value leaves the
            // series open-ended.
            latest = lastRuleStart(appointment.rule, appointment.start, appointment.allDay);
        } catch (const Error&) {
            // A rule that throws is treated as endless, so the range is expanded and throws there
            // as it would without the cache.
            latest.reset(); // expanded as it is, to fail as occurrencesBetween fails
        }
        // The last start is moved by the appointment's length in wall minutes to give the end of
        // the last occurrence.
        if (latest)
            latest =
                scheduleTime::addMinutes(*latest, scheduleTime::wallMinutes(appointment.end) -
                                                      scheduleTime::wallMinutes(appointment.start));
        // Moved occurrences can lie outside the rule's bounds, so they widen the span. An open end
        // stays open.
        for (const MovedOccurrence& moved : appointment.movedOccurrences) {
            earliest = std::min(earliest, moved.fields.start);
            if (latest)
                latest = std::max(*latest, moved.fields.end);
        }
    }
    // Two days are taken off each side for zone offsets. A 09:00–10:00 single appointment spans
    // from 09:00 two days before to 10:00 two days after.
    span =
        Span{scheduleTime::addDays(earliest, -zoneMarginDays),
             latest ? std::optional(scheduleTime::addDays(*latest, zoneMarginDays)) : std::nullopt};
    return *span;
}

bool OccurrenceCache::mayOverlap(std::size_t index, const LocalDateTime& from,
                                 const LocalDateTime& to) {
    const Span& span = spanOf(index);
    // An appointment is skipped when it starts at or after the range's end, or has ended before
    // the range begins.
    if (!(span.earliest < to) || (span.latest && *span.latest < from))
        return false;
    // Only series that pass the test are counted, so seriesExpanded measures the rule expansions
    // the spans did not spare.
    if (store_.appointments()[index].recurs())
        ++seriesExpanded_;
    return true;
}

std::vector<Occurrence> OccurrenceCache::expand(const LocalDateTime& from,
                                                const LocalDateTime& to) {
    std::vector<Occurrence> found;
    // An empty or inverted range yields nothing, as in occurrencesBetween.
    if (!(from < to))
        return found;
    const std::vector<Appointment>& appointments = store_.appointments();
    for (std::size_t i = 0; i < appointments.size(); ++i)
        if (mayOverlap(i, from, to))
            appendOccurrences(appointments[i], from, to, found);
    // Sorted as occurrencesBetween sorts, so the cached result is the same list.
    sortOccurrences(found);
    return found;
}

const std::vector<Occurrence>& OccurrenceCache::keep(const LocalDateTime& from,
                                                     const LocalDateTime& to,
                                                     std::vector<Occurrence> occurrences) {
    // At most rangesKept ranges stay, oldest first out. Pushing onto a deque keeps references to
    // older elements valid, so the week returned by one call survives the next call.
    occurrences_.push_back({from, to, std::move(occurrences)});
    if (occurrences_.size() > rangesKept)
        occurrences_.pop_front();
    return occurrences_.back().value;
}

const std::vector<Occurrence>& OccurrenceCache::between(const LocalDateTime& from,
                                                        const LocalDateTime& to) {
    forgetIfChanged();
    if (const auto kept = findKept(occurrences_, from, to); kept != occurrences_.end())
        return kept->value;
    // A range within one kept is what overlaps it there: an occurrence overlaps a range only
    // by its own times, and each was looked for over the wider range.
    const auto wider =
        std::find_if(occurrences_.begin(), occurrences_.end(),
                     [&](const auto& kept) { return !(from < kept.from) && !(kept.to < to); });
    // The first kept range that contains the request is filtered instead of expanding the store
    // again.
    if (wider != occurrences_.end() && from < to)
        return keep(from, to, within(wider->value, from, to));
    // A day is expanded with its week: the week view, or the next day, comes next.
    const LocalDateTime monday =
        scheduleTime::addDays(scheduleTime::dayOf(from), 1 - static_cast<int>(from.isoWeekday()));
    const LocalDateTime nextMonday = scheduleTime::addDays(monday, 7);
    // A range that ends within its week is served from the whole week. A range crossing the next
    // Monday, or equal to the week itself, is expanded directly, so the week is not kept twice.
    if (from < to && !(nextMonday < to) && !(from == monday && to == nextMonday)) {
        const std::vector<Occurrence>& week = keep(monday, nextMonday, expand(monday, nextMonday));
        return keep(from, to, within(week, from, to));
    }
    return keep(from, to, expand(from, to));
}

const std::vector<LocalDateTime>& OccurrenceCache::daysBetween(const LocalDateTime& from,
                                                               const LocalDateTime& to) {
    forgetIfChanged();
    const LocalDateTime first = scheduleTime::dayOf(from);
    // Keys are the day midnights, so any times falling on the same days share one kept entry.
    const LocalDateTime next = scheduleTime::dayOf(to);
    if (const auto kept = findKept(days_, first, next); kept != days_.end())
        return kept->value;
    // Only where the occurrences lie is wanted: their texts are not copied.
    std::vector<OccurrenceTimes> occurrences;
    const std::vector<Appointment>& appointments = store_.appointments();
    // When `to` falls on `from`'s day or earlier, no day is looked at and the entry is kept empty.
    if (first < next)
        for (std::size_t i = 0; i < appointments.size(); ++i)
            if (mayOverlap(i, first, next))
                appendOccurrenceTimes(appointments[i], first, next, occurrences);
    // Same eviction as for occurrences: past rangesKept, the oldest entry goes.
    days_.push_back({first, next, daysOf(occurrences, first, next)});
    if (days_.size() > rangesKept)
        days_.pop_front();
    return days_.back().value;
}

} // namespace kelvaro
