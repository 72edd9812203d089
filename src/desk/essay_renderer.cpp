#include "desk/essay_renderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kelvaro {

namespace {
constexpr int padding = 8;
constexpr int minimumTextWidth = 80;
} // namespace

void EssayRenderer::setFont(const QFont& font) {
    m_font = font;
    m_layouts.clear();
}

const QStaticText& EssayRenderer::laidOut(const QString& line) const {
    auto found = m_layouts.find(line);
    if (found != m_layouts.end())
        return *found;
    // Bounded, so a long-running program does not collect every line it ever showed.
    if (m_layouts.size() >= 512)
        m_layouts.clear();
    QStaticText text(line);
    text.setTextFormat(Qt::PlainText);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    text.prepare(QTransform(), m_font);
    return *m_layouts.insert(line, text);
}

void EssayRenderer::setColors(const QColor& separator, const QColor& text) {
    m_separator = separator;
    m_text = text;
}

QColor EssayRenderer::backdropColor() const {
    return m_text.lightness() >= 128 ? QColor(24, 24, 24) : QColor(240, 240, 240);
}

QImage EssayRenderer::render(const QStringList& lines, qreal devicePixelRatio) const {
    const QFontMetrics metrics(m_font);
    const int lineHeight = metrics.lineSpacing();
    int textWidth = minimumTextWidth;
    for (const QString& line : lines) {
        if (!isSeparator(line))
            textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    }
    const int width = textWidth + 2 * padding;
    const int height = static_cast<int>(lines.size()) * lineHeight + 2 * padding;

    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(static_cast<int>(std::ceil(width * ratio)),
                 static_cast<int>(std::ceil(height * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setFont(m_font);
    const QColor backdrop = backdropColor();
    if (m_opaquePanel)
        painter.fillRect(QRect(0, 0, width, height), backdrop);

    const int ruleThickness = std::max(1, lineHeight / 12);
    int top = padding;
    for (const QString& line : lines) {
        if (isSeparator(line)) {
            const QRect rule(padding, top + (lineHeight - ruleThickness) / 2, textWidth,
                             ruleThickness);
            if (!m_opaquePanel)
                painter.fillRect(rule.translated(1, 1), backdrop);
            painter.fillRect(rule, m_separator);
        } else if (!line.isEmpty()) {
            const QStaticText& text = laidOut(line);
            if (!m_opaquePanel) {
                painter.setPen(backdrop);
                painter.drawStaticText(padding + 1, top + 1, text);
            }
            painter.setPen(m_text);
            painter.drawStaticText(padding, top, text);
        }
        top += lineHeight;
    }
    return image;
}

} // namespace kelvaro
