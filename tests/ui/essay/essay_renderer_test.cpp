#include "desk/essay_renderer.h"

#include <QFontMetrics>
#include <QTest>

using namespace kelvaro;

namespace {

const QColor lime(0, 255, 0);
const QColor white(255, 255, 255);

bool rowHolds(const QImage& image, int y, const QColor& color) {
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) == color)
            return true;
    }
    return false;
}

int rowsHolding(const QImage& image, const QColor& color, int from, int to) {
    int rows = 0;
    for (int y = from; y < to; ++y)
        rows += rowHolds(image, y, color) ? 1 : 0;
    return rows;
}

} // namespace

class EssayRendererTest final : public QObject {
    Q_OBJECT

private slots:
    void separatorIsARuleInTheSeparatorColour() {
        EssayRenderer renderer;
        renderer.setColors(lime, white);
        const QStringList lines{"Calendar:", "-", "Jobs:"};
        const QImage image = renderer.render(lines);
        const int lineHeight = QFontMetrics(renderer.font()).lineSpacing();
        const int padding = (image.height() - 3 * lineHeight) / 2;

        // The rule lies within the second line's box and nowhere else.
        const int ruleRows =
            rowsHolding(image, lime, padding + lineHeight, padding + 2 * lineHeight);
        QVERIFY(ruleRows >= 1);
        QVERIFY(ruleRows <= lineHeight / 2);
        QCOMPARE(rowsHolding(image, lime, 0, padding + lineHeight), 0);
        QCOMPARE(rowsHolding(image, lime, padding + 2 * lineHeight, image.height()), 0);
        // The text lines are drawn in the text colour; the rule line has no text.
        QVERIFY(rowsHolding(image, white, padding, padding + lineHeight) > 0);
        QVERIFY(rowsHolding(image, white, padding + 2 * lineHeight, padding + 3 * lineHeight) > 0);
        QCOMPARE(rowsHolding(image, white, padding + lineHeight, padding + 2 * lineHeight), 0);
    }

    void aLineWithMoreThanTheDashIsText() {
        EssayRenderer renderer;
        renderer.setColors(lime, white);
        const QImage image = renderer.render({"- x"});
        QCOMPARE(rowsHolding(image, lime, 0, image.height()), 0);
        QVERIFY(rowsHolding(image, white, 0, image.height()) > 0);
    }

    void wallpaperShownLeavesTheBackgroundClear_data() {
        QTest::addColumn<bool>("opaquePanel");
        QTest::newRow("wallpaper shown") << false;
        QTest::newRow("wallpaper hidden") << true;
    }

    void wallpaperShownLeavesTheBackgroundClear() {
        QFETCH(bool, opaquePanel);
        EssayRenderer renderer;
        renderer.setOpaquePanel(opaquePanel);
        const QImage image = renderer.render({"Trivia:", "  buy milk"});
        int clear = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                clear += qAlpha(image.pixel(x, y)) == 0 ? 1 : 0;
        }
        if (opaquePanel)
            QCOMPARE(clear, 0);
        else
            QVERIFY(clear > image.width() * image.height() / 2);
    }

    void sizeFollowsTheLines() {
        EssayRenderer renderer;
        const QFontMetrics metrics(renderer.font());
        const QString longLine = QStringLiteral("  a rather longer line than the others");
        const QImage small = renderer.render({"a"});
        const QImage large = renderer.render({"a", longLine, "-", "b"});
        QCOMPARE(large.height() - small.height(), 3 * metrics.lineSpacing());
        QVERIFY(large.width() >= metrics.horizontalAdvance(longLine));
        QVERIFY(large.width() > small.width());
    }

    void darkTextGetsALightBackdrop() {
        EssayRenderer renderer;
        renderer.setColors(lime, QColor(0, 0, 0));
        QVERIFY(renderer.backdropColor().lightness() > 128);
        renderer.setColors(lime, white);
        QVERIFY(renderer.backdropColor().lightness() < 128);
    }
};

QTEST_MAIN(EssayRendererTest)
#include "essay_renderer_test.moc"
