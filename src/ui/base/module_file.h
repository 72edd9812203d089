// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFunctionPointer>
#include <QString>

namespace kelvaro {

// The function `name` of one of the program's own modules ("kelvaro-charts"), found in
// `folder`: the program's folder, where the build, an install and the package all put them.
// The module is loaded at the first call and stays for the program's life, so its code
// outlives everything made from it. Nothing, and `error` says why, when it cannot be loaded.
QFunctionPointer moduleFunction(const QString& folder, const QString& module, const char* name,
                                QString* error);

} // namespace kelvaro
