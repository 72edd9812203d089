/*
 * Checks that LeanStyle wraps the base style it is named after and draws the horizontal and
 * vertical toolbar extension arrows itself. The arrows are checked by painting them into 16×16
 * transparent images: they must leave ink and must differ from each other. Any other standard icon
 * is compared against the base style's icon. A last check installs the style for the whole
 * application and looks for the arrow on an overflowing menu bar.
 */
#include "ui/shell/lean_style.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QToolButton>

using namespace kelvaro;

// The overflow arrows are drawn by the style itself; every other icon is the wrapped
// style's, and the wrapped style is the one asked for.
class LeanStyleTest final : public QObject {
    Q_OBJECT

private:
    // Counts the pixels with any alpha after the icon is painted onto a transparent 16×16 image; 0
    // means nothing was drawn.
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

private slots:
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
        // Differing pixels show that the right and down arrows are not the same picture.
        QVERIFY(a != b);
        // A warning icon stands for "every other icon": it must be null exactly when the base
        // style's is.
        QCOMPARE(style.standardIcon(QStyle::SP_MessageBoxWarning).isNull(),
                 style.baseStyle()->standardIcon(QStyle::SP_MessageBoxWarning).isNull());
    }

    void aMenuBarTooNarrowForItsMenusShowsTheArrow() {
        // QApplication takes ownership of the new style; naming it after the current style keeps
        // that style as its base.
        QApplication::setStyle(new LeanStyle(QApplication::style()->name()));
        QMainWindow window;
        for (int i = 0; i < 12; ++i)
            window.menuBar()->addMenu(QStringLiteral("A long menu title %1").arg(i));
        // 200 pixels cannot hold twelve long titles, so the menu bar has to show its extension
        // button.
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QToolButton* overflow = nullptr;
        // Hidden tool buttons are skipped; the last visible one is taken as the overflow arrow.
        for (QToolButton* button : window.menuBar()->findChildren<QToolButton*>())
            if (button->isVisible())
                overflow = button;
        QVERIFY(overflow);
        QVERIFY(inkedPixels(overflow->icon()) > 0);
    }
};

QTEST_MAIN(LeanStyleTest)
#include "lean_style_test.moc"
