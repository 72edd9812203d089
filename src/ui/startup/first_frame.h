// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

class QObject;
class QWidget;

namespace kelvaro {

// Calls `then` once the first paint of `window` has reached the screen, unless `context` is
// gone by then. With a `fallback`, it is called then instead should the window not have been
// painted by that time; never twice. Several calls on one window that are all answered by
// its first paint run in the reverse order of the calls.
void afterFirstFrame(QWidget* window, QObject* context, std::function<void()> then,
                     std::chrono::milliseconds fallback = std::chrono::milliseconds::zero());

} // namespace kelvaro
