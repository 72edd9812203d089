#include "ui/shell/single_instance.h"

#include "ui/shell/first_frame.h"
#include "ui/shell/unix_show_socket.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

namespace kelvaro {

namespace {

// A running instance answers at once, one still starting within its start-up; this only
// bounds the wait on one that hangs.
constexpr int answerTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), socketPath_(QDir(folder).filePath(QStringLiteral("kelvaro.socket"))),
      lock_(QDir(folder).filePath(QStringLiteral("kelvaro.lock"))) {
    // Only a lock whose process is gone is stale; a live instance's lock never ages out.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

bool SingleInstance::acquire() {
    if (lock_.tryLock(0))
        return true;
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
