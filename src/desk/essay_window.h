// SPDX-License-Identifier: GPL-3.0-or-later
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

    bool translucent() const { return translucent_; }
    void setImage(const QImage& image, const QColor& backdrop);
    const QImage& image() const { return image_; }
    int paintCount() const { return paintCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool translucent_;
    QImage image_;
    QColor backdrop_;
    int paintCount_ = 0;
};

} // namespace kelvaro
