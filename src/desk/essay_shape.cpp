// SPDX-License-Identifier: GPL-3.0-or-later
#include "desk/essay_shape.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvaro {

namespace {

// The runs of marked columns, those closer than `joinGap` joined, as [first, last] pairs.
std::vector<std::pair<int, int>> runsOf(const std::vector<bool>& marked, int joinGap) {
    std::vector<std::pair<int, int>> runs;
    const int width = static_cast<int>(marked.size());
    for (int x = 0; x < width; ++x) {
        if (!marked[static_cast<std::size_t>(x)])
            continue;
        if (!runs.empty() && x - runs.back().second <= joinGap)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

} // namespace

QList<QRect> essayShape(const QImage& image, int rim) {
    QList<QRect> boxes;
    if (image.isNull())
        return boxes;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = argb.width();
    const int height = argb.height();

    // The columns with text in the band being gathered; a band ends at the first row without.
    std::vector<bool> inked(static_cast<std::size_t>(width));
    int top = -1;
    for (int y = 0; y <= height; ++y) {
        bool rowInked = false;
        if (y < height) {
            const auto* pixels = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                // The top bit of a pixel is the top bit of its alpha.
                if (pixels[x] >> 31) {
                    inked[static_cast<std::size_t>(x)] = true;
                    rowInked = true;
                }
            }
        }
        if (rowInked) {
            if (top < 0)
                top = y;
            continue;
        }
        if (top < 0)
            continue;
        const int bandHeight = y - top;
        for (const auto& [left, right] : runsOf(inked, bandHeight))
            boxes << QRect(left, top, right - left + 1, bandHeight)
                         .adjusted(-rim, -rim, rim, rim)
                         .intersected(argb.rect());
        std::fill(inked.begin(), inked.end(), false);
        top = -1;
    }
    return boxes;
}

} // namespace kelvaro
