#include "ui/shell/icons/drawn_icon.h"

#include <QImage>
#include <QPixmap>
#include <QResource>

namespace kelvaro {

QIcon drawnIcon(const QString& name) {
    // Every size any picture is drawn at, as the build drew them; looking each one up is
    // cheaper than listing the folder with a wildcard.
    static constexpr int sizes[] = {KELVARO_ICON_SIZES};
    QIcon icon;
    for (const int size : sizes) {
        const QResource resource(QStringLiteral(":/icons/%1-%2.rgba").arg(name).arg(size));
        if (!resource.isValid())
            continue;
        const QByteArray pixels = resource.uncompressedData();
        if (pixels.size() != qsizetype(size) * size * 4)
            continue;
        const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size, size * 4,
                           QImage::Format_RGBA8888_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace kelvaro
