// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace kelvaro {

// The desktop's style, without two costs of every start that buy nothing here:
// - The menu bar's overflow button does not look its icon up in the icon theme. Every QMenuBar
//   asks for that icon when it is made, and outside a full desktop the theme search takes
//   several milliseconds, for a button that a fixed-size window with three menus never shows.
//   It draws the style's own arrow instead.
// - Fusion draws a group box's frame from a PNG picture read through QImageReader, which
//   loads every image format plugin it can find (and Qt Svg and libjpeg with them) to ask
//   whether one of them would rather read PNG. The same picture is read here by the built-in
//   PNG reader alone and drawn the same way.
class LeanStyle final : public QProxyStyle {
public:
    // Wraps the style of that name (the one the application chose, which honours -style and
    // QT_STYLE_OVERRIDE).
    explicit LeanStyle(const QString& baseStyle);

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace kelvaro
