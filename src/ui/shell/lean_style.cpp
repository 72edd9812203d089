#include "ui/shell/lean_style.h"

#include <QIconEngine>
#include <QPainter>
#include <QStyleOption>

namespace kelvaro {

namespace {

// Paints the arrow only when the button is drawn: nothing is looked up or rendered before.
class ArrowIconEngine final : public QIconEngine {
public:
    ArrowIconEngine(const QStyle* style, QStyle::PrimitiveElement arrow)
        : style_(style), arrow_(arrow) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QStyleOption option;
        option.rect = rect;
        option.state = mode == QIcon::Disabled ? QStyle::State_None : QStyle::State_Enabled;
        style_->drawPrimitive(arrow_, &option, painter);
    }
    QIconEngine* clone() const override { return new ArrowIconEngine(style_, arrow_); }

private:
    const QStyle* style_;
    QStyle::PrimitiveElement arrow_;
};

} // namespace

LeanStyle::LeanStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

QIcon LeanStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                              const QWidget* widget) const {
    if (which == SP_ToolBarHorizontalExtensionButton)
        return QIcon(new ArrowIconEngine(this, PE_IndicatorArrowRight));
    if (which == SP_ToolBarVerticalExtensionButton)
        return QIcon(new ArrowIconEngine(this, PE_IndicatorArrowDown));
    return QProxyStyle::standardIcon(which, option, widget);
}

} // namespace kelvaro
