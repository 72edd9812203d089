#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace kelvaro {

class ShowRequestListener;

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
    QString socketPath_;
    QLockFile lock_;
    bool listenTried_ = false;
    std::unique_ptr<ShowRequestListener> listener_;
};

} // namespace kelvaro
