#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

namespace kelvaro {

// One instance per user. The first start holds a lock file and listens on a local socket
// beside it; a later start finds the lock taken, asks the running instance to show its
// window and ends, so a hidden window can always be brought back even without a tray. A
// lock left by a process that died is taken over.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // `folder` holds the lock and the socket; the user's runtime folder in the program.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running instance. False when another one runs; it
    // has then been asked to show its window.
    bool acquire();

    // The user's runtime folder, or the temporary folder where there is none.
    static QString defaultFolder();

signals:
    // Another start asked for the window.
    void showRequested();

private:
    void askToShow() const;
    void acceptConnection();

    QString socketPath_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace kelvaro
