// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QRect>

namespace kelvaro {

// The outline the essay window is cut to when it can neither be translucent nor drawn over
// the wallpaper: a few rectangles around its runs of text, not its pixels. A cut along every
// glyph is thousands of rectangles that the X server and the window manager work through at
// each change; boxes around the runs are tens, and the backdrop inside them keeps the text
// readable on any wallpaper.
//
// Text is where the image's alpha is at least one half. Rows with text form bands (a line of
// the essay, or lines that touch); in a band, columns with text form runs, and runs closer
// than the band is high are one. Each run's box is the band's height, grown by `rim` pixels
// on every side within the image. In device pixels, in the order of the bands.
QList<QRect> essayShape(const QImage& image, int rim);

} // namespace kelvaro
