// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/calendar/month_calendar.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

namespace kelvaro {

// Listed Monday first and indexed by grid column, which matches firstShownDate starting every grid
// on a Monday.
const QStringList MonthCalendar::weekdayHeadings{
    QStringLiteral("M"),  QStringLiteral("Tu"), QStringLiteral("W"), QStringLiteral("Th"),
    QStringLiteral("F"),  QStringLiteral("Sa"), QStringLiteral("Su")};

namespace {

// The title and heading strips sit above the grid, and cellSize subtracts both before dividing the
// rest among the weeks; at a height of 330 that gives (330 - 26 - 22) / 6 = 47 pixels per row.
constexpr int titleHeight = 26;
constexpr int headingHeight = 22;
// Bold numbers use emphasisColour, today's frame uses todayFrame, and anniversary dots and notes
// use markColour.
const QColor emphasisColour(0, 0, 255);
const QColor todayFrame(200, 0, 0);
const QColor markColour(220, 80, 0);

} // namespace

// StrongFocus lets the grid take keyboard navigation. WA_OpaquePaintEvent is possible because
// paintEvent fills the whole rectangle with the Base colour before drawing.
MonthCalendar::MonthCalendar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    auto arrowButton = [this](Qt::ArrowType arrow, const QString& name, const QString& tip) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setArrowType(arrow);
        button->setAutoRaise(true);
        button->setToolTip(tip);
        // The grid keeps the focus, so the arrows keep moving the day after a click here.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    previous_ = arrowButton(Qt::LeftArrow, QStringLiteral("PreviousMonth"),
                            QStringLiteral("Previous month (Page Up)"));
    next_ = arrowButton(Qt::RightArrow, QStringLiteral("NextMonth"),
                        QStringLiteral("Next month (Page Down)"));
    connect(previous_, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { stepMonth(1); });
    // Starts on the system date until the owner calls setToday or setSelectedDate. The shown month
    // is set directly, so construction emits no shownMonthChanged.
    const QDate now = QDate::currentDate();
    today_ = now;
    selected_ = now;
    shownYear_ = now.year();
    shownMonth_ = now.month();
}

void MonthCalendar::setDayLookup(DayLookup lookup) {
    // Repaints so that the new lookup's answers show right away.
    lookup_ = std::move(lookup);
    update();
}

void MonthCalendar::setSelectedDate(const QDate& date) {
    // Invalid dates are ignored. A valid one may still emit shownMonthChanged through showMonth,
    // but never clicked.
    if (!date.isValid())
        return;
    selected_ = date;
    showMonth(date.year(), date.month());
    update();
}

void MonthCalendar::setToday(const QDate& date) {
    today_ = date;
    update();
}

void MonthCalendar::showMonth(int year, int month) {
    // The same month returns early, so it causes no repaint and no signal. A year and month that
    // make no valid first day, such as month 13, are dropped.
    if (year == shownYear_ && month == shownMonth_)
        return;
    if (!QDate(year, month, 1).isValid())
        return;
    shownYear_ = year;
    shownMonth_ = month;
    setAccessibleDescription(titleText());
    update();
    emit shownMonthChanged(year, month);
}

QDate MonthCalendar::firstShownDate() const {
    const QDate first(shownYear_, shownMonth_, 1);
    // QDate numbers Monday 1 to Sunday 7. For 1 March 2024, a Friday (5), the result is
    // addDays(-4), which is 26 February; a first that is a Monday starts the grid itself.
    return first.addDays(1 - first.dayOfWeek());
}

void MonthCalendar::stepMonth(int months) {
    // Steps from the first of the month, so the day never has to be clamped; negative counts go
    // back.
    const QDate first = QDate(shownYear_, shownMonth_, 1).addMonths(months);
    showMonth(first.year(), first.month());
}

QString MonthCalendar::titleText() const {
    return QLocale::system().standaloneMonthName(shownMonth_, QLocale::LongFormat) +
           QLatin1Char(' ') + QString::number(shownYear_);
}

QRect MonthCalendar::titleRect() const {
    return {0, 0, width(), titleHeight};
}

QSize MonthCalendar::cellSize() const {
    // Integer division leaves spare pixels. A width of 300 gives cells 42 wide, so the grid is 294
    // wide.
    return {width() / 7, (height() - titleHeight - headingHeight) / weeksShown};
}

QRect MonthCalendar::headingRect(int column) const {
    const QSize cell = cellSize();
    return {gridRect().left() + column * cell.width(), titleHeight, cell.width(), headingHeight};
}

QRect MonthCalendar::gridRect() const {
    const QSize cell = cellSize();
    // Centres the grid in the spare width: (300 - 294) / 2 = 3.
    const int left = (width() - 7 * cell.width()) / 2;
    return {left, titleHeight + headingHeight, 7 * cell.width(), weeksShown * cell.height()};
}

QRect MonthCalendar::dayRect(const QDate& date) const {
    // Index 0 to 41 is the date's place in the grid; its row is index / 7 and its column is index
    // % 7.
    const qint64 index = firstShownDate().daysTo(date);
    if (index < 0 || index >= 7 * weeksShown)
        return {};
    const QSize cell = cellSize();
    const QRect grid = gridRect();
    return {grid.left() + int(index % 7) * cell.width(), grid.top() + int(index / 7) * cell.height(),
            cell.width(), cell.height()};
}

QDate MonthCalendar::dateAt(const QPoint& point) const {
    const QRect grid = gridRect();
    const QSize cell = cellSize();
    // A point outside the grid, or a cell with no size, gives an invalid QDate, which choose
    // ignores.
    if (!grid.contains(point) || cell.width() <= 0 || cell.height() <= 0)
        return {};
    const int column = (point.x() - grid.left()) / cell.width();
    const int row = (point.y() - grid.top()) / cell.height();
    return firstShownDate().addDays(row * 7 + column);
}

QSize MonthCalendar::sizeHint() const {
    // Preferred rows are 40 pixels high; minimumSizeHint allows cells of 24 by 20.
    return {300, titleHeight + headingHeight + weeksShown * 40};
}

QSize MonthCalendar::minimumSizeHint() const {
    return {7 * 24, titleHeight + headingHeight + weeksShown * 20};
}

void MonthCalendar::placeButtons() {
    // The arrows are square, 4 pixels less than the title strip and inset by 2. They are placed on
    // resize because the next arrow follows the width.
    const int side = titleHeight - 4;
    previous_->setGeometry(2, 2, side, side);
    next_->setGeometry(width() - side - 2, 2, side, side);
}

void MonthCalendar::resizeEvent(QResizeEvent*) {
    placeButtons();
}

void MonthCalendar::changeEvent(QEvent* event) {
    // Painting reads the font and palette each time, so a change to either only needs a repaint.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void MonthCalendar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));

    QFont titleFont = font();
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(titleRect(), Qt::AlignCenter, titleText());

    painter.setFont(font());
    painter.setPen(colours.color(QPalette::PlaceholderText));
    for (int column = 0; column < 7; ++column)
        painter.drawText(headingRect(column), Qt::AlignCenter, weekdayHeadings[column]);
    const QRect grid = gridRect();
    // A separator line runs one pixel above the first row, under the headings.
    painter.drawLine(grid.left(), grid.top() - 1, grid.right(), grid.top() - 1);

    QFont noteFont = font();
    // The note is 5/8 of the number's pixel size, so 16 gives 10. A font sized in points has no
    // pixel size and falls back to 10; the result is never below 8.
    noteFont.setPixelSize(std::max(8, font().pixelSize() > 0 ? font().pixelSize() * 5 / 8 : 10));
    noteFont.setBold(false);
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetrics numberMetrics(font());
    const QFontMetrics noteMetrics(noteFont);

    QDate day = firstShownDate();
    // Walks all 42 cells, moving the date on together with the index.
    for (int index = 0; index < 7 * weeksShown; ++index, day = day.addDays(1)) {
        const QRect cell = dayRect(day);
        const bool inMonth = day.month() == shownMonth_;
        if (day == selected_) {
            QColor fill = colours.color(QPalette::Highlight);
            // The selection is filled translucent and stronger while the grid has focus, inset one
            // pixel so neighbouring fills do not touch.
            fill.setAlpha(hasFocus() ? 90 : 50);
            painter.fillRect(cell.adjusted(1, 1, -1, -1), fill);
        }
        if (day == today_) {
            painter.setPen(QPen(todayFrame, 1));
            // Trims the right and bottom edges by 2 so the 1-pixel pen stays inside the cell.
            painter.drawRect(cell.adjusted(1, 1, -2, -2));
        }
        // Without a lookup every day draws as plain.
        const DayLook look = lookup_ ? lookup_(day) : DayLook{};
        // The note only shows when the cell is tall enough for both lines; otherwise the number
        // alone is centred.
        const bool withNote = !look.note.isEmpty() &&
                              cell.height() >= numberMetrics.height() + noteMetrics.height();
        QRect numberArea = cell;
        if (withNote)
            numberArea.setHeight(cell.height() - noteMetrics.height());
        const QFont& numberFont = look.emphasised ? boldFont : font();
        painter.setFont(numberFont);
        // Emphasis wins over the grey used for the neighbouring months' days.
        painter.setPen(look.emphasised ? emphasisColour
                                       : colours.color(inMonth ? QPalette::Text
                                                               : QPalette::PlaceholderText));
        painter.drawText(numberArea, withNote ? Qt::AlignHCenter | Qt::AlignBottom : Qt::AlignCenter,
                         QString::number(day.day()));
        if (withNote) {
            // An anniversary colours the note, as wall calendars print festivals in red.
            painter.setFont(noteFont);
            painter.setPen(look.marked ? markColour : colours.color(QPalette::PlaceholderText));
            const QRect noteArea(cell.left(), numberArea.bottom() + 1, cell.width(),
                                 noteMetrics.height());
            // The note is elided to the cell width less 2 pixels.
            painter.drawText(noteArea, Qt::AlignHCenter | Qt::AlignTop,
                             noteMetrics.elidedText(look.note, Qt::ElideRight, cell.width() - 2));
        }
        if (look.marked) {
            // A dot right of the number, where it cannot be taken for the next row's.
            const QFontMetrics drawn(numberFont);
            const int numberWidth = drawn.horizontalAdvance(QString::number(day.day()));
            const qreal y = withNote ? numberArea.bottom() - drawn.height() / 2.0
                                     : cell.center().y();
            // Antialiasing is turned on only for the dot and then off again, so frames and lines
            // stay crisp.
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(markColour);
            painter.drawEllipse(QPointF(cell.center().x() + numberWidth / 2.0 + 5.0, y), 2.5, 2.5);
            painter.setBrush(Qt::NoBrush);
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
    }
    if (hasFocus()) {
        painter.setPen(QPen(colours.color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void MonthCalendar::choose(const QDate& date) {
    // Ignores invalid dates. A valid day emits clicked even when it was already selected.
    if (!date.isValid())
        return;
    selected_ = date;
    showMonth(date.year(), date.month());
    update();
    emit clicked(date);
}

void MonthCalendar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Takes focus before choosing, so the arrow keys work straight after a click.
    setFocus(Qt::MouseFocusReason);
    choose(dateAt(event->position().toPoint()));
}

void MonthCalendar::keyPressEvent(QKeyEvent* event) {
    QDate target;
    switch (event->key()) {
    case Qt::Key_Left:
        target = selected_.addDays(-1);
        break;
    case Qt::Key_Right:
        target = selected_.addDays(1);
        break;
    case Qt::Key_Up:
        target = selected_.addDays(-7);
        break;
    case Qt::Key_Down:
        target = selected_.addDays(7);
        break;
    case Qt::Key_PageUp:
        // addMonths clamps the day, so 31 March 2024 with Page Up gives 29 February.
        target = selected_.addMonths(-1);
        break;
    case Qt::Key_PageDown:
        target = selected_.addMonths(1);
        break;
    case Qt::Key_Home:
        target = QDate(selected_.year(), selected_.month(), 1);
        break;
    case Qt::Key_End:
        target = QDate(selected_.year(), selected_.month(), selected_.daysInMonth());
        break;
    case Qt::Key_T:
        target = today_;
        break;
    default:
        // Keys not listed go to the base class.
        QWidget::keyPressEvent(event);
        return;
    }
    choose(target);
}

void MonthCalendar::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units. Turning forward goes back a month. Deltas under 120 give no
    // step and are not added up, and the event is always accepted so the parent does not scroll.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        stepMonth(-steps);
    event->accept();
}

} // namespace kelvaro
