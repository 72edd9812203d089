// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment.h"
#include "core/schedule/recurrence.h"

#include <QDialog>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace kelvaro {

class MessageService;

// Every field of one appointment. It opens without blocking (open(), not exec()); OK is
// refused with a message while the fields cannot be stored, so what was typed stays.
class AppointmentDialog final : public QDialog {
    Q_OBJECT
public:
    static const QString endBeforeStartText;

    AppointmentDialog(const AppointmentFields& fields, bool readOnly, MessageService& messages,
                      QWidget* parent = nullptr);

    // The fields as the dialog holds them; an all-day end is the day after the last day.
    AppointmentFields fields() const;
    bool isReadOnly() const { return readOnly_; }
    // Shows the button that opens the repeat pattern, for a series or a new appointment;
    // an occurrence of a series has none of its own.
    void offerRecurrence(const std::string& rule);
    // The rule of the series as the dialog holds it; empty when it does not recur.
    std::string rule() const;
    QPushButton* recurrenceButton() const { return recurrence_; }

    void accept() override;

private:
    void allDayChanged();
    void reminderChanged();
    void editRecurrence();
    void showRule();

    MessageService& messages_;
    bool readOnly_;
    QLineEdit* subject_ = nullptr;
    QLineEdit* location_ = nullptr;
    QComboBox* label_ = nullptr;
    QDateEdit* startDate_ = nullptr;
    QTimeEdit* startTime_ = nullptr;
    QDateEdit* endDate_ = nullptr;
    QTimeEdit* endTime_ = nullptr;
    QCheckBox* allDay_ = nullptr;
    QComboBox* showTimeAs_ = nullptr;
    QCheckBox* reminder_ = nullptr;
    QSpinBox* reminderMinutes_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QPushButton* recurrence_ = nullptr;
    QLabel* ruleLabel_ = nullptr;
    // The rule as given, kept as text when the pattern dialog cannot show it; replaced by a
    // pattern once the user sets one, which is written for the all-day state at OK.
    std::string givenRule_;
    std::optional<Recurrence> pattern_;
    bool patternRemoved_ = false;
    QDialogButtonBox* buttons_ = nullptr;
};

} // namespace kelvaro
