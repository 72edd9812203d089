// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace kelvaro {

struct ChartSlice {
    QString caption;
    double value = 0;
    QColor color;
};

struct WeekBar {
    QString monday;
    double trivia = 0;
    double jobs = 0;
};

// The review page's two charts, drawn by Qt Charts. That library and the OpenGL libraries
// it brings are slow to load and relocate, at every start, for a page many starts never
// show; so the charts live in a module of their own, loaded when the page is first built.
// The page only gives them what to draw.
//
// Everything here is inline, so the module needs nothing from the program but this header.
class ReviewCharts {
public:
    virtual ~ReviewCharts() = default;

    // The widgets, children of the page the charts were made for; the page places them.
    virtual QWidget* pie() const = 0;
    virtual QWidget* weeks() const = 0;

    virtual void showPie(const std::vector<ChartSlice>& slices) = 0;
    virtual void showWeeks(const std::vector<WeekBar>& weeks, const QColor& trivia,
                           const QColor& jobs) = 0;
};

// Makes the charts on `page`; or nothing, with the reason in `error`.
using ReviewChartsMaker =
    std::function<std::unique_ptr<ReviewCharts>(QWidget* page, QString* error)>;

} // namespace kelvaro
