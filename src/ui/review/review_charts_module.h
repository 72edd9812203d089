// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/review/review_charts.h"

namespace kelvaro {

// The review charts from their module, "kelvaro-charts" in `folder` (the program's own folder,
// where the build and the package both put it), loaded at the maker's first call and kept
// for the program's life. When it cannot be loaded, the maker returns nothing and says why.
ReviewChartsMaker reviewChartsFromModule(const QString& folder);

} // namespace kelvaro
