// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"

#include <QDateTime>

namespace kelvaro {

class SystemClock final : public Clock {
public:
    // Reads the local time once, so the date and the time come from the same moment; milliseconds
    // are dropped.
    LocalDateTime now() const override {
        const QDateTime moment = QDateTime::currentDateTime();
        const QDate date = moment.date();
        const QTime time = moment.time();
        return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
    }
};

} // namespace kelvaro
