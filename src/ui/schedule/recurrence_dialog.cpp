// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/schedule/recurrence_dialog.h"

#include "core/base/error.h"
#include "core/calendar/lunar_calendar.h"
#include "ui/base/message_service.h"
#include "ui/schedule/local_time.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

using Frequency = Recurrence::Frequency;

// Listed in the order of Recurrence::Frequency's values, because a combo index is cast straight to
// a Frequency and back.
const QStringList frequencyNames{QStringLiteral("Daily"),         QStringLiteral("Weekly"),
                                 QStringLiteral("Monthly"),       QStringLiteral("Yearly"),
                                 QStringLiteral("Lunar monthly"), QStringLiteral("Lunar yearly")};
// Runs parallel to frequencyNames: the unit shown beside the interval is read at the same combo
// index.
const QStringList unitNames{QStringLiteral("day(s)"),         QStringLiteral("week(s)"),
                            QStringLiteral("month(s)"),       QStringLiteral("year(s)"),
                            QStringLiteral("lunar month(s)"), QStringLiteral("lunar year(s)")};
// weekOfMonth values in the order the list offers them.
const int weekOfMonthValues[] = {1, 2, 3, 4, -1};

// Sets the object name and returns the same pointer, so a widget can be built, named and stored in
// one expression.
template <class Widget> Widget* named(Widget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// An unparented strip with no margins that takes its parent when added to a layout. The trailing
// stretch packs the widgets to the left.
QWidget* row(std::initializer_list<QWidget*> widgets) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return holder;
}

} // namespace

// Only the weekly choice is active, but day, weekday and month are filled too, so switching to
// another pattern shows the start's own date. A start on day 14 of month 3, a Wednesday, gives
// weekdays {3}, dayOfMonth 14, weekday 3 and month 3, with until on the start's date.
Recurrence RecurrenceDialog::defaultFor(const LocalDateTime& start) {
    Recurrence recurrence;
    recurrence.frequency = Frequency::Weekly;
    recurrence.weekdays = {start.isoWeekday()};
    recurrence.dayOfMonth = start.day;
    recurrence.weekday = start.isoWeekday();
    recurrence.month = start.month;
    recurrence.until = start.date();
    return recurrence;
}

// Builds every field from `recurrence`, including those its frequency does not use.
// frequencyChanged, called last, then hides what does not apply.
RecurrenceDialog::RecurrenceDialog(const Recurrence& recurrence, const LocalDateTime& start,
                                   bool allDay, MessageService& messages, QWidget* parent)
    : QDialog(parent), messages_(messages), start_(start), allDay_(allDay) {
    setObjectName(QStringLiteral("RecurrenceDialog"));
    setWindowTitle(QStringLiteral("Appointment Recurrence"));
    const QLocale locale;

    frequency_ = named(new QComboBox, QStringLiteral("FrequencyCombo"));
    frequency_->addItems(frequencyNames);
    // The index is the enum's value, relying on frequencyNames' order.
    frequency_->setCurrentIndex(static_cast<int>(recurrence.frequency));
    interval_ = named(new QSpinBox, QStringLiteral("IntervalSpin"));
    interval_->setRange(1, 999);
    interval_->setValue(recurrence.interval);
    unit_ = new QLabel;

    // Day 1 to 7 is Monday to Sunday for both QLocale::dayName and the ISO weekdays the pattern
    // stores, and weekdays_[day - 1] holds the box for day.
    for (int day = 1; day <= 7; ++day) {
        auto* check = named(new QCheckBox(locale.dayName(day, QLocale::ShortFormat)),
                            QStringLiteral("WeekdayCheck%1").arg(day));
        check->setChecked(std::find(recurrence.weekdays.begin(), recurrence.weekdays.end(),
                                    unsigned(day)) != recurrence.weekdays.end());
        weekdays_ << check;
    }
    weekdayRow_ = row({weekdays_[0], weekdays_[1], weekdays_[2], weekdays_[3], weekdays_[4],
                       weekdays_[5], weekdays_[6]});

    // The by-day and by-weekday radios share their parent, which keeps them exclusive of each
    // other.
    byDay_ = named(new QRadioButton(QStringLiteral("D&ay")), QStringLiteral("ByDayRadio"));
    dayOfMonth_ = named(new QSpinBox, QStringLiteral("DayOfMonthSpin"));
    // -1 counts from the end: the last day of the month.
    dayOfMonth_->setRange(-1, 31);
    dayOfMonth_->setValue(recurrence.dayOfMonth);
    byWeekday_ = named(new QRadioButton(QStringLiteral("T&he")), QStringLiteral("ByWeekdayRadio"));
    weekOfMonth_ = named(new QComboBox, QStringLiteral("WeekOfMonthCombo"));
    weekOfMonth_->addItems({QStringLiteral("first"), QStringLiteral("second"),
                            QStringLiteral("third"), QStringLiteral("fourth"),
                            QStringLiteral("last")});
    // A weekOfMonth outside the table, such as 0 for a day-of-month pattern, shows "first". The
    // by-day radio is checked in that case anyway.
    const auto found = std::find(std::begin(weekOfMonthValues), std::end(weekOfMonthValues),
                                 recurrence.weekOfMonth);
    weekOfMonth_->setCurrentIndex(
        found == std::end(weekOfMonthValues) ? 0 : int(found - std::begin(weekOfMonthValues)));
    weekday_ = named(new QComboBox, QStringLiteral("WeekdayCombo"));
    for (int day = 1; day <= 7; ++day)
        weekday_->addItem(locale.dayName(day));
    // A weekday outside 1 to 7, such as 0, shows Monday. The pattern is by weekday exactly when
    // weekOfMonth is not 0.
    weekday_->setCurrentIndex(std::clamp(int(recurrence.weekday), 1, 7) - 1);
    (recurrence.weekOfMonth != 0 ? byWeekday_ : byDay_)->setChecked(true);
    auto* dayHint = new QLabel(QStringLiteral("(-1: the last day)"));
    // Both monthly rows sit in one widget, so frequencyChanged shows or hides them together.
    monthlyRows_ = new QWidget;
    auto* monthly = new QVBoxLayout(monthlyRows_);
    monthly->setContentsMargins(0, 0, 0, 0);
    monthly->addWidget(row({byDay_, dayOfMonth_, dayHint}));
    monthly->addWidget(row({byWeekday_, weekOfMonth_, weekday_}));

    month_ = named(new QComboBox, QStringLiteral("MonthCombo"));
    for (int m = 1; m <= 12; ++m)
        month_->addItem(QString::number(m));
    // A month outside 1 to 12 is clamped, so 0 shows 1.
    month_->setCurrentIndex(std::clamp(recurrence.month, 1, 12) - 1);
    leapMonth_ =
        named(new QCheckBox(QStringLiteral("Leap month")), QStringLiteral("LeapMonthCheck"));
    leapMonth_->setChecked(recurrence.leapMonth);
    monthRow_ = row({new QLabel(QStringLiteral("Month:")), month_, leapMonth_});
    // A lunar series is expanded from the lunar tables, which end; say where rather than
    // let the series stop without a word.
    lunarLimit_ = named(new QLabel(QStringLiteral("Lunar dates are known up to %1; the series is "
                                                  "shown until then.")
                                       .arg(lastLunarYear())),
                        QStringLiteral("LunarLimitLabel"));
    lunarLimit_->setWordWrap(true);

    endNever_ =
        named(new QRadioButton(QStringLiteral("&No end date")), QStringLiteral("EndNeverRadio"));
    endAfter_ =
        named(new QRadioButton(QStringLiteral("End a&fter")), QStringLiteral("EndAfterRadio"));
    count_ = named(new QSpinBox, QStringLiteral("CountSpin"));
    count_->setRange(1, 9999);
    // A count of 0 shows 10 as a starting suggestion, and a negative one shows 1.
    count_->setValue(std::max(1, recurrence.count == 0 ? 10 : recurrence.count));
    count_->setSuffix(QStringLiteral(" occurrences"));
    endOn_ = named(new QRadioButton(QStringLiteral("End &by")), QStringLiteral("EndOnRadio"));
    until_ = named(new QDateEdit, QStringLiteral("UntilDateEdit"));
    until_->setCalendarPopup(true);
    // An invalid until date shows the start's date instead.
    const auto until = recurrence.until.ok() ? recurrence.until : start.date();
    until_->setDate(
        QDate(int(until.year()), int(unsigned(until.month())), int(unsigned(until.day()))));
    switch (recurrence.ending) {
    case Recurrence::Ending::Never:
        endNever_->setChecked(true);
        break;
    case Recurrence::Ending::AfterCount:
        endAfter_->setChecked(true);
        break;
    case Recurrence::Ending::OnDate:
        endOn_->setChecked(true);
        break;
    }
    // The three end radios sit in different row widgets, where automatic exclusivity would not
    // join them. The group keeps exactly one of them checked.
    auto* ending = new QButtonGroup(this);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(endNever_), static_cast<QAbstractButton*>(endAfter_),
          static_cast<QAbstractButton*>(endOn_)})
        ending->addButton(button);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Pattern:"), frequency_);
    form->addRow(QStringLiteral("&Every:"), row({interval_, unit_}));
    form->addRow(QString(), weekdayRow_);
    form->addRow(QString(), monthlyRows_);
    form->addRow(QString(), monthRow_);
    form->addRow(QString(), lunarLimit_);
    form->addRow(QStringLiteral("Range:"), endNever_);
    form->addRow(QString(), row({endAfter_, count_}));
    form->addRow(QString(), row({endOn_, until_}));

    auto* buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel),
                          QStringLiteral("RecurrenceButtons"));
    QPushButton* remove =
        buttons->addButton(QStringLiteral("&Remove Recurrence"), QDialogButtonBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("RemoveRecurrenceButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Calls the base accept directly, skipping this class's validation, so a series can lose its
    // recurrence even while the pattern shown is invalid.
    connect(remove, &QPushButton::clicked, this, [this] {
        removed_ = true;
        QDialog::accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Connected only after every field exists, since frequencyChanged touches them all.
    connect(frequency_, &QComboBox::currentIndexChanged, this, &RecurrenceDialog::frequencyChanged);
    // The pattern as given keeps its own day and month, in whichever calendar it is.
    lunarShown_ = recurrence.frequency == Frequency::LunarMonthly ||
                  recurrence.frequency == Frequency::LunarYearly;
    // Shows the rows for the starting frequency. lunarShown_ already matches it, so
    // calendarChanged sees no change and the given day and month stay.
    frequencyChanged();
}

void RecurrenceDialog::frequencyChanged() {
    // The same index-to-enum cast as the constructor. unitNames.value gives an empty unit for an
    // index outside the list, such as -1.
    const auto frequency = static_cast<Frequency>(frequency_->currentIndex());
    unit_->setText(unitNames.value(frequency_->currentIndex()));
    weekdayRow_->setVisible(frequency == Frequency::Weekly);
    const bool byMonthDay = frequency == Frequency::Monthly || frequency == Frequency::Yearly ||
                            frequency == Frequency::LunarMonthly ||
                            frequency == Frequency::LunarYearly;
    monthlyRows_->setVisible(byMonthDay);
    // The lunar calendar's days go by number only.
    const bool lunar = frequency == Frequency::LunarMonthly || frequency == Frequency::LunarYearly;
    byWeekday_->setEnabled(!lunar);
    weekOfMonth_->setEnabled(!lunar);
    weekday_->setEnabled(!lunar);
    // A lunar pattern disables the weekday fields, so by day is forced on. recurrence() also
    // ignores a by-weekday choice that is disabled.
    if (lunar)
        byDay_->setChecked(true);
    // The month applies to yearly patterns only, and the leap month to the lunar yearly one only.
    monthRow_->setVisible(frequency == Frequency::Yearly || frequency == Frequency::LunarYearly);
    leapMonth_->setVisible(frequency == Frequency::LunarYearly);
    lunarLimit_->setVisible(lunar);
    calendarChanged(lunar);
}

void RecurrenceDialog::calendarChanged(bool lunar) {
    const bool changed = lunar != lunarShown_;
    lunarShown_ = lunar;
    // The solar values are saved only on the way into lunar, so a later return restores what the
    // person had, not the start's date.
    if (changed && lunar)
        solarBeforeLunar_ = std::pair{dayOfMonth_->value(), month_->currentIndex()};
    // A lunar month has 29 or 30 days.
    dayOfMonth_->setMaximum(lunar ? 30 : 31);
    // The new maximum applies on every call, and the spin box clamps a 31 down to 30 when it
    // drops. The day and month move only when the calendar really changed.
    if (!changed)
        return;
    if (lunar) {
        CalendarDate solar;
        solar.year = start_.year;
        solar.month = start_.month;
        solar.day = start_.day;
        // Hour 0: the series repeats the start's date, whatever hour it begins.
        CalendarDate lunarStart;
        // The start's solar date becomes its lunar day, month and leap flag. If the conversion
        // reports failure, the fields keep their values.
        if (solarToLunar(solar, lunarStart)) {
            dayOfMonth_->setValue(lunarStart.day);
            month_->setCurrentIndex(lunarStart.month - 1);
            leapMonth_->setChecked(lunarStart.isLeap);
        }
        return;
    }
    // Without a saved pair, because the dialog opened on a lunar pattern, the start's date is
    // used. Day 14 of month 3 gives day 14 and month index 2.
    const auto [day, monthIndex] =
        solarBeforeLunar_.value_or(std::pair{start_.day, start_.month - 1});
    dayOfMonth_->setValue(day);
    month_->setCurrentIndex(monthIndex);
    // The solar calendar has no leap month.
    leapMonth_->setChecked(false);
}

// Reads the pattern from the fields as they stand, whatever the frequency. Checked weekdays are
// gathered even for a monthly pattern, and fields this method does not set keep Recurrence's own
// defaults.
Recurrence RecurrenceDialog::recurrence() const {
    Recurrence r;
    r.frequency = static_cast<Frequency>(frequency_->currentIndex());
    r.interval = interval_->value();
    for (int day = 1; day <= 7; ++day)
        if (weekdays_[day - 1]->isChecked())
            r.weekdays.push_back(unsigned(day));
    if (byWeekday_->isChecked() && byWeekday_->isEnabled()) {
        // Index 4, "last", maps to -1.
        r.weekOfMonth = weekOfMonthValues[weekOfMonth_->currentIndex()];
        r.weekday = unsigned(weekday_->currentIndex() + 1);
    } else {
        r.dayOfMonth = dayOfMonth_->value();
    }
    // The month is stored for every frequency, but only the yearly ones show it.
    r.month = month_->currentIndex() + 1;
    r.leapMonth = r.frequency == Frequency::LunarYearly && leapMonth_->isChecked();
    // "No end date" sets neither branch, leaving Recurrence's own ending, count and until.
    if (endAfter_->isChecked()) {
        r.ending = Recurrence::Ending::AfterCount;
        r.count = count_->value();
    } else if (endOn_->isChecked()) {
        r.ending = Recurrence::Ending::OnDate;
        const QDate until = until_->date();
        // Builds a std::chrono year_month_day from the edit's QDate.
        r.until = std::chrono::year{until.year()} / std::chrono::month{unsigned(until.month())} /
                  std::chrono::day{unsigned(until.day())};
    }
    return r;
}

// After "Remove Recurrence" this is an empty string. Otherwise it is the current fields turned
// into rule text for the series' all-day setting.
std::string RecurrenceDialog::rule() const {
    return removed_ ? std::string() : toRule(recurrence(), allDay_);
}

// OK is refused until the pattern passes, with the reason shown by the message service and the
// dialog left open. Only Error is caught, so any other exception leaves this method.
void RecurrenceDialog::accept() {
    try {
        const Recurrence r = recurrence();
        if (r.frequency == Frequency::Weekly && r.weekdays.empty())
            throw Error("Choose at least one weekday");
        // Reachable because the day spin box's range is -1 to 31, which includes 0.
        if (r.dayOfMonth == 0 && r.weekOfMonth == 0)
            throw Error("Choose a day of the month");
        // The rule text is checked against the series' start and all-day setting, the same inputs
        // rule() will use.
        checkRule(toRule(r, allDay_), start_, allDay_);
    } catch (const Error& e) {
        messages_.showError(QString::fromUtf8(e.what()));
        return;
    }
    QDialog::accept();
}

} // namespace kelvaro
