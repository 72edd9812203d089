// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/lean_style.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QResource>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace kelvaro;

// The overflow arrows are drawn by the style itself; every other icon is the wrapped
// style's, and the wrapped style is the one asked for.
class LeanStyleTest final : public QObject {
    Q_OBJECT

private:
    static int inkedPixels(const QIcon& icon) {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
        painter.end();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        return inked;
    }

    static QImage drawn(QGroupBox& box, QStyle* style) {
        box.setStyle(style);
        return box.grab().toImage();
    }

    static bool imagePluginsLoaded() {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return !maps.open(QIODevice::ReadOnly) || maps.readAll().contains("/imageformats/");
    }

private slots:
    // First, while no image has been read in this process: a group box's frame is Fusion's,
    // pixel for pixel, with a title, without one and with a tick box, and drawing it loads no
    // image format plugin.
    void aGroupBoxFrameIsFusionsWithoutTheImagePlugins() {
        QVERIFY(!imagePluginsLoaded());
        // The build took the frame's pixels from Qt, so no PNG is decoded for it at start.
        const QResource baked(QStringLiteral(":/icons/fusion-groupbox.rgba"));
        QVERIFY(baked.isValid() && baked.size() > 8);
        LeanStyle lean(QStringLiteral("fusion"));
        struct Case {
            QString title;
            bool checkable;
        };
        const Case cases[] = {{QStringLiteral("Jobs"), false},
                              {QString(), false},
                              {QString(), true},
                              {QStringLiteral("Places"), true}};
        QList<QImage> leanImages;
        for (const Case& c : cases) {
            QGroupBox box(c.title);
            box.setCheckable(c.checkable);
            box.resize(200, 120);
            leanImages << drawn(box, &lean);
        }
        QVERIFY(!imagePluginsLoaded());
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
        for (qsizetype i = 0; i < leanImages.size(); ++i) {
            QGroupBox box(cases[i].title);
            box.setCheckable(cases[i].checkable);
            box.resize(200, 120);
            QVERIFY2(drawn(box, fusion.get()) == leanImages[i], qPrintable(cases[i].title));
        }
        // The frame is really there: the boxes are not both blank.
        QVERIFY(leanImages[0].pixel(1, 60) != leanImages[0].pixel(100, 60));
    }

    void theOverflowArrowsAreDrawnAndTheRestIsTheWrappedStyles() {
        LeanStyle style(QStringLiteral("fusion"));
        QCOMPARE(style.baseStyle()->name(), QStringLiteral("fusion"));
        for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                 QStyle::SP_ToolBarVerticalExtensionButton}) {
            const QIcon arrow = style.standardIcon(which);
            QVERIFY(!arrow.isNull());
            QVERIFY(inkedPixels(arrow) > 0);
        }
        const QIcon right = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        const QIcon down = style.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton);
        QImage a(16, 16, QImage::Format_ARGB32_Premultiplied), b = a;
        a.fill(Qt::transparent);
        b.fill(Qt::transparent);
        QPainter pa(&a), pb(&b);
        right.paint(&pa, a.rect());
        down.paint(&pb, b.rect());
        pa.end();
        pb.end();
        QVERIFY(a != b);
        QCOMPARE(style.standardIcon(QStyle::SP_MessageBoxWarning).isNull(),
                 style.baseStyle()->standardIcon(QStyle::SP_MessageBoxWarning).isNull());
    }

    void aMenuBarTooNarrowForItsMenusShowsTheArrow() {
        QApplication::setStyle(new LeanStyle(QApplication::style()->name()));
        QMainWindow window;
        for (int i = 0; i < 12; ++i)
            window.menuBar()->addMenu(QStringLiteral("A long menu title %1").arg(i));
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QToolButton* overflow = nullptr;
        for (QToolButton* button : window.menuBar()->findChildren<QToolButton*>())
            if (button->isVisible())
                overflow = button;
        QVERIFY(overflow);
        QVERIFY(inkedPixels(overflow->icon()) > 0);
    }
};

QTEST_MAIN(LeanStyleTest)
#include "lean_style_test.moc"
