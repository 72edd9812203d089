// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/caldav/calendar_sync_runner.h"

#include "core/base/error.h"
#include "core/caldav/calendar_sync.h"

#include <QUrl>
#include <algorithm>
#include <optional>

namespace kelvaro {

namespace {

// Cut to `longest` characters with an ellipsis, never between the two halves of a surrogate
// pair: the tooltip is no place for a subject of a thousand characters.
QString shortened(QString text, qsizetype longest) {
    if (text.size() <= longest)
        return text;
    qsizetype cut = longest - 1;
    if (text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

// A few names, and how many more there are: the tooltip is no place for a list.
QString someOf(const QStringList& names) {
    constexpr qsizetype named = 3;
    QString text = names.mid(0, named).join(QStringLiteral("; "));
    if (names.size() > named)
        text += QStringLiteral(" and %1 more").arg(names.size() - named);
    return text;
}

// "3 of 5 sent; 2 refused: "Team lunch": 500 Internal Server Error …"
QString refusalText(const SyncReport& report) {
    if (report.refused.empty())
        return {};
    QStringList names;
    for (const RefusedAppointment& refused : report.refused) {
        const QString name = QLatin1Char('"') +
                             shortened(QString::fromStdString(refused.subject), 40) +
                             QLatin1Char('"');
        names << (refused.deletion ? QStringLiteral("the deletion of ") : QString()) + name +
                     QStringLiteral(": ") + shortened(QString::fromStdString(refused.status), 60);
    }
    const std::size_t sent = report.sent + report.removedThere;
    return QStringLiteral("%1 of %2 sent; %3 refused: ")
               .arg(sent)
               .arg(sent + report.refused.size())
               .arg(report.refused.size()) +
           someOf(names);
}

QString unreadableText(const std::vector<std::string>& hrefs) {
    if (hrefs.empty())
        return {};
    QStringList names;
    for (const std::string& href : hrefs) {
        QString name = QString::fromStdString(href);
        while (name.endsWith(QLatin1Char('/')))
            name.chop(1);
        name = QUrl::fromPercentEncoding(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
        names << QLatin1Char('"') + shortened(name, 40) + QLatin1Char('"');
    }
    return (hrefs.size() == 1
                ? QStringLiteral("1 event on the server cannot be read and is left as it is: ")
                : QStringLiteral("%1 events on the server cannot be read and are left as they "
                                 "are: ")
                      .arg(hrefs.size())) +
           someOf(names);
}

} // namespace

// One sync under way: its transport, its steps and what drives the one over the other.
struct CalendarSyncRunner::Sync {
    std::unique_ptr<HttpTransport> transport;
    std::optional<HttpSteps<SyncReport>> steps;
    std::unique_ptr<StepDriver> driver;
};

CalendarSyncRunner::CalendarSyncRunner(AppointmentStore& store, const Clock& clock, QObject* parent)
    : QObject(parent), store_(store), clock_(clock) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CalendarSyncRunner::run);
}

// A sync still under way is dropped where it stands: what it had not sent stays queued.
CalendarSyncRunner::~CalendarSyncRunner() = default;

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
    if (running()) {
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
    // A sync asked for while one is under way (another calendar set up, say) follows it.
    if (running()) {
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
    sync_ = std::make_shared<Sync>();
    changedMeanwhile_ = false;
    // Copies: the user may set up another calendar while this sync is under way.
    transport_(
        [this, sync = std::weak_ptr(sync_), url = url_](std::unique_ptr<HttpTransport> transport) {
            // The runner, and so its sync, may be gone by the time the password is read.
            const std::shared_ptr<Sync> alive = sync.lock();
            if (alive && alive == sync_)
                begin(std::move(transport), url);
        });
}

void CalendarSyncRunner::begin(std::unique_ptr<HttpTransport> transport, const std::string& url) {
    Sync& sync = *sync_;
    sync.transport = std::move(transport);
    sync.steps.emplace(syncCalendar(store_, url, clock_.now()));
    sync.driver = std::make_unique<StepDriver>(*sync.steps, *sync.transport, [this] { finish(); });
    // Nothing here after: the sync may have ended within (a transport that answers at once).
    sync.driver->start();
}

void CalendarSyncRunner::finish() {
    const std::shared_ptr<Sync> done = std::move(sync_);
    QString failure;
    QString told;
    std::optional<SyncReport> report;
    try {
        report = done->steps->take();
        QStringList lines;
        for (const QString& line : {refusalText(*report), unreadableText(report->unreadable)})
            if (!line.isEmpty())
                lines << line;
        told = lines.join(QLatin1Char('\n'));
    } catch (const Error& e) {
        failure = QString::fromStdString(e.what());
    }
    // The last answer's handler, inside the transport and the driver, is still below on the
    // stack: they go once it is over.
    QTimer::singleShot(0, this, [done] {});
    if (failure != failure_) {
        failure_ = failure;
        emit failureChanged(failure_);
    }
    const QString toolTip = !failure.isEmpty()
                                ? QStringLiteral("Kelvaro\nCalendar sync failed: ") + failure
                            : !told.isEmpty() ? QStringLiteral("Kelvaro\nCalendar sync: ") + told
                                              : QStringLiteral("Kelvaro");
    if (toolTip != toolTip_) {
        toolTip_ = toolTip;
        emit toolTipChanged(toolTip_);
    }
    if (report)
        emit synced();
    std::chrono::milliseconds next = period;
    if (report && report->retryIn)
        next = std::min<std::chrono::milliseconds>(next, *report->retryIn);
    arm(changedMeanwhile_ ? debounce : next);
}

} // namespace kelvaro
