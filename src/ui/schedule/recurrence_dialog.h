// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/recurrence.h"

#include <QDialog>
#include <QVector>
#include <optional>
#include <utility>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace kelvaro {

class MessageService;

// The repeat pattern of a series: daily, weekly on chosen weekdays, monthly or yearly on a
// day or the n-th weekday, on the lunar calendar, every n of them, ending never, after a
// number of occurrences or on a date. Opens without blocking; "Remove Recurrence" ends
// with `removed()` true, and OK is refused with a message while the pattern is not valid.
class RecurrenceDialog final : public QDialog {
    Q_OBJECT
public:
    // `start` and `allDay` are the series', for the defaults and the rule's end.
    RecurrenceDialog(const Recurrence& recurrence, const LocalDateTime& start, bool allDay,
                     MessageService& messages, QWidget* parent = nullptr);

    // A pattern that repeats the start's day at the frequency people mean by default:
    // weekly on its weekday, monthly on its day, yearly on its date.
    static Recurrence defaultFor(const LocalDateTime& start);

    Recurrence recurrence() const;
    bool removed() const { return removed_; }
    // The rule text of OK; empty after "Remove Recurrence".
    std::string rule() const;

    void accept() override;

private:
    void frequencyChanged();
    // Between the solar and the lunar patterns the day and month change calendars: the
    // start's lunar day and month on the way in, the solar ones back on the way out.
    void calendarChanged(bool lunar);

    MessageService& messages_;
    LocalDateTime start_;
    bool allDay_;
    bool removed_ = false;
    QComboBox* frequency_ = nullptr;
    QSpinBox* interval_ = nullptr;
    QLabel* unit_ = nullptr;
    QWidget* weekdayRow_ = nullptr;
    QVector<QCheckBox*> weekdays_;
    QWidget* monthlyRows_ = nullptr;
    QRadioButton* byDay_ = nullptr;
    QSpinBox* dayOfMonth_ = nullptr;
    QRadioButton* byWeekday_ = nullptr;
    QComboBox* weekOfMonth_ = nullptr;
    QComboBox* weekday_ = nullptr;
    QWidget* monthRow_ = nullptr;
    QComboBox* month_ = nullptr;
    QCheckBox* leapMonth_ = nullptr;
    QLabel* lunarLimit_ = nullptr;
    bool lunarShown_ = false;
    // The solar day and month index the fields held before a lunar pattern took them.
    std::optional<std::pair<int, int>> solarBeforeLunar_;
    QRadioButton* endNever_ = nullptr;
    QRadioButton* endAfter_ = nullptr;
    QSpinBox* count_ = nullptr;
    QRadioButton* endOn_ = nullptr;
    QDateEdit* until_ = nullptr;
};

} // namespace kelvaro
