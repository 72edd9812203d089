// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

namespace kelvaro {

// One of the program's own pictures, from the pixels the build drew of it at each size it is
// shown at ("icons/<name>-<size>.rgba" in the resources). An unknown name gives a null icon.
QIcon drawnIcon(const QString& name);

} // namespace kelvaro
