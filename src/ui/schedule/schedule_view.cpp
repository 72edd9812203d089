// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/schedule/schedule_view.h"

#include "core/schedule/appointment_store.h"
#include "core/schedule/schedule_time.h"
#include "ui/schedule/local_time.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace kelvaro {

namespace {

constexpr int minutesPerDay = 24 * 60;

} // namespace

ScheduleView::ScheduleView(const AppointmentStore& store, const Clock& clock, QWidget* parent)
    : QAbstractScrollArea(parent), store_(store), clock_(clock), cache_(store) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One arrow click scrolls half a row, which is half an hour.
    verticalScrollBar()->setSingleStep(rowHeight / 2);
    // Tracking makes mouseMoveEvent arrive with no button held, so the cursor can change over a
    // piece's lower edge.
    viewport()->setMouseTracking(true);
    const LocalDateTime now = clock_.now();
    // The view starts on today with one day until showDays gives it a range.
    first_ = localTime::dateOf(now);
    // The line at the current time moves on by itself.
    minuteTimer_ = new QTimer(this);
    // Each paint reads the clock again. Between other repaints, the line can trail the real time
    // by less than a minute.
    minuteTimer_->setInterval(60 * 1000);
    connect(minuteTimer_, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    minuteTimer_->start();
}

void ScheduleView::showDays(const QDate& first, int count) {
    // Chosen slots and a drag belong to a column layout, so they are dropped only when the range
    // changes. A chosen occurrence stays if reload still finds it.
    if (first != first_ || count != days_) {
        slotDay_ = -1;
        drag_.reset();
    }
    first_ = first;
    // At least one day is shown, so dayWidth never divides by zero. A count of 0 or less shows one
    // day.
    days_ = std::max(1, count);
    reload();
}

void ScheduleView::reload() {
    // Kept by the cache: the same days again, before the store changes, cost a copy.
    occurrences_ = cache_.between(localTime::at(first_), localTime::at(first_.addDays(days_)));
    // The selection survives only if its key is still among the new occurrences, for example after
    // a store change that deleted it.
    if (selectedKey_ && std::none_of(occurrences_.begin(), occurrences_.end(),
                                     [&](const Occurrence& o) { return o.key == *selectedKey_; }))
        selectedKey_.reset();
    // The drag holds an index into the occurrences just replaced, so it cannot be kept.
    drag_.reset();
    layOut();
    updateScrollRange();
    viewport()->update();
}

void ScheduleView::layOut() {
    blocks_.clear();
    bars_.clear();
    // Every position below is in wall minutes counted from the first shown day's midnight.
    const std::int64_t firstMinute = scheduleTime::wallMinutes(localTime::at(first_));
    for (std::size_t i = 0; i < occurrences_.size(); ++i) {
        const AppointmentFields& f = occurrences_[i].fields;
        const std::int64_t start = scheduleTime::wallMinutes(f.start) - firstMinute;
        const std::int64_t end = scheduleTime::wallMinutes(f.end) - firstMinute;
        // Day-long timed occurrences go to the band as well. For example, Monday 09:00 to Tuesday
        // 09:00 gives 1440 minutes and becomes a bar.
        if (f.allDay || end - start >= minutesPerDay) {
            // A start before the first day gives negative minutes, which are clamped to column 0.
            const int firstDay = static_cast<int>(std::max<std::int64_t>(0, start / minutesPerDay));
            // The end is exclusive. An all-day 00:00 to the next 00:00 gives start 0 and last
            // 1439, so it covers only column 0. A zero-length occurrence uses its start.
            const std::int64_t last = end > start ? end - 1 : start;
            const int lastDay =
                static_cast<int>(std::min<std::int64_t>(days_ - 1, last / minutesPerDay));
            bars_.push_back({i, firstDay, lastDay, 0});
            continue;
        }
        // A timed occurrence gets one block per column it touches. For example, 23:00 to 01:00
        // from day 0 gives day 0 minutes 1380–1440 and day 1 minutes 0–60.
        for (int day = 0; day < days_; ++day) {
            const std::int64_t dayStart = std::int64_t(day) * minutesPerDay;
            const std::int64_t dayEnd = dayStart + minutesPerDay;
            // The overlap test is strict, so an occurrence ending exactly at midnight gets no
            // piece on the next day. One whose end is not after its start is placed on the day of
            // its start.
            const bool inDay = end > start ? start < dayEnd && end > dayStart
                                           : start >= dayStart && start < dayEnd;
            if (!inDay)
                continue;
            blocks_.push_back({i,
                               day,
                               int(std::max(start, dayStart) - dayStart),
                               int(std::min(end, dayEnd) - dayStart),
                               {}});
        }
    }

    // Each day's blocks are placed apart on their own. The spans are lengthened as they are drawn,
    // so short blocks are not overlapped by what follows them. placed[i] belongs to inDay[i] by
    // order. The pointers stay valid because blocks_ is not resized here.
    for (int day = 0; day < days_; ++day) {
        std::vector<Span> spans;
        std::vector<Block*> inDay;
        for (Block& block : blocks_) {
            if (block.day != day)
                continue;
            spans.push_back({block.startMinute,
                             std::max(block.endMinute, block.startMinute + shortestShownMinutes)});
            inDay.push_back(&block);
        }
        const std::vector<SideBySide> placed = placeSideBySide(spans);
        for (std::size_t i = 0; i < inDay.size(); ++i)
            inDay[i]->place = placed[i];
    }

    // The band's rows: each bar in the first row free over all its days.
    std::stable_sort(bars_.begin(), bars_.end(), [](const Bar& a, const Bar& b) {
        if (a.firstDay != b.firstDay)
            return a.firstDay < b.firstDay;
        return a.lastDay - a.firstDay > b.lastDay - b.firstDay;
    });
    // rowFreeFrom[r] is the first column from which row r is free.
    std::vector<int> rowFreeFrom;
    for (Bar& bar : bars_) {
        // Each bar takes the lowest row free at its first day. For example, A 0..2 takes row 0, B
        // 1..1 takes row 1, and C 3..4 takes row 0 again.
        auto row = std::find_if(rowFreeFrom.begin(), rowFreeFrom.end(),
                                [&](int freeFrom) { return freeFrom <= bar.firstDay; });
        if (row == rowFreeFrom.end()) {
            rowFreeFrom.push_back(bar.lastDay + 1);
            bar.row = int(rowFreeFrom.size()) - 1;
        } else {
            *row = bar.lastDay + 1;
            bar.row = int(row - rowFreeFrom.begin());
        }
    }
    bandRows_ = int(rowFreeFrom.size());
}

void ScheduleView::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    drag_.reset();
    viewport()->update();
}

void ScheduleView::setSelectionNeedsFocus(bool needsFocus) {
    selectionNeedsFocus_ = needsFocus;
    viewport()->update();
}

// This covers only chosen slots. A chosen occurrence is shown whether or not the view has focus.
bool ScheduleView::selectionShown() const {
    return slotDay_ >= 0 && (!selectionNeedsFocus_ || hasFocus());
}

std::optional<Occurrence> ScheduleView::selectedOccurrence() const {
    // The occurrence is looked up by key and returned as a copy, so the caller keeps it across a
    // reload.
    if (selectedKey_)
        for (const Occurrence& occurrence : occurrences_)
            if (occurrence.key == *selectedKey_)
                return occurrence;
    return std::nullopt;
}

std::optional<ScheduleView::Slots> ScheduleView::selectedSlots() const {
    if (slotDay_ < 0)
        return std::nullopt;
    const QDate day = first_.addDays(slotDay_);
    if (slotBand_)
        return Slots{localTime::at(day), localTime::at(day.addDays(1)), true};
    // The hours are inclusive on both ends. For example, anchor 14 and current 10 give 10:00 to
    // 15:00. Hour 23 ends at the next day's midnight rather than at hour 24.
    const int from = std::min(slotAnchor_, slotCurrent_);
    const int to = std::max(slotAnchor_, slotCurrent_) + 1;
    return Slots{localTime::at(day, from * 60),
                 to == 24 ? localTime::at(day.addDays(1)) : localTime::at(day, to * 60), false};
}

int ScheduleView::bandHeight() const {
    // The band has 4 px of padding and is at least one row tall even when empty, 22 px in all.
    return 4 + std::max(1, bandRows_) * barHeight;
}

int ScheduleView::gridTop() const {
    return headerHeight + bandHeight();
}

int ScheduleView::dayWidth() const {
    // Integer division leaves a few pixels right of the last column; dayAt answers -1 there.
    return std::max(1, (viewport()->width() - timeColumnWidth) / days_);
}

int ScheduleView::dayLeft(int day) const {
    return timeColumnWidth + day * dayWidth();
}

int ScheduleView::yOfMinute(int minute) const {
    // Minutes map at half a pixel each. For example, minute 90 is 45 px below the grid top, less
    // the scroll offset.
    return gridTop() + minute * rowHeight / 60 - verticalScrollBar()->value();
}

int ScheduleView::dayAt(int x) const {
    if (x < timeColumnWidth)
        return -1;
    const int day = (x - timeColumnWidth) / dayWidth();
    return day < days_ ? day : -1;
}

QRect ScheduleView::slotRect(const QDate& day, int hour) const {
    const int column = int(first_.daysTo(day));
    if (column < 0 || column >= days_)
        return {};
    // Days outside the shown range give an empty rect.
    return {dayLeft(column), yOfMinute(hour * 60), dayWidth(), rowHeight};
}

QRect ScheduleView::bandRect(const QDate& day) const {
    const int column = int(first_.daysTo(day));
    if (column < 0 || column >= days_)
        return {};
    return {dayLeft(column), headerHeight, dayWidth(), bandHeight()};
}

QRect ScheduleView::blockRect(const Block& block) const {
    const int left = dayLeft(block.day) + 1;
    const int width = dayWidth() - 6; // a free strip on the right, to click the slots behind
    // The column and the column count come from placeSideBySide in layOut.
    const int columnWidth = std::max(1, width / block.place.columns);
    const int top = yOfMinute(block.startMinute);
    const int bottom =
        yOfMinute(std::max(block.endMinute, block.startMinute + shortestShownMinutes));
    return {left + block.place.column * columnWidth, top, columnWidth - 1, bottom - top - 1};
}

QRect ScheduleView::barRect(const Bar& bar) const {
    const int left = dayLeft(bar.firstDay) + 2;
    // The right edge is taken from the next column's left, so the bar covers whole columns.
    const int right = dayLeft(bar.lastDay + 1) - 3;
    return {left, headerHeight + 2 + bar.row * barHeight, right - left, barHeight - 2};
}

QVector<QRect> ScheduleView::occurrenceRects(const OccurrenceKey& key) const {
    QVector<QRect> rects;
    for (const Bar& bar : bars_)
        if (occurrences_[bar.occurrence].key == key)
            rects << barRect(bar);
    for (const Block& block : blocks_)
        if (occurrences_[block.occurrence].key == key)
            rects << blockRect(block);
    return rects;
}

void ScheduleView::updateScrollRange() {
    // The grid is 24 rows, 720 px tall. Only the part below the header and band scrolls. Band
    // height changes with bandRows_, so reload calls this too.
    const int visible = std::max(0, viewport()->height() - gridTop());
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setRange(0, std::max(0, 24 * rowHeight - visible));
}

void ScheduleView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    // The range is set above first, so the 240 px offset for 08:00 is not clamped by an empty
    // range.
    if (!scrolledToWork_) {
        // The working day is what the user comes for.
        verticalScrollBar()->setValue(workStartHour * rowHeight);
        scrolledToWork_ = true;
    }
}

ScheduleView::Hit ScheduleView::hitAt(const QPoint& point) const {
    Hit hit;
    hit.day = dayAt(point.x());
    // Points in the time column, right of the last column, or on the day headings hit nothing.
    if (hit.day < 0 || point.y() < headerHeight)
        return hit;
    if (point.y() < gridTop()) {
        for (const Bar& bar : bars_)
            if (barRect(bar).contains(point)) {
                hit.kind = Hit::Piece;
                hit.banded = true;
                hit.occurrence = bar.occurrence;
                return hit;
            }
        hit.kind = Hit::BandSlot;
        return hit;
    }
    // The last drawn lies on top: look from the end.
    for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
        const QRect rect = blockRect(*block);
        if (rect.contains(point)) {
            hit.kind = Hit::Piece;
            hit.occurrence = block->occurrence;
            // Resizing is offered only within the lowest 4 px, and only on the piece that holds
            // the real end. The first day's piece of an occurrence running past midnight ends at
            // minute 1440, so it does not qualify.
            hit.endEdge =
                point.y() >= rect.bottom() - 4 &&
                block->endMinute ==
                    scheduleTime::wallMinutes(occurrences_[block->occurrence].fields.end) -
                        scheduleTime::wallMinutes(localTime::at(first_.addDays(block->day)));
            return hit;
        }
    }
    // Points here are at or below the grid top, so the minute is not negative. Below hour 24
    // nothing is hit.
    const int minute = (point.y() - gridTop() + verticalScrollBar()->value()) * 60 / rowHeight;
    if (minute < 0 || minute >= minutesPerDay)
        return hit;
    hit.kind = Hit::Slot;
    hit.hour = minute / 60;
    return hit;
}

void ScheduleView::select(const Hit& hit, bool extend) {
    switch (hit.kind) {
    case Hit::Nothing:
        return;
    case Hit::Piece:
        // Choosing an occurrence clears the chosen slots, and choosing slots clears the
        // occurrence. Only one kind of selection exists at a time.
        selectedKey_ = occurrences_[hit.occurrence].key;
        slotDay_ = -1;
        break;
    case Hit::Slot:
    case Hit::BandSlot: {
        selectedKey_.reset();
        const bool band = hit.kind == Hit::BandSlot;
        // Shift extends only timed slots of the same day. Anywhere else it starts a new selection.
        if (extend && slotDay_ == hit.day && slotBand_ == band && !band) {
            slotCurrent_ = hit.hour;
        } else {
            slotDay_ = hit.day;
            slotAnchor_ = slotCurrent_ = hit.hour;
            slotBand_ = band;
        }
        break;
    }
    }
    viewport()->update();
}

void ScheduleView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = hitAt(event->position().toPoint());
    select(hit, event->modifiers() & Qt::ShiftModifier);
    // The drag is only prepared here. It starts moving after the pointer passes the drag distance,
    // with times preset to the occurrence's own.
    if (hit.kind == Hit::Piece && !readOnly_) {
        const Occurrence& occurrence = occurrences_[hit.occurrence];
        drag_ = Drag{hit.occurrence,
                     hit.endEdge,
                     hit.banded,
                     event->position().toPoint(),
                     false,
                     occurrence.fields.start,
                     occurrence.fields.end};
    }
}

void ScheduleView::dragTo(const QPoint& point) {
    const Occurrence& occurrence = occurrences_[drag_->occurrence];
    const int fromDay = dayAt(drag_->from.x());
    // The x is clamped so a pointer past either side counts as the nearest column. A column offset
    // that cannot be found moves by no days.
    const int toDay = dayAt(std::clamp(point.x(), timeColumnWidth, viewport()->width() - 1));
    const int days = fromDay >= 0 && toDay >= 0 ? toDay - fromDay : 0;
    int minutes = 0;
    if (!drag_->banded) {
        minutes = (point.y() - drag_->from.y()) * 60 / rowHeight;
        // The vertical move is rounded to the nearest 15 minutes, halves away from zero. For
        // example, 40 px down is 80 minutes, and (80+7)/15*15 gives 75. Band drags move only by
        // days.
        minutes = (minutes + (minutes >= 0 ? snapMinutes / 2 : -snapMinutes / 2)) / snapMinutes *
                  snapMinutes;
    }
    const LocalDateTime& start = occurrence.fields.start;
    const LocalDateTime& end = occurrence.fields.end;
    if (drag_->resize) {
        drag_->start = start;
        // A resize moves only the end, ignores the day offset, and keeps the end at least 15
        // minutes after the start.
        drag_->end = std::max(scheduleTime::addMinutes(end, minutes),
                              scheduleTime::addMinutes(start, snapMinutes));
    } else {
        drag_->start = scheduleTime::addMinutes(scheduleTime::addDays(start, days), minutes);
        drag_->end = scheduleTime::addMinutes(scheduleTime::addDays(end, days), minutes);
    }
}

void ScheduleView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        const Hit hit = hitAt(point);
        viewport()->setCursor(!readOnly_ && hit.kind == Hit::Piece && hit.endEdge
                                  ? Qt::SizeVerCursor
                                  : Qt::ArrowCursor);
        return;
    }
    if (drag_) {
        // Below the drag distance a press stays a click and nothing moves.
        if (!drag_->active &&
            (point - drag_->from).manhattanLength() < QApplication::startDragDistance())
            return;
        drag_->active = true;
        dragTo(point);
        viewport()->update();
        return;
    }
    // Dragging over free slots of one day chooses them all.
    const Hit hit = hitAt(point);
    if (hit.kind == Hit::Slot && hit.day == slotDay_ && !slotBand_) {
        slotCurrent_ = hit.hour;
        viewport()->update();
    }
}

void ScheduleView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !drag_)
        return;
    // The drag is copied before reset because the signal is emitted after the preview is cleared.
    const Drag drag = *drag_;
    drag_.reset();
    viewport()->update();
    const Occurrence& occurrence = occurrences_[drag.occurrence];
    // Nothing is emitted for a drag that never started or that ended at the original times.
    if (drag.active && (drag.start != occurrence.fields.start || drag.end != occurrence.fields.end))
        emit timeChangeRequested(occurrence, drag.start, drag.end);
}

void ScheduleView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    drag_.reset();
    const Hit hit = hitAt(event->position().toPoint());
    select(hit, false);
    // Occurrences open on double-click even when read-only; only creating is refused.
    if (hit.kind == Hit::Piece) {
        emit openRequested(occurrences_[hit.occurrence]);
    } else if ((hit.kind == Hit::Slot || hit.kind == Hit::BandSlot) && !readOnly_) {
        // select above has just chosen this slot, so the slots are present.
        const Slots chosen = *selectedSlots();
        emit createRequested(chosen.start, chosen.end, chosen.allDay);
    }
}

void ScheduleView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const auto occurrence = selectedOccurrence())
            emit openRequested(*occurrence);
        else if (const auto chosen = selectedSlots(); chosen && !readOnly_)
            emit createRequested(chosen->start, chosen->end, chosen->allDay);
        return;
    case Qt::Key_Delete:
        if (const auto occurrence = selectedOccurrence(); occurrence && !readOnly_)
            emit deleteRequested(*occurrence);
        return;
    case Qt::Key_Escape:
        // Escape cancels a drag with no signal. Otherwise it goes to the base class, as do the
        // keys that scroll.
        if (drag_) {
            drag_.reset();
            viewport()->update();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ScheduleView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The repaint is needed because selectionShown depends on focus.
    viewport()->update();
}

void ScheduleView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace kelvaro
