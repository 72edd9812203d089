// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"

#include <QDate>
#include <QTime>

// Appointments keep floating wall-clock times; QDateTime would bend them through the zone
// (a 02:30 that a clock change skips), so the views speak QDate and QTime only.
namespace kelvaro::localTime {

inline QDate dateOf(const LocalDateTime& moment) {
    return {moment.year, moment.month, moment.day};
}

inline QTime timeOf(const LocalDateTime& moment) {
    return {moment.hour, moment.minute};
}

inline LocalDateTime at(const QDate& date, const QTime& time = QTime(0, 0)) {
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), 0};
}

inline LocalDateTime at(const QDate& date, int minuteOfDay) {
    return {date.year(), date.month(), date.day(), minuteOfDay / 60, minuteOfDay % 60, 0};
}

} // namespace kelvaro::localTime
