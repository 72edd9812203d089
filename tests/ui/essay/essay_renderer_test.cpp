// SPDX-License-Identifier: GPL-3.0-or-later
#include "desk/essay_renderer.h"

#include <QFontMetrics>
#include <QTest>

using namespace kelvaro;

namespace {

const QColor lime(0, 255, 0);
const QColor white(255, 255, 255);

// True if any pixel in row y has exactly this colour. Blended edge pixels do not match, so only
// fully coloured pixels count.
bool rowHolds(const QImage& image, int y, const QColor& color) {
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) == color)
            return true;
    }
    return false;
}

// Counts rows from from up to, but not including, to that hold the colour at least once.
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
        // The first colour is the separator's and the second the text's, as the lime rule and
        // white text checked below show.
        renderer.setColors(lime, white);
        const QStringList lines{"Calendar:", "-", "Jobs:"};
        const QImage image = renderer.render(lines);
        const int lineHeight = QFontMetrics(renderer.font()).lineSpacing();
        // The image is the lines' heights plus equal padding above and below, so half the leftover
        // height is the top padding. For example, 3 lines of 17 pixels in a 61-pixel image give
        // (61 - 51) / 2 = 5.
        const int padding = (image.height() - 3 * lineHeight) / 2;

        // The rule lies within the second line's box and nowhere else.
        const int ruleRows =
            rowsHolding(image, lime, padding + lineHeight, padding + 2 * lineHeight);
        QVERIFY(ruleRows >= 1);
        // The rule must be at most half a line thick.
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
        // Only a line that is exactly "-" becomes a rule; anything more is drawn as text.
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
        // By the row names, false is the wallpaper-shown case and true the opaque panel.
        renderer.setOpaquePanel(opaquePanel);
        const QImage image = renderer.render({"Trivia:", "  buy milk"});
        int clear = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                clear += qAlpha(image.pixel(x, y)) == 0 ? 1 : 0;
        }
        // An opaque panel leaves no fully transparent pixel. With the wallpaper shown, more than
        // half of the image must be clear.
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
        // Each extra line adds exactly one line spacing, so three extra lines add three.
        QCOMPARE(large.height() - small.height(), 3 * metrics.lineSpacing());
        QVERIFY(large.width() >= metrics.horizontalAdvance(longLine));
        QVERIFY(large.width() > small.width());
    }

    // The room the essay has on a 1280 x 800 screen: half its width, its height less the
    // margins.
    void essayStaysWithinTheRoomItIsGiven_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("pointSize");
        const QString url =
            QStringLiteral("  https://example.org/") + QString(167, QLatin1Char('a'));
        const QString longLine = QStringLiteral("  ") + QString(720, QLatin1Char('x'));
        QStringList many;
        for (int i = 0; i < 54; ++i)
            many << QStringLiteral("  line %1").arg(i);
        QTest::newRow("a 189-character address") << QStringList{"Trivia:", url} << 11;
        QTest::newRow("a 720-character line") << QStringList{"Trivia:", longLine, "-"} << 11;
        QTest::newRow("a long line at the largest size") << QStringList{longLine} << 96;
        QTest::newRow("54 lines at the largest size") << many << 96;
        QTest::newRow("54 lines at an ordinary size") << many << 18;
    }

    void essayStaysWithinTheRoomItIsGiven() {
        QFETCH(QStringList, lines);
        QFETCH(int, pointSize);
        // 616 x 752 is the room described above.
        const QSize room(616, 752);
        EssayRenderer renderer;
        QFont font = renderer.font();
        font.setPointSize(pointSize);
        renderer.setFont(font);
        renderer.setMaximumSize(room);

        const QImage image = renderer.render(lines);
        QVERIFY2(image.width() <= room.width() && image.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height())));
        // What is drawn is the start of the essay, each line whole or cut short.
        const QStringList drawn = renderer.fitted(lines);
        QVERIFY(!drawn.isEmpty());
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            // U+2026 is the ellipsis that marks a cut line. Without it, each drawn line must begin
            // the original line at the same index.
            const QString kept = drawn[i].endsWith(QChar(0x2026)) ? drawn[i].chopped(1) : drawn[i];
            QVERIFY2(lines[i].startsWith(kept), qPrintable(drawn[i]));
        }
    }

    void aLineTooWideIsCutShortWithAnEllipsis() {
        EssayRenderer renderer;
        renderer.setMaximumSize(QSize(616, 752));
        const QString longLine = QStringLiteral("  ") + QString(720, QLatin1Char('x'));
        // fitted returns the lines as they would be drawn, after cutting and leaving out.
        const QStringList drawn = renderer.fitted({"Trivia:", longLine, "  milk", "-"});

        QCOMPARE(drawn.size(), 4);
        QCOMPARE(drawn[0], QStringLiteral("Trivia:"));
        QVERIFY2(drawn[1].endsWith(QChar(0x2026)), qPrintable(drawn[1]));
        QVERIFY(drawn[1].size() < longLine.size());
        // As much of the line as fits is kept, not a token few characters.
        QVERIFY(QFontMetrics(renderer.font()).horizontalAdvance(drawn[1]) > 616 / 2);
        QCOMPARE(drawn[2], QStringLiteral("  milk"));
        QCOMPARE(drawn[3], QStringLiteral("-"));
    }

    void linesThatDoNotFitBelowAreLeftOut() {
        EssayRenderer renderer;
        QFont font = renderer.font();
        font.setPointSize(48);
        renderer.setFont(font);
        const int lineHeight = QFontMetrics(font).lineSpacing();
        // Room for exactly five lines and the padding, and a little to spare.
        const int padding = (renderer.render({"a"}).height() - lineHeight) / 2;
        renderer.setMaximumSize(QSize(616, 5 * lineHeight + 2 * padding + lineHeight / 2));
        QStringList lines;
        for (int i = 0; i < 54; ++i)
            lines << QStringLiteral("  line %1").arg(i);

        QCOMPARE(renderer.fitted(lines), lines.mid(0, 5));
        // The image is sized to the five kept lines, not to the room.
        QCOMPARE(renderer.render(lines).height(), 5 * lineHeight + 2 * padding);
    }

    void withoutARoomEveryLineIsKeptWhole() {
        EssayRenderer renderer;
        const QStringList lines{"Trivia:", QStringLiteral("  ") + QString(300, QLatin1Char('x'))};
        // With no maximum size set, no line is cut or left out.
        QCOMPARE(renderer.fitted(lines), lines);
    }

    // The lines' widths and cuts are kept between refreshes; a new room or face measures them
    // again, so an essay never keeps the width or the cut of another size.
    void aNewRoomOrFaceMeasuresTheLinesAgain() {
        EssayRenderer renderer;
        const QString longLine = QStringLiteral("  ") + QString(300, QLatin1Char('x'));
        const QStringList lines{"Trivia:", longLine};
        renderer.setMaximumSize(QSize(300, 752));
        const QImage narrow = renderer.render(lines);
        QVERIFY(renderer.fitted(lines)[1].endsWith(QChar(0x2026)));
        QVERIFY(narrow.width() <= 300);
        // Rendering again with the same room gives an identical image.
        QCOMPARE(renderer.render(lines), narrow);

        const int wholeWidth = QFontMetrics(renderer.font()).horizontalAdvance(longLine);
        renderer.setMaximumSize(QSize(wholeWidth + 100, 752));
        QCOMPARE(renderer.fitted(lines), lines);
        const QImage whole = renderer.render(lines);
        QVERIFY(whole.width() >= wholeWidth);

        // An empty QSize removes the room. Doubling the point size must then measure the line
        // afresh instead of reusing the cut made for 300 pixels.
        renderer.setMaximumSize(QSize());
        QFont larger = renderer.font();
        larger.setPointSize(renderer.font().pointSize() * 2);
        renderer.setFont(larger);
        QVERIFY(renderer.render(lines).width() >= QFontMetrics(larger).horizontalAdvance(longLine));
        QVERIFY(renderer.render(lines).width() > whole.width());
    }

    void darkTextGetsALightBackdrop() {
        EssayRenderer renderer;
        renderer.setColors(lime, QColor(0, 0, 0));
        // The backdrop goes light for dark text and dark for white text, split at lightness 128.
        QVERIFY(renderer.backdropColor().lightness() > 128);
        renderer.setColors(lime, white);
        QVERIFY(renderer.backdropColor().lightness() < 128);
    }
};

QTEST_MAIN(EssayRendererTest)
#include "essay_renderer_test.moc"
