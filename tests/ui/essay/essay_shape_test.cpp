// SPDX-License-Identifier: GPL-3.0-or-later
#include "desk/essay_shape.h"

#include <QFont>
#include <QPainter>
#include <QTest>

using namespace kelvaro;

namespace {

// A transparent image with opaque blocks: each string is a row of the picture, '#' an opaque
// pixel, '+' one of a quarter alpha (not text), anything else transparent.
QImage picture(const QStringList& rows) {
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] == QLatin1Char('#'))
                image.setPixel(x, y, qRgba(255, 255, 255, 255));
            else if (rows[y][x] == QLatin1Char('+'))
                image.setPixel(x, y, qRgba(16, 16, 16, 64));
        }
    return image;
}

} // namespace

Q_DECLARE_METATYPE(QList<QRect>)

// The essay's outline without a compositor or a wallpaper: boxes around its runs of text.
class EssayShapeTest final : public QObject {
    Q_OBJECT
private slots:
    void boxesAroundTheRunsOfText_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("rim");
        QTest::addColumn<QList<QRect>>("boxes");
        const QString blank(20, QLatin1Char('.'));
        QTest::newRow("nothing") << QStringList{blank, blank} << 1 << QList<QRect>{};
        QTest::newRow("faint pixels are not text")
            << QStringList{QStringLiteral("..++++..............")} << 1 << QList<QRect>{};
        // Two lines of two rows each: gaps narrower than the line is high are one run.
        QTest::newRow("a word, a gap within it, a far word")
            << QStringList{blank, QStringLiteral("..##.#.........##..."),
                           QStringLiteral("..#..##.........#..."), blank}
            << 0 << QList<QRect>{QRect(2, 1, 5, 2), QRect(15, 1, 2, 2)};
        QTest::newRow("two lines, each its band, with a rim kept inside the image")
            << QStringList{QStringLiteral("###................."), blank,
                           QStringLiteral("..........#########.")}
            << 1 << QList<QRect>{QRect(0, 0, 4, 2), QRect(9, 1, 11, 2)};
        QTest::newRow("lines that touch are one band")
            << QStringList{QStringLiteral("..###..............."),
                           QStringLiteral("....####............")}
            << 0 << QList<QRect>{QRect(2, 0, 6, 2)};
    }
    void boxesAroundTheRunsOfText() {
        QFETCH(QStringList, rows);
        QFETCH(int, rim);
        QFETCH(QList<QRect>, boxes);
        QCOMPARE(essayShape(picture(rows), rim), boxes);
    }

    // Real text: every pixel of it is inside a box, and the boxes are few.
    void drawnTextIsInsideFewBoxes() {
        QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Sans"), 11));
        painter.drawText(10, 30, QStringLiteral("Calendar: 14 Dec 2026 \u4e19\u5348"));
        painter.drawText(20, 60, QStringLiteral("Buy milk and tea"));
        painter.drawText(20, 90, QStringLiteral("Post the letter"));
        painter.end();
        const QList<QRect> boxes = essayShape(image, 1);
        QVERIFY2(!boxes.isEmpty() && boxes.size() <= 6, qPrintable(QString::number(boxes.size())));
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) < 128)
                    continue;
                bool inside = false;
                for (const QRect& box : boxes)
                    inside = inside || box.contains(x, y);
                outside += inside ? 0 : 1;
            }
        QCOMPARE(outside, 0);
    }

    void aNullImageHasNoShape() { QVERIFY(essayShape(QImage(), 1).isEmpty()); }
};

QTEST_MAIN(EssayShapeTest)
#include "essay_shape_test.moc"
