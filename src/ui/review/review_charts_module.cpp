#include "ui/review/review_charts_module.h"

#include <QLibrary>

namespace kelvaro {

ReviewChartsMaker reviewChartsFromModule(const QString& folder) {
    // A QLibrary that goes leaves its library loaded, so the charts' code outlives every
    // chart object made from it.
    auto module = std::make_shared<QLibrary>(folder + QStringLiteral("/kelvaro-charts"));
    return [module](QWidget* page, QString* error) -> std::unique_ptr<ReviewCharts> {
        using Make = ReviewCharts* (*)(QWidget*);
        const auto make = reinterpret_cast<Make>(module->resolve("kelvaroMakeReviewCharts"));
        if (!make) {
            if (error)
                *error = module->errorString();
            return nullptr;
        }
        return std::unique_ptr<ReviewCharts>(make(page));
    };
}

} // namespace kelvaro
