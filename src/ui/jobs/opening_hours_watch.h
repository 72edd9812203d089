// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"

#include <QObject>
#include <functional>
#include <optional>

class QTimer;

namespace kelvaro {

// Keeps the place filter of the job list in step with the opening hours as time passes: one
// single-shot timer waits for the next moment a place of the here list opens or closes, and
// nothing runs in between. The clock may jump (a suspend, a changed system time), so the
// owner also calls checkClock() now and then; a boundary that went by meanwhile is caught up
// at once.
class OpeningHoursWatch final : public QObject {
    Q_OBJECT
public:
    // The longest wait the timer takes in one go; a later boundary is approached in steps.
    static constexpr qint64 longestWait = 24LL * 60 * 60 * 1000;

    using NextChange = std::function<std::optional<LocalDateTime>(const LocalDateTime& now)>;
    OpeningHoursWatch(const Clock& clock, NextChange nextChange, QObject* parent = nullptr);

    // Sets the timer to the next boundary after now, or stops it when there is none (the
    // place filter is off, or no place of the here list ever opens or closes).
    void rearm();
    // Runs a boundary that the clock has passed without the timer noticing, else rearms.
    void checkClock();

    std::optional<LocalDateTime> armedFor() const { return armedFor_; }
    QTimer* timer() const { return timer_; }

    // The timer's handler.
    void openingChangeTimerTimer();

    // Milliseconds from one local moment to a later one, as the wall clock counts them.
    static qint64 millisecondsBetween(const LocalDateTime& from, const LocalDateTime& to);

signals:
    // A place of the here list opened or closed: the open places are to be recomputed and
    // the job list rebuilt.
    void openingChanged();

private:
    const Clock& clock_;
    NextChange nextChange_;
    QTimer* timer_ = nullptr;
    std::optional<LocalDateTime> armedFor_;
};

} // namespace kelvaro
