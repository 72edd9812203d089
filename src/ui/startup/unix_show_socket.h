// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace kelvaro {

// The single-instance socket, with Qt Core alone: answering a later start must not keep Qt
// Network and the libraries it brings in the running process. It speaks what QLocalServer and
// QLocalSocket speak on Unix (a stream socket at a path, one "show" line per request), which
// older installations used, so an instance of either kind answers a start of the other.

// Answers later starts of the program for as long as it lives.
class ShowRequestListener {
public:
    virtual ~ShowRequestListener() = default;
};

// Answers the show requests at `path` for as long as the listener lives; each calls
// `onShow`. A socket file left by an instance that died is replaced; the socket is for the
// user alone. Nothing, and `error` says why, when it cannot be listened on.
std::unique_ptr<ShowRequestListener>
listenForShowRequests(const QString& path, std::function<void()> onShow, QString* error);

// Asks the instance at `path` to show its window, trying again for up to `timeoutMs` while
// nobody listens there yet. False when none could be reached.
bool askToShowAt(const QString& path, int timeoutMs);

} // namespace kelvaro
