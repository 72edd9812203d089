// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/caldav/calendar_sync_runner.h"

#include "core/caldav/calendar_sync.h"
#include "core/error.h"

#include <algorithm>

namespace kelvaro {

namespace {

// A few of them by name, each name kept short: the tooltip is no place for a list or for a
// subject of a thousand characters.
QString refusalText(const std::vector<RefusedAppointment>& refused) {
    if (refused.empty())
        return {};
    constexpr qsizetype longestName = 60;
    QString text = refused.size() == 1
                       ? QStringLiteral("The calendar server refused an appointment: ")
                       : QStringLiteral("The calendar server refused %1 appointments: ")
                             .arg(refused.size());
    const std::size_t named = std::min<std::size_t>(refused.size(), 3);
    for (std::size_t i = 0; i < named; ++i) {
        QString name = QString::fromStdString(refused[i].subject);
        if (name.size() > longestName) {
            // Never between the two halves of a surrogate pair.
            qsizetype cut = longestName - 1;
            if (name.at(cut).isLowSurrogate())
                --cut;
            name = name.left(cut) + QChar(0x2026);
        }
        text += (i == 0 ? QString() : QStringLiteral(", ")) + QLatin1Char('"') + name +
                QStringLiteral("\" (") + QString::fromStdString(refused[i].status) +
                QLatin1Char(')');
    }
    if (named < refused.size())
        text += QStringLiteral(" and %1 more").arg(refused.size() - named);
    return text;
}

} // namespace

CalendarSyncRunner::CalendarSyncRunner(AppointmentStore& store, const Clock& clock, QObject* parent)
    : QObject(parent), store_(store), clock_(clock) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CalendarSyncRunner::run);
}

void CalendarSyncRunner::setCollection(std::string url, TransportFactory transport) {
    url_ = std::move(url);
    transport_ = std::move(transport);
    if (url_.empty())
        timer_.stop();
}

void CalendarSyncRunner::arm(std::chrono::milliseconds delay) {
    if (url_.empty())
        return;
    timer_.start(delay);
}

void CalendarSyncRunner::started() {
    // A zero timer fires only once the event loop runs, so the window is shown first.
    arm(std::chrono::milliseconds(0));
}

void CalendarSyncRunner::localChange() {
    if (running_) {
        changedMeanwhile_ = true;
        return;
    }
    // A sync that is due at once stays due; otherwise a burst of edits goes out together.
    if (timer_.isActive() && timer_.interval() == 0)
        return;
    arm(debounce);
}

void CalendarSyncRunner::syncNow() {
    arm(std::chrono::milliseconds(0));
}

void CalendarSyncRunner::run() {
    // The transport waits in an event loop, where this timer could fire again; a sync asked
    // for meanwhile (another calendar set up, say) follows this one.
    if (running_) {
        changedMeanwhile_ = true;
        return;
    }
    if (url_.empty() || !transport_)
        return;
    // Asked before the start-up has loaded the file: it comes back once it may have.
    if (store_.state() == AppointmentStore::State::NotLoaded) {
        arm(debounce);
        return;
    }
    running_ = true;
    changedMeanwhile_ = false;
    QString failure;
    bool done = false;
    try {
        // Copies: the user may set up another calendar while this sync waits.
        const std::string url = url_;
        const std::unique_ptr<HttpTransport> transport = transport_();
        failure = refusalText(syncCalendar(store_, *transport, url, clock_.now()).refused);
        done = true;
    } catch (const Error& e) {
        failure = QString::fromStdString(e.what());
    }
    running_ = false;
    if (failure != failure_) {
        failure_ = failure;
        emit failureChanged(failure_);
    }
    if (done)
        emit synced();
    arm(changedMeanwhile_ ? debounce : period);
}

} // namespace kelvaro
