// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace kelvaro {

// The calendar password in the desktop's secret store, under the URL and the user, so a
// change of either never sends an old password to a new place. Each call waits for the
// store's answer in a local event loop.

// Nothing when none is stored; `error` says why when the store could not be asked.
std::optional<QString> readCalendarPassword(const QString& url, const QString& user,
                                            QString* error = nullptr);
// Returns the store's complaint, empty when the password is kept.
QString writeCalendarPassword(const QString& url, const QString& user, const QString& password);

} // namespace kelvaro
