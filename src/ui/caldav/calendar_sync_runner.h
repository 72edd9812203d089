// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "core/caldav/http_transport.h"
#include "core/schedule/appointment_store.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace kelvaro {

// When the appointments are synchronised: soon after start-up (never before the window is
// up), a few seconds after the last local change, at once on "Sync Now", every 15 minutes,
// and when an appointment the server refused may be offered again; all on one timer. A
// failed sync is told once (failureChanged), not at every try, and its recovery once too.
// The tray's tooltip (toolTip) says whether the sync failed or what a sync that ran could
// not do: the appointments the server refused, the events it has that cannot be read.
class CalendarSyncRunner final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds period = std::chrono::minutes(15);
    static constexpr std::chrono::milliseconds debounce = std::chrono::seconds(5);
    // A new transport for each sync, so changed credentials take effect at the next one. The
    // factory hands it to `ready` at once or later (once the password is read).
    using TransportReady = std::function<void(std::unique_ptr<HttpTransport>)>;
    using TransportFactory = std::function<void(TransportReady ready)>;

    // The store outlives the runner.
    CalendarSyncRunner(AppointmentStore& store, const Clock& clock, QObject* parent = nullptr);
    ~CalendarSyncRunner() override;

    // An empty URL turns the sync off.
    void setCollection(std::string url, TransportFactory transport);

    void started();
    void localChange();
    void syncNow();

    const QTimer& timer() const { return timer_; }
    // A sync is under way: its requests go out one at a time, each answer going on with it
    // from the event loop, and the user may go on editing between them.
    bool running() const { return sync_ != nullptr; }
    // What the last sync's failure said; empty after a sync that ran to its end.
    const QString& failure() const { return failure_; }
    // The tray icon's tooltip: "Kelvaro", then a line on the last sync when there is
    // something to tell.
    const QString& toolTip() const { return toolTip_; }

signals:
    void failureChanged(const QString& text);
    void toolTipChanged(const QString& text);
    // After a sync that ran to its end (even with some appointments refused): the pages
    // show what it brought.
    void synced();

private:
    struct Sync;

    void run();
    void begin(std::unique_ptr<HttpTransport> transport, const std::string& url);
    void finish();
    void arm(std::chrono::milliseconds delay);

    AppointmentStore& store_;
    const Clock& clock_;
    std::string url_;
    TransportFactory transport_;
    QTimer timer_;
    QString failure_;
    QString toolTip_ = QStringLiteral("Kelvaro");
    std::shared_ptr<Sync> sync_; // the one under way
    bool changedMeanwhile_ = false;
};

} // namespace kelvaro
