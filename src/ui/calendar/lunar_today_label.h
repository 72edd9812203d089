// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace kelvaro {

struct LocalDateTime;

// The label on the diary page with today's date in the user's short format and today's
// lunar date; the essay shows its text under "Calendar:".
class LunarTodayLabel final : public QLabel {
    Q_OBJECT
public:
    explicit LunarTodayLabel(QWidget* parent = nullptr);

    // The text for the day, as the label shows it.
    // The date in the locale's short form, as the label begins.
    static QString shortDateText(const LocalDateTime& today);
    static QString textFor(const LocalDateTime& today);
    void showDay(const LocalDateTime& today);
};

} // namespace kelvaro
