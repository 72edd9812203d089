// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/review/review_charts_module.h"

#include "ui/base/module_file.h"

namespace kelvaro {

ReviewChartsMaker reviewChartsFromModule(const QString& folder) {
    // Each call looks up the entry point by name through moduleFunction. A null result leaves
    // moduleFunction's reason in `error`, and the page then shows it.
    return [folder](QWidget* page, QString* error) -> std::unique_ptr<ReviewCharts> {
        using Make = ReviewCharts* (*)(QWidget*);
        const auto make = reinterpret_cast<Make>(moduleFunction(
            folder, QStringLiteral("kelvaro-charts"), "kelvaroMakeReviewCharts", error));
        if (!make)
            return nullptr;
        return std::unique_ptr<ReviewCharts>(make(page));
    };
}

} // namespace kelvaro
