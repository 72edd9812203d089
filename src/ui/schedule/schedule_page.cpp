// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/schedule/schedule_page.h"

#include "core/base/clock.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/schedule_time.h"
#include "ui/base/message_service.h"
#include "ui/calendar/month_calendar.h"
#include "ui/schedule/appointment_dialog.h"
#include "ui/schedule/local_time.h"
#include "ui/schedule/schedule_view.h"

#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>

namespace kelvaro {

namespace {

// Width of the calendar column on the right of the view.
constexpr int navigatorWidth = 170;

} // namespace

SchedulePage::SchedulePage(AppointmentStore& store, MessageService& messages, const Clock& clock,
                           QWidget* parent)
    : QGroupBox(QStringLiteral("Schedules"), parent), store_(store), editor_(store),
      messages_(messages), clock_(clock) {
    setObjectName(QStringLiteral("SchedulerGroupBox"));

    scheduler_ = new QWidget(this);
    scheduler_->setObjectName(QStringLiteral("myScheduler"));
    // Fixed geometry under the group box title, leaving room above for the read-only notice.
    scheduler_->setGeometry(1, 32, 735, 505);
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    scheduler_->setFont(font);

    // Said on the page itself: otherwise a click that creates nothing looks like a fault.
    readOnlyNotice_ = new QLabel(
        QStringLiteral("The appointments file could not be read; nothing can be changed in "
                       "this run."),
        this);
    readOnlyNotice_->setObjectName(QStringLiteral("ReadOnlyNotice"));
    readOnlyNotice_->setGeometry(8, 14, 720, 16);
    readOnlyNotice_->setStyleSheet(QStringLiteral("color: #b00000"));
    // Hidden until appointmentsLoaded learns the store state.
    readOnlyNotice_->hide();

    view_ = new ScheduleView(store_, clock_, scheduler_);
    view_->setObjectName(QStringLiteral("mySchedulerView"));
    // The view takes what the calendars leave, less a 2-pixel gap: 735 - 170 - 2 = 563 wide.
    view_->setGeometry(0, 0, scheduler_->width() - navigatorWidth - 2, scheduler_->height());
    connect(view_, &ScheduleView::createRequested, this, &SchedulePage::createAppointment);
    connect(view_, &ScheduleView::openRequested, this, &SchedulePage::openOccurrence);
    connect(view_, &ScheduleView::deleteRequested, this, &SchedulePage::deleteOccurrence);
    connect(view_, &ScheduleView::timeChangeRequested, this, &SchedulePage::changeOccurrenceTime);

    // The calendars stack down the column, each an equal share of the height, rounded down.
    const int calendarHeight = scheduler_->height() / monthsShown;
    for (int i = 0; i < monthsShown; ++i) {
        auto* calendar = new MonthCalendar(scheduler_);
        calendar->setObjectName(QStringLiteral("mySchedulerDateNavigator%1").arg(i + 1));
        calendar->setGeometry(scheduler_->width() - navigatorWidth, i * calendarHeight,
                              navigatorWidth, calendarHeight);
        // A day is marked only by whether it has occurrences; the other fields of the look stay
        // fixed.
        calendar->setDayLookup([this](const QDate& day) {
            return DayLook{hasOccurrences(day), QString(), false};
        });
        connect(calendar, &MonthCalendar::clicked, this, &SchedulePage::showDate);
        // Paging one calendar pages them all: the months always follow each other.
        connect(calendar, &MonthCalendar::shownMonthChanged, this, [this, i](int year, int month) {
            // Calendar i showing a month means the first shows i months before it: calendar 2
            // paged to March puts the first at January.
            const QDate first = QDate(year, month, 1).addMonths(-i);
            showNavigatorMonths(first.year(), first.month());
        });
        navigator_ << calendar;
    }

    // Starts on today, so schedulesClick and the calendars have a date before the first load.
    const LocalDateTime now = clock_.now();
    date_ = localTime::dateOf(now);
    showNavigatorMonths(date_.year(), date_.month());
    schedulesClick();
    // Whoever changed the appointments (this page, the sync, another program writing the
    // file), the page shows them as they are now. The store outlives the page.
    listener_ = store_.addChangeListener(
        [this](AppointmentStore::ChangeOrigin) { appointmentsChanged(); });
}

SchedulePage::~SchedulePage() {
    // Removed, so the store does not call into a page that is gone.
    store_.removeChangeListener(listener_);
}

void SchedulePage::openReminder(const DueReminder& reminder) {
    // The page is asked for first, then moved to the appointment's day, then the appointment
    // opened.
    emit pageWanted();
    showDate(localTime::dateOf(reminder.occurrence.fields.start));
    openOccurrence(reminder.occurrence);
}

bool SchedulePage::isReadOnly() const {
    // Read-only in the Schedules mode, or whenever the store cannot be written.
    return readOnlyMode_ || !store_.writable();
}

void SchedulePage::schedulesClick() {
    setTitle(QStringLiteral("Schedules"));
    // The Schedules mode is a read-only single-day view of today; selection there needs focus.
    readOnlyMode_ = true;
    weekView_ = false;
    view_->setSelectionNeedsFocus(true);
    view_->setReadOnly(true);
    const LocalDateTime now = clock_.now();
    showDate(localTime::dateOf(now));
}

void SchedulePage::settingScheduleClick() {
    setTitle(QStringLiteral("Setting Schedules"));
    // The setting mode shows the week around the current date and is editable unless the store is
    // not writable.
    readOnlyMode_ = false;
    weekView_ = true;
    view_->setSelectionNeedsFocus(false);
    view_->setReadOnly(isReadOnly());
    showDate(date_);
}

void SchedulePage::appointmentsLoaded() {
    view_->setReadOnly(isReadOnly());
    // The notice shows only for the ReadOnly state, not for the Schedules mode.
    readOnlyNotice_->setVisible(store_.state() == AppointmentStore::State::ReadOnly);
    appointmentsChanged();
}

void SchedulePage::showDate(const QDate& date) {
    date_ = date;
    const QDate today = localTime::dateOf(clock_.now());
    if (weekView_)
        view_->showDays(date.addDays(1 - date.dayOfWeek()), 7);
    else
        view_->showDays(date, 1);
    // The calendars page only when the date leaves the months they show.
    const QDate month(date.year(), date.month(), 1);
    // The calendars keep their months unless the month of the date is outside them; then the first
    // calendar takes that month.
    if (!firstMonth_.isValid() || month < firstMonth_ ||
        month >= firstMonth_.addMonths(monthsShown))
        showNavigatorMonths(date.year(), date.month());
    else
        showNavigatorMonths(firstMonth_.year(), firstMonth_.month());
    for (MonthCalendar* calendar : navigator_)
        calendar->setToday(today);
}

void SchedulePage::showNavigatorMonths(int year, int month) {
    // The months always follow each other, from firstMonth_ on.
    firstMonth_ = QDate(year, month, 1);
    for (int i = 0; i < navigator_.size(); ++i) {
        MonthCalendar* calendar = navigator_[i];
        // Blocked so that showMonth does not emit shownMonthChanged and call this method again.
        const QSignalBlocker quiet(calendar);
        const QDate shown = firstMonth_.addMonths(i);
        calendar->setSelectedDate(date_);
        calendar->showMonth(shown.year(), shown.month());
        calendar->update();
    }
}

bool SchedulePage::hasOccurrences(const QDate& date) {
    // The busy days cover every day the calendars show, widened to take in the asked date; they
    // are worked out again only when a date outside that range is asked.
    if (!busyFrom_.isValid() || date < busyFrom_ || date >= busyTo_) {
        busyFrom_ = std::min(navigator_.first()->firstShownDate(), date);
        busyTo_ =
            std::max(navigator_.last()->firstShownDate().addDays(7 * MonthCalendar::weeksShown),
                     date.addDays(1));
        busyDays_.clear();
        // The view's cache: the calendars' range is expanded once per change of the store,
        // however often the page asks.
        for (const LocalDateTime& day :
             view_->occurrenceCache().daysBetween(localTime::at(busyFrom_), localTime::at(busyTo_)))
            busyDays_.insert(localTime::dateOf(day));
    }
    return busyDays_.contains(date);
}

void SchedulePage::appointmentsChanged() {
    emit appointmentsEdited();
    // Invalid dates force hasOccurrences to fill the busy days again from the new appointments.
    busyFrom_ = busyTo_ = QDate();
    view_->reload();
    // Repainting asks hasOccurrences again, after the view has reloaded.
    for (MonthCalendar* calendar : navigator_)
        calendar->update();
}

void SchedulePage::editFields(
    const AppointmentFields& fields, bool readOnly, const std::optional<std::string>& rule,
    std::function<SeriesChange(const AppointmentFields&, const std::string&)> store) {
    auto* dialog = new AppointmentDialog(fields, readOnly, messages_, this);
    // The dialog deletes itself on close; open() shows it without blocking, and the result comes
    // through accepted.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A recurrence is offered only when a rule is given, even an empty one, as createAppointment
    // passes.
    if (rule)
        dialog->offerRecurrence(*rule);
    connect(dialog, &QDialog::accepted, this, [this, dialog, store = std::move(store)] {
        SeriesChange change;
        // The store callback runs inside guarded; when that returns false, no information is
        // shown.
        if (!guarded(messages_, [&] { change = store(dialog->fields(), dialog->rule()); }))
            return;
        // Text about the exceptions the change removed, shown only when there is some.
        const std::string removed = removedExceptionsText(change);
        if (!removed.empty())
            messages_.showInformation(QString::fromStdString(removed));
    });
    dialog->open();
}

void SchedulePage::createAppointment(const LocalDateTime& start, const LocalDateTime& end,
                                     bool allDay) {
    // Ignored in read-only mode; the notice or the mode tells why.
    if (isReadOnly())
        return;
    editFields(AppointmentEditor::newFields(start, end, allDay), false, std::string(),
               [this](const AppointmentFields& fields, const std::string& rule) {
                   editor_.create(fields, rule);
                   // A new appointment removes no exceptions, so nothing more is shown.
                   return SeriesChange{};
               });
}

void SchedulePage::openAs(const Occurrence& occurrence, OccurrenceChoice choice, bool readOnly) {
    const std::optional<AppointmentFields> fields = editor_.fieldsToOpen(occurrence, choice);
    // No fields means there is nothing to open, and no dialog appears.
    if (!fields)
        return;
    editFields(
        *fields, readOnly, editor_.ruleToOpen(occurrence, choice),
        [this, occurrence, choice](const AppointmentFields& edited, const std::string& rule) {
            return editor_.storeOpened(occurrence, choice, edited, rule);
        });
}

void SchedulePage::openOccurrence(const Occurrence& occurrence) {
    // Read-only is taken at the click and kept for the answer that comes later.
    const bool readOnly = isReadOnly();
    // An appointment that needs no choice is opened as its series.
    if (!editor_.needsChoice(occurrence)) {
        openAs(occurrence, OccurrenceChoice::Series, readOnly);
        return;
    }
    askOccurrenceOrSeries(
        QStringLiteral("\"%1\" is a recurring appointment. Do you want to open only this "
                       "occurrence or the series?")
            .arg(QString::fromStdString(occurrence.fields.subject)),
        QStringLiteral("Open this &occurrence"), QStringLiteral("Open the &series"),
        [this, occurrence, readOnly] {
            openAs(occurrence, OccurrenceChoice::Occurrence, readOnly);
        },
        [this, occurrence, readOnly] { openAs(occurrence, OccurrenceChoice::Series, readOnly); });
}

void SchedulePage::deleteOccurrence(const Occurrence& occurrence) {
    if (isReadOnly())
        return;
    // The occurrence is captured by value, so it still holds when the answer comes later.
    auto remove = [this, occurrence](OccurrenceChoice choice) {
        guarded(messages_, [&] { editor_.deleteOccurrence(occurrence, choice); });
    };
    if (!editor_.needsChoice(occurrence)) {
        remove(OccurrenceChoice::Series);
        return;
    }
    askOccurrenceOrSeries(
        QStringLiteral("\"%1\" is a recurring appointment. Do you want to delete only this "
                       "occurrence or the series?")
            .arg(QString::fromStdString(occurrence.fields.subject)),
        QStringLiteral("Delete this &occurrence"), QStringLiteral("Delete the &series"),
        [remove] { remove(OccurrenceChoice::Occurrence); },
        [remove] { remove(OccurrenceChoice::Series); });
}

void SchedulePage::changeOccurrenceTime(const Occurrence& occurrence, const LocalDateTime& start,
                                        const LocalDateTime& end) {
    if (isReadOnly())
        return;
    // A failed move goes through guarded, like every other change.
    guarded(messages_, [&] { editor_.moveOccurrence(occurrence, start, end); });
}

void SchedulePage::askOccurrenceOrSeries(const QString& question, const QString& occurrenceText,
                                         const QString& seriesText,
                                         std::function<void()> onOccurrence,
                                         std::function<void()> onSeries) {
    // The answer comes from the event loop; the window may have closed the page by then.
    messages_.ask(question, {occurrenceText, seriesText},
                  [page = QPointer<SchedulePage>(this), onOccurrence = std::move(onOccurrence),
                   onSeries = std::move(onSeries)](int choice) {
                      // The QPointer is empty once the page is deleted, and then nothing runs.
                      if (!page)
                          return;
                      // A choice of 0 runs onOccurrence, the one given with the first text; any
                      // other value runs onSeries.
                      if (choice == 0)
                          onOccurrence();
                      else
                          onSeries();
                  });
}

} // namespace kelvaro
