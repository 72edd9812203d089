// SPDX-License-Identifier: GPL-3.0-or-later
// A build tool, never shipped: draws one SVG picture at each of the given sizes, as the bare
// pixels "<out>/<name>-<size>.rgba" (premultiplied R, G, B, A bytes, row by row). The program
// takes those as they are at start: no picture is parsed, no image is decoded, and neither
// the icon plugins nor the image format plugins are looked for before its window appears.
//   render_icon <picture.svg> <output folder> <size>...
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: render_icon <picture.svg> <output folder> <size>...\n");
        return 2;
    }
    QSvgRenderer picture(arguments[1]);
    if (!picture.isValid()) {
        std::fprintf(stderr, "render_icon: %s is not a picture that can be drawn\n",
                     qPrintable(arguments[1]));
        return 1;
    }
    const QString name = QFileInfo(arguments[1]).completeBaseName();
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        bool number = false;
        const int size = arguments[i].toInt(&number);
        if (!number || size < 1 || size > 1024) {
            std::fprintf(stderr, "render_icon: %s is not a size\n", qPrintable(arguments[i]));
            return 2;
        }
        QImage image(size, size, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        picture.render(&painter);
        painter.end();
        const QString out = QStringLiteral("%1/%2-%3.rgba").arg(arguments[2], name).arg(size);
        QFile file(out);
        const qsizetype rowBytes = qsizetype(size) * 4;
        bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (int row = 0; written && row < size; ++row)
            written = file.write(reinterpret_cast<const char*>(image.constScanLine(row)),
                                 rowBytes) == rowBytes;
        if (!written || !file.flush()) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
