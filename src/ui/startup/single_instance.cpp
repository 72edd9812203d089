// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/single_instance.h"

#include "core/shell/data_paths.h"
#include "ui/base/message_service.h"
#include "ui/startup/first_frame.h"
#include "ui/startup/unix_show_socket.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>
#include <iostream>

namespace kelvaro {

namespace {

// A running instance answers at once, one still starting within its start-up; this only
// bounds the wait on one that hangs.
constexpr int answerTimeoutMs = 2000;

} // namespace

namespace {

QString dataFolderLockPath(const QString& given) {
    const QString file =
        given.isEmpty() ? QString::fromStdString(dataPaths::folderLock.string()) : given;
    // Absolute, so that a refusal names the folder as the user knows it.
    return QDir::current().absoluteFilePath(file);
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent,
                               const QString& dataFolderLock)
    : QObject(parent), socketPath_(QDir(folder).filePath(QStringLiteral("kelvaro.socket"))),
      lock_(QDir(folder).filePath(QStringLiteral("kelvaro.lock"))),
      dataLock_(dataFolderLockPath(dataFolderLock).toStdString()) {
    // Only a lock whose process is gone is stale; a live instance's lock never ages out.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

bool SingleInstance::acquire() {
    if (lock_.tryLock(0)) {
        switch (dataLock_.tryLock()) {
        case DataFolderLock::Outcome::Held:
            return true;
        case DataFolderLock::Outcome::Unavailable:
            // No lock file can be made in a folder that is missing or may not be read; this
            // start cannot write there, so it cannot undo anybody's saves either.
            if (QFileInfo(QString::fromStdString(dataLock_.file().parent_path().string())).isDir())
                qWarning("Kelvaro: cannot lock the data folder with %s: %s",
                         dataLock_.file().c_str(), dataLock_.failure().c_str());
            return true;
        case DataFolderLock::Outcome::TakenElsewhere:
            break;
        }
        // The other instance cannot be asked to show itself: its socket is in a runtime
        // folder this start does not see.
        lock_.unlock();
        const QString text = inUseText();
        std::cerr << "Kelvaro: " << text.toStdString() << '\n';
        if (messages_) {
            messages_->showInformation(text);
        } else {
            BoxMessageService box;
            box.showInformation(text);
        }
        return false;
    }
    // No lock could be made at all (the folder is not writable, say): there is nobody to ask.
    if (lock_.error() != QLockFile::LockFailedError) {
        qWarning("Kelvaro: cannot make the lock file in %s",
                 qPrintable(QFileInfo(socketPath_).absolutePath()));
        return false;
    }
    if (!askToShowAt(socketPath_, answerTimeoutMs))
        qWarning("Kelvaro: the running instance did not answer at %s", qPrintable(socketPath_));
    return false;
}

QString SingleInstance::inUseText() const {
    const QString folder =
        QFileInfo(QString::fromStdString(dataLock_.file().string())).absolutePath();
    const QString holder = QString::fromStdString(dataLock_.holder());
    return tr("The data folder \"%1\" is in use by another Kelvaro%2, started from another "
              "login, user or container. Two at once would overwrite each other's saves, so "
              "this one ends without reading or writing anything there.")
        .arg(folder, holder.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder));
}

void SingleInstance::listen() {
    if (!lock_.isLocked() || listenTried_)
        return;
    listenTried_ = true;
    // Without the socket the program still runs; only a later start cannot reach it.
    QString error;
    listener_ = listenForShowRequests(
        socketPath_, [this] { emit showRequested(); }, &error);
    if (!listener_)
        qWarning("Kelvaro: cannot listen on %s: %s", qPrintable(socketPath_), qPrintable(error));
}

void SingleInstance::listenOnceShown(QWidget* window) {
    afterFirstFrame(
        window, this, [this] { listen(); }, std::chrono::seconds(1));
}

} // namespace kelvaro
