// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace kelvaro {

// For the start-up benchmark only: when KELVARO_STARTUP_PROBE is set, the first paint of
// `window` prints the milliseconds since the process began ("first-frame-ms <n>") and ends
// the process at once, before anything is saved or written. Set to "complete", it ends the
// process at probeStartComplete instead. Does nothing otherwise.
void probeFirstFrame(QWidget* window);
// With the probe set to "complete", prints "complete-ms <n>" and ends the process.
void probeStartComplete();
// With the probe on, prints when `step` was reached ("step-ms <step> <n>").
void probeMark(const char* step);

} // namespace kelvaro
