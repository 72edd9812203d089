// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/font_setup.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <fontconfig/fontconfig.h>
#include <memory>

using namespace kelvaro;

namespace {

// Deleters that let unique_ptr release fontconfig objects with their own destroy calls, so an
// early QVERIFY return leaks nothing.
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// A test that needs this family is skipped where it is not installed.
const QString chineseFont = QStringLiteral("WenQuanYi Micro Hei");

// Draws the same short text in a fixed size at a fixed spot, so two images differ only by how the
// glyphs were hinted and can be compared pixel for pixel.
QImage drawnIn(const QString& family, QFont::HintingPreference hinting) {
    QFont font(family);
    font.setPixelSize(15);
    font.setHintingPreference(hinting);
    QImage image(40, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(2.0, 18.3), QStringLiteral("丙午年十一月"));
    painter.end();
    return image;
}

} // namespace

class FontSetupTest final : public QObject {
    Q_OBJECT

private slots:
    // FontSetup is set up before anything is drawn; calling finish() a second time must do no
    // harm.
    void initTestCase() {
        // As the program does: before the first text.
        FontSetup fonts;
        fonts.finish();
        fonts.finish();
    }

    // The rule alone, on a configuration of its own: only a font whose hinting is off loses
    // its hint style.
    void ruleTurnsOffTheHintStyleOfUnhintedFonts_data() {
        QTest::addColumn<int>("hinting"); // -1: not set
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("expected");
        QTest::newRow("hinting off, slight") << 0 << FC_HINT_SLIGHT << FC_HINT_NONE;
        QTest::newRow("hinting off, full") << 0 << FC_HINT_FULL << FC_HINT_NONE;
        QTest::newRow("hinting on, slight") << 1 << FC_HINT_SLIGHT << FC_HINT_SLIGHT;
        QTest::newRow("hinting on, medium") << 1 << FC_HINT_MEDIUM << FC_HINT_MEDIUM;
        QTest::newRow("hinting not said") << -1 << FC_HINT_FULL << FC_HINT_FULL;
    }
    void ruleTurnsOffTheHintStyleOfUnhintedFonts() {
        QFETCH(int, hinting);
        QFETCH(int, style);
        QFETCH(int, expected);
        // An empty configuration of its own, so that only the rule added by honourHintingOff acts
        // and no system rule can change the result.
        std::unique_ptr<FcConfig, ConfigDeleter> config(FcConfigCreate());
        QVERIFY(honourHintingOff(config.get()));
        std::unique_ptr<FcPattern, PatternDeleter> font(FcPatternCreate());
        // With -1 no FC_HINTING is added at all, which must leave the hint style as it is.
        if (hinting >= 0)
            FcPatternAddBool(font.get(), FC_HINTING, hinting == 1 ? FcTrue : FcFalse);
        FcPatternAddInteger(font.get(), FC_HINT_STYLE, style);
        // The substitution targets FcMatchFont, the stage that acts on the properties of a chosen
        // font.
        QVERIFY(FcConfigSubstituteWithPat(config.get(), font.get(), nullptr, FcMatchFont));
        int result = -1;
        QCOMPARE(FcPatternGetInteger(font.get(), FC_HINT_STYLE, 0, &result), FcResultMatch);
        QCOMPARE(result, expected);
    }

    // Through Qt: the Chinese font, whose package turns its hinting off, is drawn by default
    // exactly as unhinted, and not as lightly hinted.
    void chineseFontIsDrawnUnhinted() {
        if (!QFontDatabase::families().contains(chineseFont))
            QSKIP("The Chinese font of the program's setup is not installed");
        const QImage unhinted = drawnIn(chineseFont, QFont::PreferNoHinting);
        const QImage light = drawnIn(chineseFont, QFont::PreferVerticalHinting);
        // When hinted and unhinted drawings are alike, the comparison below could not tell them
        // apart, so the test is skipped instead of passing with nothing shown.
        if (unhinted == light)
            QSKIP("This FreeType draws these glyphs alike with and without hinting");
        const QImage byDefault = drawnIn(chineseFont, QFont::PreferDefaultHinting);
        // The default drawing must match the unhinted one pixel for pixel.
        QCOMPARE(byDefault, unhinted);
    }
};

QTEST_MAIN(FontSetupTest)
#include "font_setup_test.moc"
