// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

class QMimeData;

namespace kelvaro {

// A dragged row travels as its index under a format of its list. The origin token lets a
// list tell its own drags from those of another list or another process that happens to
// use the same format.
QMimeData* encodeRow(const QString& format, int row, const QByteArray& origin = {});

// The row of a drag in this format (and from this origin, when one is given), or nothing.
std::optional<int> decodeRow(const QMimeData* data, const QString& format,
                             const QByteArray& origin = {});

// A token naming one object of this process.
QByteArray originOf(const void* object);

} // namespace kelvaro
