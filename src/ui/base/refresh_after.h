// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

namespace kelvaro {

// Runs a step that changes what a view shows, then refreshes the view whether the step
// succeeded or not (a failed load still empties the list), and passes any failure on to the
// caller's guard.
template <class Step, class Refresh> void refreshAfter(Step&& step, Refresh&& refresh) {
    try {
        std::forward<Step>(step)();
    } catch (...) {
        refresh();
        throw;
    }
    refresh();
}

} // namespace kelvaro
