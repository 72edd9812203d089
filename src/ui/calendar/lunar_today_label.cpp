// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/calendar/lunar_today_label.h"

#include "core/base/clock.h"
#include "core/calendar/reminders.h"

#include <QDate>
#include <QFont>
#include <QLocale>

namespace kelvaro {

// Uses a fixed-pitch face with a monospace style hint, so the short date and the lunar text keep
// their character columns where Courier New is missing.
LunarTodayLabel::LunarTodayLabel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("LunarTodayLabel"));
    setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(21);
    setFont(font);
    // The lunar date makes the text wider than the 289 pixels a solar date alone needs.
    setMinimumSize(289, 33);
}

// Builds a QDate from the day's year, month and day and formats it in the system locale's short
// form.
QString LunarTodayLabel::shortDateText(const LocalDateTime& today) {
    return QLocale::system().toString(QDate(today.year, today.month, today.day),
                                      QLocale::ShortFormat);
}

// Passes the short date to lunarTodayText together with the day, and converts its result back into
// a QString.
QString LunarTodayLabel::textFor(const LocalDateTime& today) {
    return QString::fromStdString(lunarTodayText(shortDateText(today).toStdString(), today));
}

void LunarTodayLabel::showDay(const LocalDateTime& today) {
    setText(textFor(today));
}

} // namespace kelvaro
