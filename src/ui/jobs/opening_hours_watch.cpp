// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/jobs/opening_hours_watch.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace kelvaro {

namespace {

std::chrono::sys_seconds asSeconds(const LocalDateTime& moment) {
    using namespace std::chrono;
    return sys_days{moment.date()} + hours{moment.hour} + minutes{moment.minute} +
           seconds{moment.second};
}

} // namespace

OpeningHoursWatch::OpeningHoursWatch(const Clock& clock, NextChange nextChange, QObject* parent)
    : QObject(parent), clock_(clock), nextChange_(std::move(nextChange)), timer_(new QTimer(this)) {
    timer_->setObjectName(QStringLiteral("OpeningChangeTimer"));
    timer_->setSingleShot(true);
    // A coarse timer may fire a little early, which would find the place not yet changed.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &OpeningHoursWatch::openingChangeTimerTimer);
}

qint64 OpeningHoursWatch::millisecondsBetween(const LocalDateTime& from, const LocalDateTime& to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(asSeconds(to) - asSeconds(from))
        .count();
}

void OpeningHoursWatch::rearm() {
    const LocalDateTime now = clock_.now();
    try {
        armedFor_ = nextChange_(now);
    } catch (...) {
        // Places that cannot be read have no boundaries to wait for; recomputing the open
        // places reports the fault to the user.
        armedFor_.reset();
    }
    if (!armedFor_) {
        timer_->stop();
        return;
    }
    const qint64 wait = std::clamp<qint64>(millisecondsBetween(now, *armedFor_), 0, longestWait);
    timer_->start(static_cast<int>(wait));
}

void OpeningHoursWatch::checkClock() {
    if (armedFor_ && *armedFor_ <= clock_.now()) {
        openingChangeTimerTimer();
        return;
    }
    rearm();
}

void OpeningHoursWatch::openingChangeTimerTimer() {
    // Reached only in steps of longestWait, or woken early: nothing has changed yet.
    if (armedFor_ && clock_.now() < *armedFor_) {
        rearm();
        return;
    }
    emit openingChanged();
    rearm();
}

} // namespace kelvaro
