// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/lists/stripes.h"

#include <QBrush>

namespace kelvaro {

// Odd rows get the stripe brush; an invalid QVariant leaves the view's own background.
QVariant stripeBackground(int row) {
    return row % 2 == 1 ? QVariant(QBrush(stripeColour)) : QVariant();
}

} // namespace kelvaro
