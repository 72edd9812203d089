// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/essay/essay_conversions.h"

#include <QFontInfo>
#include <cmath>

namespace kelvaro {

QColor toQColor(Color color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

Color fromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<Color>(rgb.red()) | (static_cast<Color>(rgb.green()) << 8) |
           (static_cast<Color>(rgb.blue()) << 16);
}

namespace {

// The palette colour that plays the part of each system colour index.
QColor systemColor(unsigned index, const QPalette& palette) {
    using P = QPalette;
    switch (index) {
    case 0:  // scroll bar
    case 15: // button face
        return palette.color(P::Active, P::Button);
    case 1:  // desktop
    case 12: // application workspace
        return palette.color(P::Active, P::Dark);
    case 2:  // active caption
    case 13: // highlight
    case 27: // gradient of the active caption
    case 29: // menu highlight
        return palette.color(P::Active, P::Highlight);
    case 3:  // inactive caption
    case 28: // gradient of the inactive caption
        return palette.color(P::Inactive, P::Highlight);
    case 4:  // menu
    case 10: // active border
    case 11: // inactive border
    case 30: // menu bar
        return palette.color(P::Active, P::Window);
    case 5: // window
        return palette.color(P::Active, P::Base);
    case 6:  // window frame
    case 21: // 3D dark shadow
        return palette.color(P::Active, P::Shadow);
    case 7: // menu text
        return palette.color(P::Active, P::WindowText);
    case 8: // window text
        return palette.color(P::Active, P::Text);
    case 9:  // caption text
    case 14: // highlighted text
        return palette.color(P::Active, P::HighlightedText);
    case 16: // button shadow
        return palette.color(P::Active, P::Mid);
    case 17: // grey text
        return palette.color(P::Disabled, P::Text);
    case 18: // button text
        return palette.color(P::Active, P::ButtonText);
    case 19: // inactive caption text
        return palette.color(P::Inactive, P::HighlightedText);
    case 20: // button highlight
        return palette.color(P::Active, P::Light);
    case 22: // 3D light
        return palette.color(P::Active, P::Midlight);
    case 23: // tooltip text
        return palette.color(P::Active, P::ToolTipText);
    case 24: // tooltip background
        return palette.color(P::Active, P::ToolTipBase);
    case 26: // hot-tracked item
        return palette.color(P::Active, P::Link);
    default:
        return palette.color(P::Active, P::Text);
    }
}

} // namespace

Color plainColor(Color color, const QPalette& palette) {
    if (isSystemColor(color))
        return fromQColor(systemColor(color & 0xFF, palette));
    return color & 0x00FFFFFF;
}

QFont toQFont(const EssayFont& font) {
    QFont result(QString::fromStdString(font.face));
    // A size read from damaged settings may be zero or negative; Qt's default stands then.
    if (font.pointSize > 0)
        result.setPointSize(font.pointSize);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeout);
    return result;
}

EssayFont toEssayFont(const QFont& font, Color color) {
    EssayFont result;
    result.face = font.family().toStdString();
    result.pointSize = font.pointSize() > 0
                           ? font.pointSize()
                           : static_cast<int>(std::lround(QFontInfo(font).pointSizeF()));
    result.bold = font.bold();
    result.italic = font.italic();
    result.underline = font.underline();
    result.strikeout = font.strikeOut();
    result.color = color;
    return result;
}

} // namespace kelvaro
