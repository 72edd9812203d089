#include "ui/shell/first_frame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kelvaro {

namespace {

class FirstPaint final : public QObject {
public:
    FirstPaint(QWidget* window, QObject* context, std::function<void()> then)
        : QObject(window), context_(context), then_(std::move(then)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The paint is flushed to the screen before the loop comes back to its timers.
            if (context_)
                QTimer::singleShot(0, context_, then_);
        }
        return false;
    }

private:
    QPointer<QObject> context_;
    std::function<void()> then_;
};

} // namespace

void afterFirstFrame(QWidget* window, QObject* context, std::function<void()> then) {
    window->installEventFilter(new FirstPaint(window, context, std::move(then)));
}

} // namespace kelvaro
