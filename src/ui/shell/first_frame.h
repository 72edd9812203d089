#pragma once

#include <functional>

class QObject;
class QWidget;

namespace kelvaro {

// Calls `then` once the first paint of `window` has reached the screen, unless `context` is
// gone by then. Several calls on one window run in the reverse order of the calls.
void afterFirstFrame(QWidget* window, QObject* context, std::function<void()> then);

} // namespace kelvaro
