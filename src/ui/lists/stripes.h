// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QVariant>

namespace kelvaro {

// Every list of the program stripes its rows the same way: the second, fourth, ... row
// (odd index, counting from 0) on money green, the others on the view's own background.
inline const QColor stripeColour{192, 220, 192};

// The BackgroundRole of a row: the stripe brush for odd rows, nothing (the view's colour)
// for even ones.
QVariant stripeBackground(int row);

} // namespace kelvaro
