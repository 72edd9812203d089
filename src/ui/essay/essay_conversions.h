// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/shell/font_text.h"

#include <QColor>
#include <QFont>
#include <QPalette>

// Between the settings' font and colour records and Qt's.
namespace kelvaro {

// 0x00BBGGRR <-> QColor.
QColor toQColor(Color color);
Color fromQColor(const QColor& color);

// The colour as a plain 0x00BBGGRR value: a system colour (0xFF000000 plus its index) is
// looked up in the palette, any other value keeps its low 24 bits.
Color plainColor(Color color, const QPalette& palette);

// The font without its colour.
QFont toQFont(const EssayFont& font);
EssayFont toEssayFont(const QFont& font, Color color);

} // namespace kelvaro
