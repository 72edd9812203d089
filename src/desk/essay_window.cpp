// SPDX-License-Identifier: GPL-3.0-or-later
#include "desk/essay_window.h"

#include <QPainter>
#include <QSurfaceFormat>

namespace kelvaro {

EssayWindow::EssayWindow(bool translucent) : translucent_(translucent) {
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
             Qt::WindowDoesNotAcceptFocus);
    setTitle(QStringLiteral("Kelvaro Essay"));
    if (translucent) {
        QSurfaceFormat format = requestedFormat();
        // The alpha buffer must be asked for before the platform window is created, because the
        // format only applies at creation.
        format.setAlphaBufferSize(8);
        setFormat(format);
    }
}

void EssayWindow::setImage(const QImage& image, const QColor& backdrop) {
    // The image is only stored here. The caller must request the repaint.
    image_ = image;
    backdrop_ = backdrop;
}

void EssayWindow::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter painter(this);
    if (translucent_) {
        // Source mode replaces the old pixels with transparent ones, which SourceOver with a
        // transparent fill would leave untouched. SourceOver is then restored so the image's alpha
        // blends.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        // Without translucency, the parts of the image that are not drawn on show the backdrop
        // colour.
        painter.fillRect(QRect(QPoint(0, 0), size()), backdrop_);
    }
    painter.drawImage(QPoint(0, 0), image_);
}

} // namespace kelvaro
