// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shell/icons/drawn_icon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QStyle>
#include <QStyleOption>
#include <utility>

namespace kelvaro {

namespace {

struct Drawn {
    int size = 0;
    QByteArray pixels; // a view of the program's own resource, never a copy
};

// Makes a pixmap only for a size and mode that is drawn, from the pixels the build drew:
// a picture is shown at one or two of the sizes it has, and the rest (the sizes for screens
// of double density, mostly) need never be converted at all.
class DrawnIconEngine final : public QIconEngine {
public:
    explicit DrawnIconEngine(QList<Drawn> drawn) : drawn_(std::move(drawn)) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        return fitted(bestFor(size), size);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const Drawn& best = bestFor(size);
        const QSize actual = fitted(best, size);
        if (actual.isEmpty())
            return {};
        const quint64 key = (quint64(quint32(actual.width())) << 32) |
                            (quint64(quint16(actual.height())) << 8) | quint64(mode);
        auto cached = pixmaps_.constFind(key);
        if (cached != pixmaps_.constEnd())
            return *cached;
        const QImage image(reinterpret_cast<const uchar*>(best.pixels.constData()), best.size,
                           best.size, best.size * 4, QImage::Format_RGBA8888_Premultiplied);
        QPixmap made = QPixmap::fromImage(
            actual.width() == best.size && actual.height() == best.size
                ? image
                : image.scaled(actual, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Disabled and selected pictures are the style's, as for any other icon.
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, made, &option);
            if (!generated.isNull())
                made = generated;
        }
        pixmaps_.insert(key, made);
        return made;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const QPixmap shown = pixmap((QSizeF(rect.size()) * scale).toSize(), mode, state);
        painter->drawPixmap(rect, shown);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const Drawn& drawn : drawn_)
            sizes << QSize(drawn.size, drawn.size);
        return sizes;
    }

    QString key() const override { return QStringLiteral("kelvaro-drawn"); }
    QIconEngine* clone() const override { return new DrawnIconEngine(drawn_); }

private:
    // The drawn size, made smaller to fit the one asked for.
    static QSize fitted(const Drawn& drawn, const QSize& size) {
        QSize actual(drawn.size, drawn.size);
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    // The smallest drawn size that fills the one asked for, else the largest there is.
    const Drawn& bestFor(const QSize& size) const {
        const int wanted = qMin(size.width(), size.height());
        const Drawn* best = &drawn_.constLast();
        for (const Drawn& drawn : drawn_)
            if (drawn.size >= wanted && drawn.size < best->size)
                best = &drawn;
        return *best;
    }

    QList<Drawn> drawn_; // in increasing size, never empty
    QHash<quint64, QPixmap> pixmaps_;
};

} // namespace

QIcon drawnIcon(const QString& name) {
    // Every size any picture is drawn at, as the build drew them; looking each one up is
    // cheaper than listing the folder with a wildcard.
    static constexpr int sizes[] = {KELVARO_ICON_SIZES};
    QList<Drawn> drawn;
    for (const int size : sizes) {
        const QResource resource(QStringLiteral(":/icons/%1-%2.rgba").arg(name).arg(size));
        if (!resource.isValid())
            continue;
        QByteArray pixels = resource.uncompressedData();
        if (pixels.size() != qsizetype(size) * size * 4)
            continue;
        drawn.append({size, std::move(pixels)});
    }
    if (drawn.isEmpty())
        return {};
    return QIcon(new DrawnIconEngine(std::move(drawn)));
}

} // namespace kelvaro
