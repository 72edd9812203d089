/*
 * Wraps a base style so that the toolbar extension icons and, under Fusion, the group box frame
 * avoid the usual lookups. The icons get an engine that calls back into drawPrimitive with an
 * arrow element only when painted; drawPrimitive passes everything but the group box frame
 * through, and draws that from a pixmap read once.
 */
#include "ui/shell/lean_style.h"

#include <QGroupBox>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <qdrawutil.h>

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
        // A disabled icon draws the arrow with no state flags, so the style draws it as disabled;
        // every other mode draws it enabled.
        option.state = mode == QIcon::Disabled ? QStyle::State_None : QStyle::State_Enabled;
        style_->drawPrimitive(arrow_, &option, painter);
    }
    QIconEngine* clone() const override { return new ArrowIconEngine(style_, arrow_); }

private:
    const QStyle* style_;
    QStyle::PrimitiveElement arrow_;
};

// Fusion's group box frame, read without asking the image format plugins; null if it cannot be.
const QPixmap& fusionGroupBoxFrame() {
    // Initialised on the first call only; a failed read leaves a null pixmap that every later call
    // returns without trying again.
    static const QPixmap frame = [] {
        QImageReader reader(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"),
            "png");
        reader.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(reader.read());
    }();
    return frame;
}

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

void LeanStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameGroupBox || baseStyle()->name() != QLatin1String("fusion") ||
        fusionGroupBoxFrame().isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Where Fusion puts the frame: below the title, or near the top without one.
    constexpr int topMarginBelowTitle = 3;
    int topMargin = topMarginBelowTitle;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    // Without a QGroupBox a title is assumed; for example, indicator height 13 and font height 16
    // give 3 + 16 = 19.
    if (!box || box->isCheckable() || !box->title().isEmpty())
        topMargin += qMax(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight),
                          option->fontMetrics.height());
    // The 6-pixel margins keep the pixmap's corners unscaled and stretch its edges and middle over
    // the rest of the rectangle.
    qDrawBorderPixmap(painter, option->rect.adjusted(0, topMargin, 0, 0), QMargins(6, 6, 6, 6),
                      fusionGroupBoxFrame());
}

} // namespace kelvaro
