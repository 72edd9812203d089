// SPDX-License-Identifier: GPL-3.0-or-later
#include "desk/essay_renderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kelvaro {

namespace {

// Blank space kept around the text on every side, in logical pixels. Widths and heights below add
// it twice.
constexpr int padding = 8;
// This is also the narrowest the text column gets, so an essay made only of rules or empty lines
// still has some width.
constexpr int minimumTextWidth = 80;

// Bounded, so a long-running program does not collect every line it ever showed.
template <class Cache> void makeRoom(Cache& cache) {
    // At 512 entries the whole cache is emptied before the next insertion, so it never holds more
    // than 512.
    if (cache.size() >= 512)
        cache.clear();
}

} // namespace

void EssayRenderer::setFont(const QFont& font) {
    font_ = font;
    // Both caches hold results measured with the old font, so they are dropped together.
    layouts_.clear();
    fittedLines_.clear();
}

void EssayRenderer::setMaximumSize(const QSize& size) {
    // Cut lines are keyed by their text alone and made for one width, so they are dropped only
    // when the size really changes. Layouts do not depend on the size and are kept.
    if (size != maximumSize_)
        fittedLines_.clear();
    maximumSize_ = size;
}

// The returned reference points into the hash and stays valid only until the next insertion or
// clear, so callers use it before calling again.
const EssayRenderer::LaidOut& EssayRenderer::laidOut(const QString& line) const {
    auto found = layouts_.find(line);
    if (found != layouts_.end())
        return *found;
    makeRoom(layouts_);
    LaidOut laid;
    laid.text.setText(line);
    laid.text.setTextFormat(Qt::PlainText);
    laid.text.setPerformanceHint(QStaticText::AggressiveCaching);
    // The text is laid out once here with the essay font, so later draws reuse the shaped text
    // instead of shaping it again.
    laid.text.prepare(QTransform(), font_);
    laid.advance = QFontMetrics(font_).horizontalAdvance(line);
    return *layouts_.insert(line, laid);
}

const QString& EssayRenderer::fittedLine(const QString& line, const QFontMetrics& metrics,
                                         int width) const {
    auto found = fittedLines_.find(line);
    if (found != fittedLines_.end())
        return *found;
    makeRoom(fittedLines_);
    return *fittedLines_.insert(line, metrics.elidedText(line, Qt::ElideRight, width));
}

void EssayRenderer::setColors(const QColor& separator, const QColor& text) {
    separator_ = separator;
    text_ = text;
}

QColor EssayRenderer::backdropColor() const {
    // Lightness runs from 0 to 255. White text (255) gets a near-black backdrop, and black text
    // (0) a near-white one.
    return text_.lightness() >= 128 ? QColor(24, 24, 24) : QColor(240, 240, 240);
}

QStringList EssayRenderer::fitted(const QStringList& lines) const {
    // An empty size means there is no limit, so the lines pass through untouched.
    if (maximumSize_.isEmpty())
        return lines;
    const QFontMetrics metrics(font_);
    // One line is always shown, even on a screen too small for it, so the essay never
    // silently vanishes.
    const int room = (maximumSize_.height() - 2 * padding) / std::max(1, metrics.lineSpacing());
    // For example, a height of 400 with a line spacing of 16 gives (400 - 16) / 16 = 24 lines; any
    // later lines are dropped.
    const qsizetype count = std::min(lines.size(), static_cast<qsizetype>(std::max(1, room)));
    const int width = std::max(minimumTextWidth, maximumSize_.width() - 2 * padding);
    QStringList result;
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString& line = lines[i];
        // Separators pass through uncut, since they are drawn as rules across the text width
        // rather than as text.
        result << (isSeparator(line) ? line : fittedLine(line, metrics, width));
    }
    return result;
}

QImage EssayRenderer::render(const QStringList& allLines, qreal devicePixelRatio) const {
    // Fitting first makes the image size follow the cut lines, not the full ones.
    const QStringList lines = fitted(allLines);
    const QFontMetrics metrics(font_);
    const int lineHeight = metrics.lineSpacing();
    int textWidth = minimumTextWidth;
    for (const QString& line : lines) {
        if (!isSeparator(line))
            textWidth = std::max(textWidth, laidOut(line).advance);
    }
    const int width = textWidth + 2 * padding;
    const int height = static_cast<int>(lines.size()) * lineHeight + 2 * padding;

    // A ratio of zero or below falls back to 1. The pixel size rounds up: a width of 101 at ratio
    // 1.5 gives 152 pixels.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(static_cast<int>(std::ceil(width * ratio)),
                 static_cast<int>(std::ceil(height * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage's contents are undefined, so every pixel not drawn on must be cleared first.
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setFont(font_);
    const QColor backdrop = backdropColor();
    if (opaquePanel_)
        painter.fillRect(QRect(0, 0, width, height), backdrop);

    // For example, a line spacing of 24 gives a 2-pixel rule at top + 11. Any spacing under 24
    // gives a 1-pixel rule.
    const int ruleThickness = std::max(1, lineHeight / 12);
    int top = padding;
    for (const QString& line : lines) {
        if (isSeparator(line)) {
            const QRect rule(padding, top + (lineHeight - ruleThickness) / 2, textWidth,
                             ruleThickness);
            if (!opaquePanel_)
                painter.fillRect(rule.translated(1, 1), backdrop);
            painter.fillRect(rule, separator_);
        } else if (!line.isEmpty()) {
            const QStaticText& text = laidOut(line).text;
            if (!opaquePanel_) {
                // The shadow is drawn before the text so the text lands on top of it.
                painter.setPen(backdrop);
                painter.drawStaticText(padding + 1, top + 1, text);
            }
            painter.setPen(text_);
            painter.drawStaticText(padding, top, text);
        }
        top += lineHeight;
    }
    return image;
}

} // namespace kelvaro
