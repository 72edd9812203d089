// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/lists/row_mime.h"

#include <QCoreApplication>
#include <QMimeData>

namespace kelvaro {

namespace {

// The origin sits in front of the row, separated by a space: "<origin> <row>".
constexpr char separator = ' ';

} // namespace

// The caller owns the returned data. Row 7 with origin X is stored as "X 7"; with no origin it is
// just "7".
QMimeData* encodeRow(const QString& format, int row, const QByteArray& origin) {
    auto* data = new QMimeData;
    QByteArray bytes = QByteArray::number(row);
    if (!origin.isEmpty())
        bytes = origin + separator + bytes;
    data->setData(format, bytes);
    return data;
}

std::optional<int> decodeRow(const QMimeData* data, const QString& format,
                             const QByteArray& origin) {
    // Without the format, or without the data, there is no row.
    if (data == nullptr || !data->hasFormat(format))
        return std::nullopt;
    QByteArray bytes = data->data(format);
    // With an origin, the payload must begin with that origin and a space, which are cut off. "X
    // 7" gives 7 for origin X, and "Y 7" gives nothing.
    if (!origin.isEmpty()) {
        if (!bytes.startsWith(QByteArray(origin + separator)))
            return std::nullopt;
        bytes = bytes.mid(origin.size() + 1);
    }
    // The rest must be a whole non-negative number. So "X 7" decoded with no origin fails to
    // parse, and "-1" is refused.
    bool ok = false;
    const int row = bytes.toInt(&ok);
    if (!ok || row < 0)
        return std::nullopt;
    return row;
}

// The process id and the object's address in hex are joined by '/'. The same address in another
// process therefore gives a different token.
QByteArray originOf(const void* object) {
    return QByteArray::number(QCoreApplication::applicationPid()) + '/' +
           QByteArray::number(reinterpret_cast<quintptr>(object), 16);
}

} // namespace kelvaro
