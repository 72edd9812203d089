// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment_reminders.h"

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace kelvaro {

class AppointmentStore;
class Clock;

// Shows each appointment reminder when it falls due: one single-shot timer to the next one,
// set again after every change. What fell due while the program was not running is shown
// together at start, from the moment up to which the last run had shown them.
class ReminderAlarm final : public QObject {
    Q_OBJECT
public:
    // `missed`: they fell due before this start, while the program was not running.
    using Show = std::function<void(const std::vector<DueReminder>&, bool missed)>;
    // Longest wait in one go, so that a machine that slept or a clock that was set is
    // noticed within this time.
    static constexpr int longestWaitMs = 15 * 60 * 1000;

    ReminderAlarm(const AppointmentStore& store, const Clock& clock, QObject* parent = nullptr);

    void setShow(Show show) { show_ = std::move(show); }
    // Shows what fell due after `shownUpTo` (nothing before now when there is none) and the
    // snoozes of the last run whose time has come, then waits for the next. The moment shown
    // up to is reported at once, so a run that ends before any reminder is due does not
    // leave the next start without it.
    void start(std::optional<LocalDateTime> shownUpTo,
               const std::vector<SnoozedReminder>& snoozed = {});
    // The appointments changed: the next reminder may be another.
    void rearm();
    // Shows what is due now and waits for the next; the timer's own slot.
    void check();
    // Shows these reminders again in `minutes`, through the same timer.
    void snooze(const std::vector<DueReminder>& reminders, int minutes);
    const std::vector<DueReminder>& snoozed() const { return snoozed_; }
    // What to keep of the snoozes for the next start.
    std::vector<SnoozedReminder> snoozedToKeep() const;

    bool isStarted() const { return started_; }
    LocalDateTime shownUpTo() const { return shownUpTo_; }
    QTimer* timer() const { return timer_; }

signals:
    // Reminders up to this moment were shown; keep it for the next start.
    void shownUpToChanged(const LocalDateTime& moment);
    // A reminder was snoozed, or a snoozed one shown: snoozedToKeep() changed.
    void snoozedChanged();

private:
    void showSnoozedDue(const LocalDateTime& now);

    const AppointmentStore& store_;
    const Clock& clock_;
    Show show_;
    bool starting_ = false;
    QTimer* timer_ = nullptr;
    LocalDateTime shownUpTo_;
    bool started_ = false;
    // Each with the moment it is to be shown again.
    std::vector<DueReminder> snoozed_;
    // Snoozes of appointments not read this run, kept as they were.
    std::vector<SnoozedReminder> keptAside_;
};

} // namespace kelvaro
