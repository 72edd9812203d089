// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <functional>

class QToolButton;

namespace kelvaro {

// How one day cell looks beyond its number, asked of the owner at each paint.
struct DayLook {
    // Drawn bold and blue: the day has something of its own (a diary page, appointments).
    bool emphasised = false;
    // Small text under the number (the lunar day); empty draws nothing.
    QString note;
    // A dot in the cell's corner (an anniversary falls on the day).
    bool marked = false;
};

// A month grid as a date picker: weeks from Monday, no week numbers, the headings "M" to
// "Su", the days of the neighbouring months greyed, today framed, the selected day filled.
// Mouse, arrows, Page Up/Down, Home and End move the selection as people expect of a date
// picker. The diary and the appointments page both draw their days through it.
class MonthCalendar final : public QWidget {
    Q_OBJECT
public:
    using DayLookup = std::function<DayLook(const QDate&)>;

    static const QStringList weekdayHeadings;
    static constexpr int weeksShown = 6;

    explicit MonthCalendar(QWidget* parent = nullptr);

    // Called for each day cell at each paint; nothing is cached, so what the owner answers
    // shows at the next repaint.
    void setDayLookup(DayLookup lookup);

    QDate selectedDate() const { return selected_; }
    // Selects the date and shows its month; no signal, as the owner sets it itself.
    void setSelectedDate(const QDate& date);
    QDate today() const { return today_; }
    void setToday(const QDate& date);

    int shownYear() const { return shownYear_; }
    int shownMonth() const { return shownMonth_; }
    void showMonth(int year, int month);
    // The first day of the grid: the Monday on or before the first of the shown month.
    QDate firstShownDate() const;
    // The cell of a date of the grid, or an empty rectangle when it is not shown.
    QRect dayRect(const QDate& date) const;
    QDate dateAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user chose a day, with the mouse or the keyboard (also the day already selected).
    void clicked(const QDate& date);
    void shownMonthChanged(int year, int month);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void choose(const QDate& date);
    void stepMonth(int months);
    QRect titleRect() const;
    QRect headingRect(int column) const;
    QRect gridRect() const;
    QSize cellSize() const;
    void placeButtons();
    QString titleText() const;

    DayLookup lookup_;
    QDate selected_;
    QDate today_;
    int shownYear_ = 2000;
    int shownMonth_ = 1;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
};

} // namespace kelvaro
