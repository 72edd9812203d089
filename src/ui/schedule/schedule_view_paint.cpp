// SPDX-License-Identifier: GPL-3.0-or-later
// The week view's painting: the working and rest hours, the grid, the day headings and the
// all-day band, each occurrence with its busy strip and label colour, and the line of now.
#include "ui/schedule/schedule_view.h"

#include "core/schedule/schedule_time.h"
#include "ui/schedule/appointment_labels.h"
#include "ui/schedule/local_time.h"

#include <QLocale>
#include <QPainter>
#include <algorithm>

namespace kelvaro {

namespace {

constexpr int minutesPerDay = 24 * 60;
// Working hours are filled with the lighter colour and rest hours with the darker one.
const QColor workingHours(255, 255, 235);
const QColor restHours(240, 233, 200);
const QColor lineColour(214, 205, 170);
const QColor nowColour(220, 40, 40);

QColor showTimeAsColour(ShowTimeAs showTimeAs) {
    switch (showTimeAs) {
    case ShowTimeAs::Free:
        return Qt::white;
    case ShowTimeAs::Tentative:
        return QColor(150, 180, 240);
    case ShowTimeAs::Busy:
        return QColor(40, 80, 200);
    case ShowTimeAs::OutOfOffice:
        return QColor(130, 40, 150);
    }
    // This is reached only by a value outside the four cases.
    return Qt::white;
}

QString hhmm(const LocalDateTime& moment) {
    // The hours and minutes are zero-padded, so 9:05 reads "09:05".
    return QStringLiteral("%1:%2")
        .arg(moment.hour, 2, 10, QLatin1Char('0'))
        .arg(moment.minute, 2, 10, QLatin1Char('0'));
}

} // namespace

void ScheduleView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());

    painter.save();
    // The clip keeps the scrolled grid and blocks out of the header and band. Those are painted
    // after restore and lie on top.
    painter.setClipRect(QRect(0, gridTop(), viewport()->width(), viewport()->height()));
    paintGrid(painter);
    for (const Block& block : blocks_) {
        const Occurrence& occurrence = occurrences_[block.occurrence];
        paintOccurrence(painter, blockRect(block), occurrence,
                        selectedKey_ && occurrence.key == *selectedKey_, true);
    }
    // The line at the current time, on today only.
    const LocalDateTime now = clock_.now();
    // The column of today. It is negative or past the range when today is not shown, and then no
    // line is drawn.
    const int today = int(first_.daysTo(localTime::dateOf(now)));
    if (today >= 0 && today < days_) {
        const int y = yOfMinute(now.hour * 60 + now.minute);
        painter.setPen(QPen(nowColour, 2));
        painter.drawLine(dayLeft(today), y, dayLeft(today + 1) - 1, y);
        painter.setBrush(nowColour);
        painter.drawEllipse(QPoint(dayLeft(today) + 2, y), 3, 3);
    }
    // Only timed drags get a dashed preview at the dragged times; band drags show none.
    if (drag_ && drag_->active && !drag_->banded) {
        const std::int64_t dayStart = scheduleTime::wallMinutes(localTime::at(first_));
        const std::int64_t start = scheduleTime::wallMinutes(drag_->start) - dayStart;
        const std::int64_t end = scheduleTime::wallMinutes(drag_->end) - dayStart;
        const int day = int(start / minutesPerDay);
        // A preview starting before the first day is not drawn.
        if (start >= 0 && day < days_) {
            const int top = yOfMinute(int(start % minutesPerDay));
            // The bottom is cut at that column's midnight. For example, day 1 22:00 to 02:00 gives
            // top minute 1320, and the end 1560 is clamped to 1440.
            const int bottom = yOfMinute(int(
                std::min<std::int64_t>(end - std::int64_t(day) * minutesPerDay, minutesPerDay)));
            painter.setPen(QPen(Qt::black, 2, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(dayLeft(day) + 1, top, dayWidth() - 6, bottom - top));
        }
    }
    painter.restore();

    paintHeader(painter);
}

void ScheduleView::paintGrid(QPainter& painter) const {
    // yOfMinute includes the scroll, so every row below moves with it.
    const int top = yOfMinute(0);
    const int right = dayLeft(days_);
    for (int hour = 0; hour < 24; ++hour) {
        const int y = top + hour * rowHeight;
        const bool working = hour >= workStartHour && hour < workEndHour;
        painter.fillRect(QRect(timeColumnWidth, y, right - timeColumnWidth, rowHeight),
                         working ? workingHours : restHours);
    }
    // A chosen band is drawn in the header instead.
    const bool showSelection = selectionShown() && !slotBand_;
    if (showSelection) {
        const int from = std::min(slotAnchor_, slotCurrent_);
        const int to = std::max(slotAnchor_, slotCurrent_) + 1;
        // The selection is filled before the lines, so the lines stay visible over it.
        painter.fillRect(
            QRect(dayLeft(slotDay_), top + from * rowHeight, dayWidth(), (to - from) * rowHeight),
            palette().highlight().color().lighter(150));
    }
    for (int hour = 0; hour < 24; ++hour) {
        const int y = top + hour * rowHeight;
        painter.setPen(lineColour);
        painter.drawLine(timeColumnWidth, y, right, y);
        painter.setPen(QPen(lineColour, 1, Qt::DotLine));
        painter.drawLine(timeColumnWidth, y + rowHeight / 2, right, y + rowHeight / 2);
        painter.setPen(palette().text().color());
        // The hour labels are right-aligned in the time column with a 4 px gap.
        painter.drawText(QRect(0, y, timeColumnWidth - 4, rowHeight), Qt::AlignRight | Qt::AlignTop,
                         QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    }
    painter.setPen(lineColour.darker(130));
    // There are days_ + 1 lines, the last one closing the right edge of the final column.
    for (int day = 0; day <= days_; ++day)
        painter.drawLine(dayLeft(day), top, dayLeft(day), top + 24 * rowHeight);
}

void ScheduleView::paintHeader(QPainter& painter) const {
    const QDate today = localTime::dateOf(clock_.now());
    const QLocale locale;
    // The window colour covers everything above the grid, including the leftover strip right of
    // the columns.
    painter.fillRect(QRect(0, 0, viewport()->width(), gridTop()), palette().window());
    for (int day = 0; day < days_; ++day) {
        const QDate date = first_.addDays(day);
        const QRect caption(dayLeft(day), 0, dayWidth(), headerHeight);
        painter.fillRect(caption, date == today ? QColor(255, 214, 120) : QColor(225, 225, 225));
        painter.setPen(lineColour.darker(150));
        painter.drawRect(caption.adjusted(0, 0, -1, -1));
        painter.setPen(palette().text().color());
        // A week's columns are narrow: the weekday and the day are what tell them apart.
        const QString text = days_ == 1 ? locale.toString(date, QLocale::LongFormat)
                                        : locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) +
                                              QLatin1Char(' ') + QString::number(date.day());
        painter.drawText(caption, Qt::AlignCenter, text);
        const QRect band = bandRect(date);
        painter.fillRect(band, QColor(245, 245, 245));
        if (selectionShown() && slotBand_ && slotDay_ == day)
            painter.fillRect(band, palette().highlight().color().lighter(150));
        painter.setPen(lineColour.darker(130));
        painter.drawLine(band.left(), band.top(), band.left(), band.bottom());
    }
    painter.setPen(lineColour.darker(130));
    painter.drawLine(0, gridTop() - 1, viewport()->width(), gridTop() - 1);
    // Bars are painted last, over the band fills. Only day-long timed bars show their times.
    for (const Bar& bar : bars_) {
        const Occurrence& occurrence = occurrences_[bar.occurrence];
        paintOccurrence(painter, barRect(bar), occurrence,
                        selectedKey_ && occurrence.key == *selectedKey_, !occurrence.fields.allDay);
    }
}

void ScheduleView::paintOccurrence(QPainter& painter, const QRect& rect,
                                   const Occurrence& occurrence, bool selected,
                                   bool showTime) const {
    const AppointmentFields& f = occurrence.fields;
    // A chosen occurrence gets a 2 px black outline.
    painter.setPen(QPen(selected ? Qt::black : QColor(90, 90, 90), selected ? 2 : 1));
    painter.setBrush(labelColour(f.label));
    painter.drawRect(rect);
    // A strip on the left says how the time shows to others.
    const QRect strip(rect.left() + 1, rect.top() + 1, 5, rect.height() - 1);
    painter.fillRect(strip, showTimeAsColour(f.showTimeAs));
    if (f.showTimeAs == ShowTimeAs::Tentative)
        painter.fillRect(strip, QBrush(Qt::white, Qt::BDiagPattern));

    // Subject first: in a narrow week column it is what tells appointments apart.
    QString title = QString::fromStdString(f.subject);
    if (!f.location.empty())
        title += QStringLiteral(" (") + QString::fromStdString(f.location) + QLatin1Char(')');
    if (occurrence.recurring)
        title += QStringLiteral(" \u21bb");
    const QString time = hhmm(f.start) + QChar(0x2013) + hhmm(f.end);
    const QRect area = rect.adjusted(8, 1, -2, -1);
    QFont bold = painter.font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics plainMetrics(painter.font());
    painter.setPen(Qt::black);
    painter.save();
    painter.setClipRect(area);
    painter.setFont(bold);
    // When two lines do not fit, the time goes before the subject on one line.
    if (showTime && area.height() < boldMetrics.height() + plainMetrics.height()) {
        // One line only: the time and the subject together.
        painter.drawText(
            area, Qt::AlignLeft | Qt::AlignTop,
            boldMetrics.elidedText(time + QLatin1Char(' ') + title, Qt::ElideRight, area.width()));
    } else {
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop,
                         boldMetrics.elidedText(title, Qt::ElideRight, area.width()));
        if (showTime) {
            // The restore drops the clip along with the bold font, so the clip is set again. The
            // time is drawn in the widget font one bold line below the title.
            painter.restore();
            painter.save();
            painter.setClipRect(area);
            painter.setFont(font());
            painter.drawText(area.adjusted(0, boldMetrics.height(), 0, 0),
                             Qt::AlignLeft | Qt::AlignTop,
                             plainMetrics.elidedText(time, Qt::ElideRight, area.width()));
        }
    }
    painter.restore();
}

} // namespace kelvaro
