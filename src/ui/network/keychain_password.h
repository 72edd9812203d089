// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QObject;

namespace kelvaro {

// The calendar password in the desktop's secret store, under the URL and the user, so a
// change of either never sends an old password to a new place. Each call returns at once;
// the store's answer comes later from the event loop, and only while `context` lives.

// Nothing when none is stored; `error` says why when the store could not be asked.
using PasswordRead = std::function<void(std::optional<QString> password, QString error)>;
void readCalendarPassword(const QString& url, const QString& user, QObject* context,
                          PasswordRead done);
// Gets the store's complaint, empty when the password is kept.
using PasswordWritten = std::function<void(QString complaint)>;
void writeCalendarPassword(const QString& url, const QString& user, const QString& password,
                           QObject* context, PasswordWritten done);

} // namespace kelvaro
