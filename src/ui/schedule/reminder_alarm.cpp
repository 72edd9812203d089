// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/schedule/reminder_alarm.h"

#include "core/base/clock.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/schedule_time.h"

#include <QTimer>
#include <algorithm>

namespace kelvaro {

ReminderAlarm::ReminderAlarm(const AppointmentStore& store, const Clock& clock, QObject* parent)
    : QObject(parent), store_(store), clock_(clock) {
    // The timer is single-shot because rearm starts it again after every check, snooze and change.
    // The precise type keeps it to the millisecond, so the half-second margin past the minute that
    // rearm adds still lands after the minute.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &ReminderAlarm::check);
}

void ReminderAlarm::start(std::optional<LocalDateTime> shownUpTo,
                          const std::vector<SnoozedReminder>& snoozed) {
    const LocalDateTime now = clock_.now();
    // A stored moment in the future means the clock was set back: nothing is missed then.
    shownUpTo_ = shownUpTo && *shownUpTo <= now ? *shownUpTo : now;
    // Only what snoozedReminders returns for the current appointments becomes a live snooze; the
    // rest is either kept aside below or dropped.
    snoozed_ = snoozedReminders(store_.appointments(), snoozed);
    // Appointments that failed to load are not gone: their snoozes wait for a start that
    // reads them.
    keptAside_.clear();
    // When the store did load, a snooze whose occurrence is not among the live ones is dropped,
    // and the count check after check() then writes the shorter list.
    if (store_.state() != AppointmentStore::State::Loaded)
        for (const SnoozedReminder& one : snoozed)
            if (std::none_of(snoozed_.begin(), snoozed_.end(),
                             [&](const DueReminder& r) { return r.occurrence.key == one.key; }))
                keptAside_.push_back(one);
    started_ = true;
    // While starting_ is set, check passes missed=true to show_ and showSnoozedDue leaves the
    // snoozedChanged signal to start, which sends it at most once.
    starting_ = true;
    check();
    starting_ = false;
    emit shownUpToChanged(shownUpTo_);
    // For example, 3 stored snoozes with one due and shown at start, none kept aside, gives 2 + 0
    // != 3, so the list is written again.
    if (snoozed_.size() + keptAside_.size() != snoozed.size())
        emit snoozedChanged();
}

void ReminderAlarm::check() {
    if (!started_)
        return;
    const LocalDateTime now = clock_.now();
    // The new reminders are those due between the moment shown up to and now; that moment moves to
    // now, so the next check does not show them twice.
    if (now > shownUpTo_) {
        const std::vector<DueReminder> due = dueReminders(store_.appointments(), shownUpTo_, now);
        shownUpTo_ = now;
        // Without a show_ callback, due reminders are still consumed and the moment still
        // advances.
        if (!due.empty() && show_)
            show_(due, starting_);
        emit shownUpToChanged(now);
    }
    showSnoozedDue(now);
    rearm();
}

void ReminderAlarm::showSnoozedDue(const LocalDateTime& now) {
    std::vector<DueReminder> again;
    // Each snooze whose moment is now or earlier moves from snoozed_ into `again`; later ones
    // stay.
    std::erase_if(snoozed_, [&](const DueReminder& reminder) {
        if (now < reminder.moment)
            return false;
        again.push_back(reminder);
        return true;
    });
    if (again.empty())
        return;
    // Those whose time came while the program was not running join the missed ones.
    if (show_)
        show_(again, starting_);
    if (!starting_)
        emit snoozedChanged();
}

std::vector<SnoozedReminder> ReminderAlarm::snoozedToKeep() const {
    std::vector<SnoozedReminder> kept;
    for (const DueReminder& reminder : snoozed_)
        kept.push_back({reminder.occurrence.key, reminder.moment});
    kept.insert(kept.end(), keptAside_.begin(), keptAside_.end());
    return kept;
}

void ReminderAlarm::snooze(const std::vector<DueReminder>& reminders, int minutes) {
    // All reminders snoozed in one call share the same moment.
    const LocalDateTime at = scheduleTime::addMinutes(clock_.now(), minutes);
    // Taken by value so the moment can be set without touching the caller's reminders.
    for (DueReminder reminder : reminders) {
        reminder.moment = at;
        snoozed_.push_back(std::move(reminder));
    }
    if (!reminders.empty())
        emit snoozedChanged();
    rearm();
}

void ReminderAlarm::rearm() {
    // Stopped first, so that an early return leaves no timer aimed at an old moment.
    timer_->stop();
    if (!started_)
        return;
    // The next moment is the earliest of the next appointment reminder after the moment shown up
    // to and every snooze.
    auto next = nextReminderMoment(store_.appointments(), shownUpTo_);
    for (const DueReminder& reminder : snoozed_)
        if (!next || reminder.moment < *next)
            next = reminder.moment;
    if (!next)
        return;
    const LocalDateTime now = clock_.now();
    // Whole-minute difference on the wall clock, less the seconds already past. For example, now
    // 10:03:20 and next 10:05 gives 2 * 60000 - 20000 + 500 = 100500 ms, so it fires at
    // 10:05:00.5.
    const std::int64_t minutes = scheduleTime::wallMinutes(*next) - scheduleTime::wallMinutes(now);
    // Half a second past the minute, so the moment has come when the timer fires.
    const std::int64_t ms = minutes * 60000 - std::int64_t(now.second) * 1000 + 500;
    // A moment already past gives a negative wait and fires at once. A far one waits
    // longestWaitMs, then check finds nothing and sets the timer again.
    timer_->start(int(std::clamp<std::int64_t>(ms, 0, longestWaitMs)));
}

} // namespace kelvaro
