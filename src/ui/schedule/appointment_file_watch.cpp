// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/schedule/appointment_file_watch.h"

#include "core/schedule/appointment_store.h"
#include "ui/base/message_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QScopedValueRollback>
#include <QTimer>

namespace kelvaro {

namespace {

// Long enough for a write's journal to come and go, short enough to be at once for a person.
constexpr int settleMs = 150;

} // namespace

AppointmentFileWatch::AppointmentFileWatch(AppointmentStore& store, MessageService& messages,
                                           QObject* parent)
    : QObject(parent), store_(store), messages_(messages), watcher_(new QFileSystemWatcher(this)),
      settle_(new QTimer(this)), fallback_(new QTimer(this)) {
    settle_->setSingleShot(true);
    settle_->setInterval(settleMs);
    connect(settle_, &QTimer::timeout, this, &AppointmentFileWatch::check);
    fallback_->setInterval(fallbackMs);
    connect(fallback_, &QTimer::timeout, this, &AppointmentFileWatch::check);
    const auto changed = [this] { settle_->start(); };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, changed);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
}

void AppointmentFileWatch::start() {
    watchPaths();
    fallback_->start();
}

void AppointmentFileWatch::watchPaths() {
    const QFileInfo file(QFile::decodeName(store_.file().c_str()));
    const QString path = file.absoluteFilePath();
    const QString folder = file.absolutePath();
    if (!watcher_->files().contains(path) && file.exists())
        watcher_->addPath(path);
    if (!watcher_->directories().contains(folder) && QFileInfo(folder).isDir())
        watcher_->addPath(folder);
}

void AppointmentFileWatch::check() {
    // A box of the failure has its own event loop, in which the timers go on.
    if (checking_)
        return;
    const QScopedValueRollback<bool> checking(checking_, true);
    watchPaths();
    try {
        if (store_.reloadIfChangedElsewhere())
            failureSaid_ = false;
    } catch (const std::exception& e) {
        // The store is read-only from now on and looks no more: once is enough.
        if (!failureSaid_) {
            failureSaid_ = true;
            messages_.showError(QString::fromUtf8(e.what()));
        }
    }
}

} // namespace kelvaro
