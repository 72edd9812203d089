// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/calendar/month_calendar.h"

#include <QLocale>
#include <QTest>
#include <algorithm>

using namespace kelvaro;

// The month grid's headings stand over the days they name.
class MonthCalendarTest final : public QObject {
    Q_OBJECT

private slots:
    // Each row selects one day, and its month decides which weekday the grid's first shown day
    // falls on. The rows therefore cover a month starting at each end of the week, a leap February
    // and a month starting midweek.
    void eachHeadingNamesTheDaysOfItsColumn_data() {
        QTest::addColumn<QDate>("shown");
        QTest::newRow("a month starting on a Monday") << QDate(2027, 3, 14);
        QTest::newRow("a month starting on a Sunday") << QDate(2026, 11, 5);
        QTest::newRow("a leap February") << QDate(2028, 2, 29);
        QTest::newRow("a month starting midweek") << QDate(2026, 12, 24);
    }
    void eachHeadingNamesTheDaysOfItsColumn() {
        QFETCH(QDate, shown);
        MonthCalendar calendar;
        // A fixed size gives every day cell a non-empty rect. The column arithmetic below divides
        // by that cell's width.
        calendar.resize(300, 330);
        calendar.setSelectedDate(shown);
        QCOMPARE(MonthCalendar::weekdayHeadings.size(), 7);
        const QDate first = calendar.firstShownDate();
        for (int shownDay = 0; shownDay < 7 * MonthCalendar::weeksShown; ++shownDay) {
            const QDate day = first.addDays(shownDay);
            const QRect cell = calendar.dayRect(day);
            QVERIFY(!cell.isEmpty());
            // The column the user sees the day in, counted from the grid's left edge.
            const int column = (cell.left() - calendar.dayRect(first).left()) / cell.width();
            const QString heading = MonthCalendar::weekdayHeadings.at(column);
            // The C locale gives English names whatever the machine's locale is. The prefix check
            // then always compares in the same language as the headings.
            const QString dayName = QLocale::c().dayName(day.dayOfWeek(), QLocale::LongFormat);
            QVERIFY2(dayName.startsWith(heading),
                     qPrintable(QStringLiteral("%1 (%2) under \"%3\"")
                                    .arg(day.toString(Qt::ISODate), dayName, heading)));
        }
        // No heading could name two weekdays ("T" for Tuesday and Thursday).
        for (int dayOfWeek = 1; dayOfWeek <= 7; ++dayOfWeek) {
            const QString dayName = QLocale::c().dayName(dayOfWeek, QLocale::LongFormat);
            // Each weekday's full name must start with exactly one heading. A heading that matches
            // no day or two days fails this count.
            QCOMPARE(
                std::count_if(MonthCalendar::weekdayHeadings.cbegin(),
                              MonthCalendar::weekdayHeadings.cend(),
                              [&](const QString& heading) { return dayName.startsWith(heading); }),
                qsizetype(1));
        }
    }
};

QTEST_MAIN(MonthCalendarTest)
#include "month_calendar_test.moc"
