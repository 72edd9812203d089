// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/first_frame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace kelvaro {

namespace {

class FirstPaint final : public QObject {
public:
    FirstPaint(QWidget* window, QObject* context, std::function<void()> then,
               std::chrono::milliseconds fallback)
        : QObject(window), context_(context), then_(std::move(then)) {
        window->installEventFilter(this);
        if (fallback > std::chrono::milliseconds::zero())
            QTimer::singleShot(fallback, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The paint is flushed to the screen before the loop comes back to its timers.
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return false;
    }

private:
    void run() {
        // Marked first: `then` may run a loop of its own, in which the other timer fires.
        if (std::exchange(ran_, true))
            return;
        if (context_)
            then_();
        deleteLater();
    }

    QPointer<QObject> context_;
    std::function<void()> then_;
    bool ran_ = false;
};

} // namespace

void afterFirstFrame(QWidget* window, QObject* context, std::function<void()> then,
                     std::chrono::milliseconds fallback) {
    new FirstPaint(window, context, std::move(then), fallback);
}

} // namespace kelvaro
