// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment_store.h"
#include "support/main_form_harness.h"
#include "ui/calendar/month_calendar.h"
#include "ui/schedule/schedule_page.h"
#include "ui/schedule/schedule_view.h"
#include "ui/shell/nav_bar.h"

#include <QDate>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace kelvaro::testing {


// 2026-12-13 is a Sunday; its week starts on Monday the 7th.
inline const QDate today(2026, 12, 13);
inline const QDate monday(2026, 12, 7);

inline LocalDateTime at(const QDate& day, int hour, int minute = 0) {
    return {day.year(), day.month(), day.day(), hour, minute, 0};
}

inline Appointment appointment(const QString& subject, const LocalDateTime& start,
                        const LocalDateTime& end, const std::string& rule = {}) {
    Appointment a;
    a.subject = subject.toStdString();
    a.start = start;
    a.end = end;
    a.rule = rule;
    return a;
}

inline bool hasPureBlue(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 0, 255))
                return true;
    return false;
}

// The days of the shown month whose numbers are drawn bold and blue, as a person sees them.
inline QList<QDate> blueDays(MonthCalendar* calendar) {
    const QImage image = calendar->grab().toImage();
    QList<QDate> days;
    const QDate first(calendar->shownYear(), calendar->shownMonth(), 1);
    for (QDate day = first; day.month() == first.month(); day = day.addDays(1))
        if (hasPureBlue(image, calendar->dayRect(day)))
            days << day;
    return days;
}

inline void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& point,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The appointments page inside a started main window, for the tests of the page, its files
// and its reminders.
class SchedulePageFixture : public QObject {
protected:
    std::unique_ptr<FreshHome> home_;
    std::unique_ptr<MainFormHarness> h_;

    SchedulePage* page() const { return h_->schedulePage(); }
    ScheduleView* view() const { return page()->view(); }
    AppointmentStore& store() const { return h_->workspace.appointments(); }

    void start() {
        h_ = std::make_unique<MainFormHarness>(LocalDateTime{2026, 12, 13, 9, 30, 0});
        h_->form->formCreate();
        h_->form->show();
        QVERIFY(QTest::qWaitForWindowExposed(h_->form.get()));
    }

    void navigate(const char* item) {
        h_->navBar()->findChild<QToolButton*>(QString::fromLatin1(item))->click();
    }

    // The dialog or box the page opened last and that is still open.
    template <class Box> Box* openBox() const {
        for (Box* box : page()->findChildren<Box*>())
            if (box->isVisible())
                return box;
        return nullptr;
    }

    // The message double answers a question from the event loop, as a person's answer comes.
    static void letAnswersArrive() { QCoreApplication::processEvents(); }

    QRect onlyRect(const std::string& uid, const LocalDateTime& originalStart) const {
        const QVector<QRect> rects = view()->occurrenceRects({uid, originalStart});
        return rects.size() == 1 ? rects.first() : QRect();
    }

    void doubleClick(const QPoint& point) {
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, point);
    }

    // A fresh home whose start is not a first start; called by each test's init().
    void enterHome() {
        home_ = std::make_unique<FreshHome>(FreshHome::Start::Again);
        QVERIFY(home_->isReady());
    }
    void leaveHome() {
        h_.reset();
        home_.reset();
    }
};

} // namespace kelvaro::testing
