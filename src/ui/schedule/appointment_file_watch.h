// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QFileSystemWatcher;
class QTimer;

namespace kelvaro {

class AppointmentStore;
class MessageService;

// Reads the appointments file again when another program wrote it (`kelvaro --import`, a
// second Kelvaro on the same folder, a sync script): the store's listeners then hear of a
// reload. The file and its folder are watched, since SQLite writes a journal beside the file
// and a copy may replace it; a slow timer catches what a watch misses (a file system that
// does not report changes, a folder made again). A reload that fails is said once.
class AppointmentFileWatch final : public QObject {
    Q_OBJECT
public:
    // How often the file is looked at when no change is reported.
    static constexpr int fallbackMs = 3000;

    AppointmentFileWatch(AppointmentStore& store, MessageService& messages,
                         QObject* parent = nullptr);

    // From now on, once the store has loaded the file.
    void start();
    // Asks the store at once; the watch's own slot.
    void check();

private:
    // The file and its folder, again when a watch was lost with them.
    void watchPaths();

    AppointmentStore& store_;
    MessageService& messages_;
    QFileSystemWatcher* watcher_ = nullptr;
    // Gathers the burst of changes one write makes into one look.
    QTimer* settle_ = nullptr;
    QTimer* fallback_ = nullptr;
    bool checking_ = false;
    bool failureSaid_ = false;
};

} // namespace kelvaro
