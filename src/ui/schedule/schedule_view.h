// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment.h"
#include "core/schedule/occurrence_cache.h"
#include "core/schedule/side_by_side.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <optional>
#include <vector>

class QTimer;

namespace kelvaro {

class AppointmentStore;

// The day and week views: one column per day with one-hour rows, the all-day appointments
// in a band above, a line at the current time on today. The occurrences of the days shown
// are expanded once per range and change of the store (reload), never while painting: a
// large store takes a noticeable moment to expand.
class ScheduleView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int rowHeight = 30; // one hour: two lines of text
    static constexpr int timeColumnWidth = 48;
    static constexpr int headerHeight = 20;
    static constexpr int barHeight = 18;
    static constexpr int workStartHour = 8;
    static constexpr int workEndHour = 18;
    // Shorter occurrences are drawn, and placed, this long, so their text can be read.
    static constexpr int shortestShownMinutes = 30;
    static constexpr int snapMinutes = 15;

    ScheduleView(const AppointmentStore& store, const Clock& clock, QWidget* parent = nullptr);

    // Shows `count` days from `first` and expands their occurrences.
    void showDays(const QDate& first, int count);
    // Expands the shown days again after the appointments changed.
    void reload();
    QDate firstDay() const { return first_; }
    int dayCount() const { return days_; }

    // Nothing can be created, moved or deleted; appointments still open to be looked at.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // The chosen slots show only while the view has the keyboard focus.
    void setSelectionNeedsFocus(bool needsFocus);
    bool selectionShown() const;

    const std::vector<Occurrence>& occurrences() const { return occurrences_; }
    // The view's expansions of the store, for whatever beside it shows the same
    // appointments (the month calendars' days with occurrences): a range is expanded once.
    OccurrenceCache& occurrenceCache() { return cache_; }
    std::optional<Occurrence> selectedOccurrence() const;
    // The chosen slots as a start and end; nothing when none are chosen.
    struct Slots {
        LocalDateTime start;
        LocalDateTime end;
        bool allDay = false;
    };
    std::optional<Slots> selectedSlots() const;

    // Where things are drawn, in viewport coordinates (for tests and the pointer).
    QRect slotRect(const QDate& day, int hour) const;
    QRect bandRect(const QDate& day) const;
    // Every piece of the occurrence (one per day column for a timed one over midnight).
    QVector<QRect> occurrenceRects(const OccurrenceKey& key) const;

signals:
    void createRequested(const LocalDateTime& start, const LocalDateTime& end, bool allDay);
    void openRequested(const Occurrence& occurrence);
    void deleteRequested(const Occurrence& occurrence);
    // Dragged to another time, or its end dragged.
    void timeChangeRequested(const Occurrence& occurrence, const LocalDateTime& start,
                             const LocalDateTime& end);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A timed piece of an occurrence within one day column, in minutes of that day.
    struct Block {
        std::size_t occurrence;
        int day;
        int startMinute;
        int endMinute;
        SideBySide place;
    };
    // An all-day (or day-long) occurrence in the band, over day columns first..last.
    struct Bar {
        std::size_t occurrence;
        int firstDay;
        int lastDay;
        int row;
    };
    struct Hit {
        enum Kind { Nothing, Piece, Slot, BandSlot } kind = Nothing;
        std::size_t occurrence = 0;
        bool endEdge = false; // on the lower edge of a timed piece: dragging resizes
        bool banded = false;
        int day = -1;
        int hour = 0;
    };
    struct Drag {
        std::size_t occurrence;
        bool resize;
        bool banded;
        QPoint from;
        bool active = false;
        LocalDateTime start;
        LocalDateTime end;
    };

    void layOut();
    void updateScrollRange();
    int bandHeight() const;
    int gridTop() const;
    int dayWidth() const;
    int dayLeft(int day) const;
    int yOfMinute(int minute) const;
    int dayAt(int x) const;
    QRect blockRect(const Block& block) const;
    QRect barRect(const Bar& bar) const;
    Hit hitAt(const QPoint& point) const;
    void select(const Hit& hit, bool extend);
    void dragTo(const QPoint& point);
    void paintHeader(QPainter& painter) const;
    void paintGrid(QPainter& painter) const;
    void paintOccurrence(QPainter& painter, const QRect& rect, const Occurrence& occurrence,
                         bool selected, bool showTime) const;

    const AppointmentStore& store_;
    const Clock& clock_;
    OccurrenceCache cache_;
    QDate first_;
    int days_ = 1;
    bool readOnly_ = false;
    bool selectionNeedsFocus_ = false;
    bool scrolledToWork_ = false;

    std::vector<Occurrence> occurrences_;
    std::vector<Block> blocks_;
    std::vector<Bar> bars_;
    int bandRows_ = 0;

    std::optional<OccurrenceKey> selectedKey_;
    // Chosen slots: one day, hours anchor..current (either order), or the band of that day.
    int slotDay_ = -1;
    int slotAnchor_ = 0;
    int slotCurrent_ = 0;
    bool slotBand_ = false;
    std::optional<Drag> drag_;
    QTimer* minuteTimer_ = nullptr;
};

} // namespace kelvaro
