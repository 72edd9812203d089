// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/lean_style.h"

#include <QGroupBox>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QStyleOption>
#include <QtEndian>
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
        option.state = mode == QIcon::Disabled ? QStyle::State_None : QStyle::State_Enabled;
        style_->drawPrimitive(arrow_, &option, painter);
    }
    QIconEngine* clone() const override { return new ArrowIconEngine(style_, arrow_); }

private:
    const QStyle* style_;
    QStyle::PrimitiveElement arrow_;
};

// The frame as the build took it from Qt: bare pixels after its width and height (4-byte
// little-endian numbers each); null when the build could not take it.
QImage bakedGroupBoxFrame() {
    const QResource resource(QStringLiteral(":/icons/fusion-groupbox.rgba"));
    if (!resource.isValid() || resource.size() < 8)
        return {};
    const QByteArray bytes = resource.uncompressedData();
    const quint32 width = qFromLittleEndian<quint32>(bytes.constData());
    const quint32 height = qFromLittleEndian<quint32>(bytes.constData() + 4);
    if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
        bytes.size() != 8 + qsizetype(width) * height * 4)
        return {};
    // A copy: the pixels of a resource are not the image's to keep.
    return QImage(reinterpret_cast<const uchar*>(bytes.constData()) + 8, int(width), int(height),
                  int(width) * 4, QImage::Format_RGBA8888_Premultiplied)
        .copy();
}

// Fusion's group box frame, without decoding its PNG at start (about a millisecond and a half
// of the first frame) and without asking the image format plugins; null if it cannot be had.
const QPixmap& fusionGroupBoxFrame() {
    static const QPixmap frame = [] {
        QImage image = bakedGroupBoxFrame();
        if (image.isNull()) {
            QImageReader reader(
                QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"),
                "png");
            reader.setAutoDetectImageFormat(false);
            image = reader.read();
        }
        return QPixmap::fromImage(image);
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
    if (!box || box->isCheckable() || !box->title().isEmpty())
        topMargin += qMax(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight),
                          option->fontMetrics.height());
    qDrawBorderPixmap(painter, option->rect.adjusted(0, topMargin, 0, 0), QMargins(6, 6, 6, 6),
                      fusionGroupBoxFrame());
}

} // namespace kelvaro
