#pragma once

#include <QColor>
#include <QImage>
#include <QRasterWindow>

namespace kelvaro {

// The frameless window that carries the rendered essay on the desktop.
class EssayWindow final : public QRasterWindow {
    Q_OBJECT
public:
    // A translucent window needs a compositor; without one the window is cut to the text
    // instead and the backdrop colour fills the antialiased edges.
    explicit EssayWindow(bool translucent);

    bool translucent() const { return m_translucent; }
    void setImage(const QImage& image, const QColor& backdrop);
    const QImage& image() const { return m_image; }
    int paintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_translucent;
    QImage m_image;
    QColor m_backdrop;
    int m_paintCount = 0;
};

} // namespace kelvaro
