// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shell/icons/drawn_icon.h"
#include "ui/shell/nav_bar.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>

using namespace kelvaro;

namespace {

QImage drawnFromSvg(const QString& path, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(path).render(&painter);
    return image;
}

} // namespace

// The program's pictures come from the pixels the build drew of their SVG files.
class DrawnIconTest final : public QObject {
    Q_OBJECT
private slots:
    // Every picture the program shows is drawn at the size it is shown at, on screens of
    // single and double density: never a larger one made smaller, which blurs it.
    void everySizeShownIsDrawnSharp() {
        struct Shown {
            QIcon icon;
            QSize size;
            QString where;
        };
        QList<Shown> shown;
        NavBar bar;
        const auto collect = [&] {
            for (const QToolButton* button : bar.findChildren<QToolButton*>())
                if (!button->icon().isNull())
                    shown.append({button->icon(), button->iconSize(), button->objectName()});
        };
        collect();
        // A collapsed group and the current page's item show pictures of their own.
        for (const QToolButton* header : bar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            bar.setCollapsed(header->objectName(), true);
        bar.highlightNavItem(bar.itemNames().first());
        collect();
        QVERIFY(shown.size() > 2 * bar.itemNames().size());
        // The window's picture, in a title bar and in a task switcher.
        const QIcon window = drawnIcon(QStringLiteral("kelvaro"));
        for (const QStyle::PixelMetric metric :
             {QStyle::PM_SmallIconSize, QStyle::PM_LargeIconSize}) {
            const int side = QApplication::style()->pixelMetric(metric);
            shown.append({window, QSize(side, side), QStringLiteral("window")});
        }

        for (const Shown& each : shown)
            for (const int density : {1, 2}) {
                const QSize size = each.size * density;
                QVERIFY2(each.icon.availableSizes().contains(size),
                         qPrintable(QStringLiteral("%1 at %2").arg(each.where).arg(size.width())));
            }
    }

    // Each drawn size is the SVG drawn at that size, pixel for pixel: the colours in their
    // channels, the transparency kept, nothing shifted or scaled.
    void aDrawnPictureIsItsSvgAtThatSize() {
        const QDir folder(QStringLiteral(KELVARO_ICON_SOURCES));
        const QStringList pictures = folder.entryList({QStringLiteral("*.svg")}, QDir::Files);
        QVERIFY(pictures.size() >= 3);
        for (const QString& file : pictures) {
            const QString name = file.chopped(4);
            const QIcon icon = drawnIcon(name);
            QVERIFY2(!icon.isNull(), qPrintable(name));
            for (const QSize& size : icon.availableSizes()) {
                const QImage drawn = icon.pixmap(size).toImage().convertToFormat(
                    QImage::Format_ARGB32_Premultiplied);
                QCOMPARE(drawn.size(), size);
                const QImage expected = drawnFromSvg(folder.filePath(file), size.width());
                QVERIFY2(drawn == expected,
                         qPrintable(QStringLiteral("%1 at %2").arg(name).arg(size.width())));
            }
        }
    }

    // Between the drawn sizes, the next larger one made smaller; beyond them, the largest.
    void otherSizesComeFromTheNearestLargerOne() {
        const QIcon icon = drawnIcon(QStringLiteral("nav-item-13"));
        struct Case {
            int asked;
            int actual;
        };
        for (const Case c : {Case{24, 24}, Case{8, 8}, Case{100, 64}}) {
            QCOMPARE(icon.actualSize(QSize(c.asked, c.asked)), QSize(c.actual, c.actual));
            QCOMPARE(icon.pixmap(c.asked).size(), QSize(c.actual, c.actual));
        }
        const QImage smaller = icon.pixmap(24).toImage();
        const QImage expected =
            icon.pixmap(32).toImage().scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(smaller.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // On a screen of double density the picture drawn at twice the size is the one shown.
    void aDoubleDensityPaintTakesTheLargerPicture() {
        const QIcon icon = drawnIcon(QStringLiteral("nav-item-13"));
        QImage target(32, 32, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(2);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        icon.paint(&painter, QRect(0, 0, 16, 16));
        painter.end();
        target.setDevicePixelRatio(1);
        const QImage expected = drawnFromSvg(
            QStringLiteral(KELVARO_ICON_SOURCES) + QStringLiteral("/nav-item-13.svg"), 32);
        QCOMPARE(target, expected);
    }

    // A disabled or selected picture is the style's, as it would be for any icon.
    void otherModesAreTheStyles() {
        const QIcon icon = drawnIcon(QStringLiteral("nav-item-13"));
        const QPixmap normal = icon.pixmap(16);
        for (const QIcon::Mode mode : {QIcon::Disabled, QIcon::Selected}) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            const QImage expected =
                QApplication::style()->generatedIconPixmap(mode, normal, &option).toImage();
            QCOMPARE(icon.pixmap(QSize(16, 16), mode).toImage(), expected);
        }
        QVERIFY(icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage() != normal.toImage());
    }

    void anUnknownPictureIsNull() {
        QVERIFY(drawnIcon(QStringLiteral("nav-item-99")).isNull());
        QVERIFY(drawnIcon(QString()).isNull());
    }
};

QTEST_MAIN(DrawnIconTest)
#include "drawn_icon_test.moc"
