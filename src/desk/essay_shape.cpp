#include "desk/essay_shape.h"

#include <algorithm>
#include <vector>

namespace kelvaro {

QList<QRect> essayShape(const QImage& image, int rim) {
    QList<QRect> boxes;
    if (image.isNull())
        return boxes;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = argb.width();
    const int height = argb.height();
    const QRect bounds(0, 0, width, height);
    // The top bit of a pixel is the top bit of its alpha.
    const auto inked = [](QRgb pixel) { return (pixel >> 31) != 0; };
    const auto row = [&argb](int y) { return reinterpret_cast<const QRgb*>(argb.constScanLine(y)); };
    const auto rowInked = [&](int y) {
        const QRgb* pixels = row(y);
        return std::any_of(pixels, pixels + width, inked);
    };

    std::vector<bool> column(static_cast<std::size_t>(width));
    int y = 0;
    while (y < height) {
        if (!rowInked(y)) {
            ++y;
            continue;
        }
        const int top = y;
        std::fill(column.begin(), column.end(), false);
        for (; y < height && rowInked(y); ++y) {
            const QRgb* pixels = row(y);
            for (int x = 0; x < width; ++x)
                if (inked(pixels[x]))
                    column[static_cast<std::size_t>(x)] = true;
        }
        const int bottom = y - 1;
        const int joinGap = bottom - top + 1;

        int x = 0;
        while (x < width) {
            if (!column[static_cast<std::size_t>(x)]) {
                ++x;
                continue;
            }
            const int left = x;
            int right = x;
            int gap = 0;
            for (++x; x < width && gap < joinGap; ++x) {
                if (column[static_cast<std::size_t>(x)]) {
                    right = x;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
            x = right + 1;
            boxes << QRect(QPoint(left, top), QPoint(right, bottom))
                         .adjusted(-rim, -rim, rim, rim)
                         .intersected(bounds);
        }
    }
    return boxes;
}

} // namespace kelvaro
