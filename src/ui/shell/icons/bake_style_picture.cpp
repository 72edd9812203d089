// SPDX-License-Identifier: GPL-3.0-or-later
// A build tool, never shipped: reads one of Qt's own style pictures (a PNG in Qt's resources)
// and writes it as bare pixels: width and height as 4-byte little-endian numbers, then
// premultiplied R, G, B, A bytes, row by row. The program draws from those, so the first
// frame decodes no PNG.
//   bake_style_picture <Qt resource path> <output file>
// A Qt built without that picture leaves the output empty; the program then reads the PNG.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <cstdio>

namespace {

QByteArray littleEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

} // namespace

int main(int argc, char* argv[]) {
    // Reading needs no screen; the pictures are Qt Widgets' own resources.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: bake_style_picture <Qt resource path> <output file>\n");
        return 2;
    }
    QImageReader reader(arguments[1], "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QByteArray bytes;
    if (image.isNull()) {
        std::fprintf(stderr, "bake_style_picture: %s cannot be read (%s); the program reads it\n",
                     qPrintable(arguments[1]), qPrintable(reader.errorString()));
    } else {
        bytes = littleEndian32(quint32(image.width())) + littleEndian32(quint32(image.height()));
        for (int row = 0; row < image.height(); ++row)
            bytes.append(reinterpret_cast<const char*>(image.constScanLine(row)),
                         qsizetype(image.width()) * 4);
    }
    QFile file(arguments[2]);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "bake_style_picture: cannot write %s\n", qPrintable(arguments[2]));
        return 1;
    }
    return 0;
}
