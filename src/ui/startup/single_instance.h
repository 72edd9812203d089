// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/shell/data_folder_lock.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace kelvaro {

class MessageService;
class ShowRequestListener;

// One instance per user. The first start holds a lock file and listens on a local socket
// beside it; a later start finds the lock taken, asks the running instance to show its
// window and ends, so a hidden window can always be brought back even without a tray. A
// lock left by a process that died is taken over.
//
// The runtime folder belongs to one login, so the data folder is locked as well: a start
// with another runtime folder (another login, another user, a container) on the same data
// folder says who holds it and ends before it reads or writes anything.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // `folder` holds the lock and the socket; the user's runtime folder in the program.
    // `dataFolderLock` is the lock file inside the data folder, relative to the working
    // directory unless absolute.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr,
                            const QString& dataFolderLock = {});
    ~SingleInstance() override;

    // Where a refused start says why; a box of its own when none is set.
    void setMessages(MessageService* messages) { messages_ = messages; }

    // True when this process is now the running instance. False when another one runs; it
    // has then been asked to show its window, or, when it runs on the same data folder from
    // elsewhere, the user has been told.
    bool acquire();
    // Starts answering later starts; once is enough.
    void listen();
    // listen() once `window` has painted its first frame, so nothing of it delays the window;
    // or after a second, should the window not be shown at all.
    void listenOnceShown(QWidget* window);

    // The user's runtime folder, or the temporary folder where there is none.
    static QString defaultFolder();

signals:
    // Another start asked for the window.
    void showRequested();

private:
    // The text a start refused by the data folder's lock shows.
    QString inUseText() const;

    QString socketPath_;
    QLockFile lock_;
    DataFolderLock dataLock_;
    MessageService* messages_ = nullptr;
    bool listenTried_ = false;
    std::unique_ptr<ShowRequestListener> listener_;
};

} // namespace kelvaro
