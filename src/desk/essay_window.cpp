#include "desk/essay_window.h"

#include <QPainter>
#include <QSurfaceFormat>

namespace kelvaro {

EssayWindow::EssayWindow(bool translucent) : m_translucent(translucent) {
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
             Qt::WindowDoesNotAcceptFocus);
    setTitle(QStringLiteral("Kelvaro Essay"));
    if (translucent) {
        QSurfaceFormat format = requestedFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
    }
}

void EssayWindow::setImage(const QImage& image, const QColor& backdrop) {
    m_image = image;
    m_backdrop = backdrop;
}

void EssayWindow::paintEvent(QPaintEvent*) {
    ++m_paintCount;
    QPainter painter(this);
    if (m_translucent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter.fillRect(QRect(QPoint(0, 0), size()), m_backdrop);
    }
    painter.drawImage(QPoint(0, 0), m_image);
}

} // namespace kelvaro
