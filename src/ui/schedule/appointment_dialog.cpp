// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/schedule/appointment_dialog.h"

#include "core/base/error.h"
#include "core/schedule/appointment_check.h"
#include "core/schedule/rule_words.h"
#include "core/schedule/schedule_time.h"
#include "ui/base/message_service.h"
#include "ui/schedule/appointment_labels.h"
#include "ui/schedule/local_time.h"
#include "ui/schedule/recurrence_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kelvaro {

const QString AppointmentDialog::endBeforeStartText =
    QStringLiteral("The appointment ends before it starts; choose an end after the start");

namespace {

// Sets the object name and hands back the widget, so creating and naming fit in one expression.
template <class Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

AppointmentDialog::AppointmentDialog(const AppointmentFields& fields, bool readOnly,
                                     MessageService& messages, QWidget* parent)
    : QDialog(parent), messages_(messages), readOnly_(readOnly) {
    setObjectName(QStringLiteral("AppointmentDialog"));
    setWindowTitle(fields.subject.empty()
                       ? QStringLiteral("Appointment")
                       : QString::fromStdString(fields.subject) + QStringLiteral(" - Appointment"));

    subject_ = named(new QLineEdit(QString::fromStdString(fields.subject)), "SubjectEdit");
    location_ = named(new QLineEdit(QString::fromStdString(fields.location)), "LocationEdit");
    label_ = named(new QComboBox, "LabelCombo");
    // Each label gets a 12 by 12 swatch of its colour. The combo index is the label number stored
    // in fields.label.
    for (const AppointmentLabel& label : appointmentLabels()) {
        QPixmap swatch(12, 12);
        swatch.fill(label.colour);
        label_->addItem(QIcon(swatch), label.name);
    }
    // A label number past the list shows the first entry; with 10 labels, label 12 shows entry 0.
    label_->setCurrentIndex(fields.label < label_->count() ? fields.label : 0);

    startDate_ = named(new QDateEdit(localTime::dateOf(fields.start)), "StartDateEdit");
    startTime_ = named(new QTimeEdit(localTime::timeOf(fields.start)), "StartTimeEdit");
    // The dialog shows an all-day appointment's last day, as people count days.
    const LocalDateTime shownEnd = fields.allDay && fields.end > fields.start
                                       ? scheduleTime::addDays(fields.end, -1)
                                       : fields.end;
    endDate_ = named(new QDateEdit(localTime::dateOf(shownEnd)), "EndDateEdit");
    endTime_ = named(new QTimeEdit(localTime::timeOf(shownEnd)), "EndTimeEdit");
    for (QDateEdit* edit : {startDate_, endDate_})
        edit->setCalendarPopup(true);
    for (QTimeEdit* edit : {startTime_, endTime_})
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
    allDay_ = named(new QCheckBox(QStringLiteral("All day event")), "AllDayCheck");
    allDay_->setChecked(fields.allDay);

    showTimeAs_ = named(new QComboBox, "ShowTimeAsCombo");
    showTimeAs_->addItems({QStringLiteral("Free"), QStringLiteral("Tentative"),
                           QStringLiteral("Busy"), QStringLiteral("Out Of Office")});
    // The four entries follow the order of ShowTimeAs, since the index and the enum are cast into
    // each other here and in fields().
    showTimeAs_->setCurrentIndex(static_cast<int>(fields.showTimeAs));
    reminder_ = named(new QCheckBox(QStringLiteral("Reminder")), "ReminderCheck");
    reminder_->setChecked(fields.reminder);
    reminderMinutes_ = named(new QSpinBox, "ReminderMinutesSpin");
    // The store's own range, so a long reminder from another program survives an edit.
    reminderMinutes_->setRange(0, maxReminderMinutes);
    reminderMinutes_->setSuffix(QStringLiteral(" minutes before"));
    // The value is set after the range. Under the spin box's default range of 0 to 99, a larger
    // value would be clipped.
    reminderMinutes_->setValue(fields.reminderMinutes);
    message_ = named(new QPlainTextEdit(QString::fromStdString(fields.message)), "MessageEdit");
    message_->setPlaceholderText(QStringLiteral("Message"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Subject:"), subject_);
    form->addRow(QStringLiteral("&Location:"), location_);
    form->addRow(QStringLiteral("La&bel:"), label_);
    auto* start = new QHBoxLayout;
    start->addWidget(startDate_);
    start->addWidget(startTime_);
    start->addWidget(allDay_);
    // A row whose field is a layout gets no buddy of its own, so these labels name one so their
    // shortcut key moves the focus to the date.
    auto buddyLabel = [](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text);
        label->setBuddy(buddy);
        return label;
    };
    form->addRow(buddyLabel(QStringLiteral("S&tart time:"), startDate_), start);
    auto* end = new QHBoxLayout;
    end->addWidget(endDate_);
    end->addWidget(endTime_);
    end->addStretch();
    form->addRow(buddyLabel(QStringLiteral("&End time:"), endDate_), end);
    form->addRow(QStringLiteral("Show time &as:"), showTimeAs_);
    auto* reminder = new QHBoxLayout;
    reminder->addWidget(reminder_);
    reminder->addWidget(reminderMinutes_);
    reminder->addStretch();
    // An empty label keeps the reminder row in line with the fields above it.
    form->addRow(QString(), reminder);

    recurrence_ = named(new QPushButton(QStringLiteral("&Recurrence...")), "RecurrenceButton");
    buttons_ = named(new QDialogButtonBox, "AppointmentButtons");
    if (readOnly_) {
        buttons_->addButton(QDialogButtonBox::Close);
    } else {
        buttons_->addButton(QDialogButtonBox::Ok);
        buttons_->addButton(QDialogButtonBox::Cancel);
    }
    buttons_->addButton(recurrence_, QDialogButtonBox::ActionRole);
    // offerRecurrence decides whether the button is seen.
    recurrence_->hide(); // the button box shows what it is given
    // accept is virtual, so OK runs this dialog's checks. Close has the reject role and goes to
    // reject.
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    ruleLabel_ = named(new QLabel, "RecurrenceLabel");
    ruleLabel_->setWordWrap(true);
    ruleLabel_->hide();
    connect(recurrence_, &QPushButton::clicked, this, &AppointmentDialog::editRecurrence);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ruleLabel_);
    layout->addWidget(message_, 1);
    layout->addWidget(buttons_);

    connect(allDay_, &QCheckBox::toggled, this, &AppointmentDialog::allDayChanged);
    // The words take what a rule leaves open (the weekday of a plain weekly rule) from the
    // start, and an all-day series ends on a date: both follow the fields.
    connect(startDate_, &QDateEdit::dateChanged, this, &AppointmentDialog::showRule);
    // Both this and allDayChanged run on a toggle. showRule reads the check box, so the order
    // between them does not matter.
    connect(allDay_, &QCheckBox::toggled, this, &AppointmentDialog::showRule);
    connect(reminder_, &QCheckBox::toggled, this, &AppointmentDialog::reminderChanged);
    // Run once, the handlers set the starting visibility of the times and the minutes from the
    // given fields.
    allDayChanged();
    reminderChanged();
    if (readOnly_) {
        // Looked at, not changed: the texts stay selectable and scrollable.
        subject_->setReadOnly(true);
        location_->setReadOnly(true);
        message_->setReadOnly(true);
        for (QWidget* w :
             std::initializer_list<QWidget*>{label_, startDate_, startTime_, endDate_, endTime_,
                                             allDay_, showTimeAs_, reminder_, reminderMinutes_})
            w->setEnabled(false);
    }
    resize(480, 420);
}

void AppointmentDialog::allDayChanged() {
    startTime_->setVisible(!allDay_->isChecked());
    endTime_->setVisible(!allDay_->isChecked());
}

void AppointmentDialog::reminderChanged() {
    // In a read-only dialog, the minutes stay disabled whatever the check box says.
    reminderMinutes_->setEnabled(!readOnly_ && reminder_->isChecked());
}

// Drops any pattern or removal from an earlier edit, so rule() returns the given rule until the
// user sets a new one.
void AppointmentDialog::offerRecurrence(const std::string& rule) {
    givenRule_ = rule;
    pattern_.reset();
    patternRemoved_ = false;
    recurrence_->setVisible(!readOnly_);
    // A rule from another program that the pattern dialog cannot show is kept as it is.
    try {
        // Enabled for no rule, which starts a new pattern, or for a rule that recurrenceFromRule
        // can turn into a pattern, read against the start now in the fields. Otherwise the button
        // is disabled and the rule is kept as text.
        recurrence_->setEnabled(rule.empty() || recurrenceFromRule(rule, fields().start));
    } catch (const Error&) {
        recurrence_->setEnabled(false);
    }
    showRule();
}

std::string AppointmentDialog::rule() const {
    // A removal wins over both an edited pattern and the given rule.
    if (patternRemoved_)
        return {};
    // An edited pattern is written out for the current all-day state, so toggling All day after
    // editing changes the rule.
    if (pattern_)
        return toRule(*pattern_, allDay_->isChecked());
    return givenRule_;
}

// describeRule throwing puts its message in the label instead. raw is set before that call, so the
// tooltip still shows the rule.
void AppointmentDialog::showRule() {
    std::string text;
    std::string raw;
    try {
        raw = rule();
        text = describeRule(raw, fields().start);
    } catch (const Error& e) {
        text = e.what();
    }
    ruleLabel_->setText(QString::fromStdString(text));
    // The rule itself for whoever wants it, cut short: a rule from another program can run
    // to any length without a space in it.
    constexpr qsizetype longestTip = 160;
    QString tip = QString::fromStdString(raw);
    // A rule of 500 characters becomes its first 159 characters plus an ellipsis: 160 in all.
    if (tip.size() > longestTip)
        tip = tip.left(longestTip - 1) + QChar(0x2026);
    ruleLabel_->setToolTip(tip);
    ruleLabel_->setVisible(!text.empty());
}

void AppointmentDialog::editRecurrence() {
    const AppointmentFields f = fields();
    // The pattern dialog opens on the edited pattern, else the given rule read as a pattern, else
    // the default for the start.
    std::optional<Recurrence> shown = pattern_;
    if (!shown && !patternRemoved_ && !givenRule_.empty())
        shown = recurrenceFromRule(givenRule_, f.start);
    auto* dialog = new RecurrenceDialog(shown.value_or(RecurrenceDialog::defaultFor(f.start)),
                                        f.start, f.allDay, messages_, this);
    // Opened without blocking and deleted when closed; the result is taken only if it is accepted.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // After a removal, rule() returns nothing even though a given rule is still held.
        patternRemoved_ = dialog->removed();
        if (!patternRemoved_)
            pattern_ = dialog->recurrence();
        else
            pattern_.reset();
        showRule();
    });
    dialog->open();
}

// Reads the widgets live each time. All day: start at midnight of the start date, end at midnight
// after the end date; 3 to 3 March gives 3 March 00:00 to 4 March 00:00. The hidden times are
// ignored then.
AppointmentFields AppointmentDialog::fields() const {
    AppointmentFields f;
    f.subject = subject_->text().toStdString();
    f.location = location_->text().toStdString();
    f.label = label_->currentIndex();
    f.allDay = allDay_->isChecked();
    if (f.allDay) {
        f.start = localTime::at(startDate_->date());
        f.end = localTime::at(endDate_->date().addDays(1));
    } else {
        f.start = localTime::at(startDate_->date(), startTime_->time());
        f.end = localTime::at(endDate_->date(), endTime_->time());
    }
    f.showTimeAs = static_cast<ShowTimeAs>(showTimeAs_->currentIndex());
    f.reminder = reminder_->isChecked();
    f.reminderMinutes = reminderMinutes_->value();
    f.message = message_->toPlainText().toStdString();
    return f;
}

void AppointmentDialog::accept() {
    // A read-only dialog never accepts: it closes as rejected, so nothing it showed is stored.
    if (readOnly_) {
        QDialog::reject();
        return;
    }
    const AppointmentFields f = fields();
    // An all-day span must end after it starts. With the end moved to the next midnight, that
    // means at least one day. A timed appointment may start and end at the same moment: 10:00 to
    // 10:00 passes.
    if (f.allDay ? f.end <= f.start : f.end < f.start) {
        messages_.showError(endBeforeStartText);
        // The dialog stays open with the fields as typed, and the focus goes to the end date.
        endDate_->setFocus();
        return;
    }
    try {
        // The rule is checked against the start and the all-day state being stored. On failure the
        // dialog stays open.
        if (const std::string r = rule(); !r.empty())
            checkRule(r, f.start, f.allDay);
    } catch (const Error& e) {
        messages_.showError(QString::fromUtf8(e.what()));
        return;
    }
    QDialog::accept();
}

} // namespace kelvaro
