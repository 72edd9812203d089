// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/caldav/calendar_sync.h"

#include "core/caldav/caldav_client.h"
#include "core/error.h"
#include "core/schedule/icalendar.h"

#include <algorithm>
#include <set>

namespace kelvaro {

namespace {

constexpr const char* collectionKey = "collection";
constexpr const char* syncTokenKey = "sync-token";

class CalendarSync final {
public:
    CalendarSync(AppointmentStore& store, CalDavClient& client, const LocalDateTime& now)
        : store_(store), client_(client), now_(now) {}

    SyncReport run() {
        const std::string collection = client_.collection().url.text();
        if (store_.syncValue(collectionKey) != collection) {
            // Hrefs and ETags of another collection mean nothing here: everything of ours
            // goes to this one as new.
            store_.forgetServer();
            store_.setSyncValue(collectionKey, collection);
        }
        receive();
        sendDeletions();
        sendChanges();
        return report_;
    }

private:
    bool hasTombstone(const std::string& href, std::string* etag = nullptr) const {
        for (const SyncTombstone& tombstone : store_.tombstones())
            if (tombstone.href == href) {
                if (etag != nullptr)
                    *etag = tombstone.etag;
                return true;
            }
        return false;
    }

    void receive() {
        const CollectionChanges changes = client_.changesSince(store_.syncValue(syncTokenKey));
        std::vector<std::string> wanted;
        std::set<std::string> listed;
        for (const ResourceVersion& version : changes.changed) {
            listed.insert(version.href);
            const std::string uid = store_.uidAt(version.href);
            std::string deletedEtag;
            if (hasTombstone(version.href, &deletedEtag)) {
                // Our deletion of a version the server still has waits to go out.
                if (deletedEtag != version.etag)
                    wanted.push_back(version.href);
                continue;
            }
            if (uid.empty() || store_.syncState(uid)->etag != version.etag)
                wanted.push_back(version.href);
        }
        for (const ResourceBody& body : client_.fetch(wanted))
            storeServerVersion(body);

        std::vector<std::string> removed = changes.removed;
        if (changes.complete) {
            for (const Appointment& appointment : store_.appointments()) {
                const SyncState* state = store_.syncState(appointment.uid);
                if (!state->href.empty() && !listed.contains(state->href))
                    removed.push_back(state->href);
            }
            for (const SyncTombstone& tombstone : store_.tombstones())
                if (!listed.contains(tombstone.href))
                    removed.push_back(tombstone.href);
        }
        for (const std::string& href : removed)
            removeServerDeletion(href);
        if (!changes.syncToken.empty())
            store_.setSyncValue(syncTokenKey, changes.syncToken);
    }

    void removeServerDeletion(const std::string& href) {
        if (hasTombstone(href))
            store_.forgetTombstone(href);
        const std::string uid = store_.uidAt(href);
        if (uid.empty())
            return;
        if (store_.syncState(uid)->dirty) {
            // Deleted there, changed here: ours is kept and goes out again.
            store_.detachFromServer(uid);
            ++report_.conflicts;
        } else {
            store_.removeFromServer(uid);
            ++report_.removedHere;
        }
    }

    // Ours, kept beside the server's version as a new appointment that goes out as new.
    void keepConflictCopy(const std::string& uid) {
        Appointment copy = *store_.find(uid);
        copy.uid = newAppointmentUid();
        copy.subject += conflictSuffix;
        madeNow_.insert(store_.add(copy));
        ++report_.conflicts;
    }

    // True when the body was stored.
    bool storeServerVersion(const ResourceBody& body) {
        std::vector<Appointment> parsed;
        try {
            parsed = parseICalendar(body.calendarData);
        } catch (const Error&) {
            report_.unreadable.push_back(body.href);
            return false;
        }
        if (parsed.empty())
            return false; // no event in it (a task, a journal entry): not ours to show
        if (parsed.size() != 1) {
            report_.unreadable.push_back(body.href);
            return false;
        }
        Appointment& server = parsed.front();
        if (server.uid.empty()) {
            report_.unreadable.push_back(body.href);
            return false;
        }
        try {
            checkAppointment(server);
        } catch (const Error&) {
            report_.unreadable.push_back(body.href);
            return false;
        }
        if (hasTombstone(body.href)) {
            // Deleted here, changed there: the change wins, so nothing is lost.
            store_.forgetTombstone(body.href);
            ++report_.conflicts;
        }
        const std::string here = store_.uidAt(body.href);
        std::set<std::string> ours{here, server.uid};
        for (const std::string& uid : ours) {
            const SyncState* state = uid.empty() ? nullptr : store_.syncState(uid);
            // The same change made on both sides (or the same calendar met again under
            // another address) is no conflict.
            if (state != nullptr && state->dirty && !(*store_.find(uid) == server))
                keepConflictCopy(uid);
        }
        if (!here.empty() && here != server.uid)
            store_.removeFromServer(here);
        store_.storeFromServer(server, body.href, body.etag);
        ++report_.received;
        return true;
    }

    void sendDeletions() {
        const std::vector<SyncTombstone> tombstones = store_.tombstones();
        for (const SyncTombstone& tombstone : tombstones) {
            const auto outcome = client_.remove(tombstone.href, tombstone.etag);
            if (outcome == CalDavClient::WriteOutcome::PreconditionFailed) {
                // Changed there since we saw it: the change comes back instead.
                if (const auto body = client_.get(tombstone.href))
                    storeServerVersion(*body);
                store_.forgetTombstone(tombstone.href);
                continue;
            }
            store_.forgetTombstone(tombstone.href);
            if (outcome == CalDavClient::WriteOutcome::Done)
                ++report_.removedThere;
        }
    }

    void sendChanges() {
        std::vector<std::string> queue;
        for (const Appointment& appointment : store_.appointments())
            if (store_.syncState(appointment.uid)->dirty)
                queue.push_back(appointment.uid);
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const std::string uid = queue[i];
            const Appointment* appointment = store_.find(uid);
            if (appointment == nullptr || !store_.syncState(uid)->dirty)
                continue;
            // A copy: the user may change the store while the request is out.
            const Appointment sending = *appointment;
            const SyncState state = *store_.syncState(uid);
            const std::string href = state.href.empty() ? client_.hrefFor(uid) : state.href;
            const auto result = client_.put(href, formatICalendar({sending}, now_),
                                            state.href.empty() ? std::string() : state.etag);
            if (result.outcome == CalDavClient::WriteOutcome::Done) {
                store_.markSent(uid, href, result.etag, sending);
                ++report_.sent;
                continue;
            }
            if (result.outcome == CalDavClient::WriteOutcome::Refused) {
                report_.refused.push_back({uid, sending.subject, result.status});
                continue;
            }
            // 412. A copy made in this sync that meets one too waits for the next sync, so
            // a server that refuses everything cannot make copies without end.
            if (madeNow_.contains(uid))
                continue;
            const auto before = store_.appointments().size();
            const auto body = client_.get(href);
            if (!body) {
                // Deleted there since: ours goes out again as new.
                if (!state.href.empty()) {
                    store_.detachFromServer(uid);
                    queue.push_back(uid);
                }
                continue;
            }
            storeServerVersion(*body);
            if (store_.find(uid) != nullptr && store_.syncState(uid)->dirty) {
                // The server's version did not take the place of ours (unreadable, or
                // another appointment under the name): ours goes out under a new UID.
                keepConflictCopy(uid);
                store_.removeFromServer(uid);
            }
            for (std::size_t added = before; added < store_.appointments().size(); ++added)
                queue.push_back(store_.appointments()[added].uid);
        }
    }

    AppointmentStore& store_;
    CalDavClient& client_;
    LocalDateTime now_;
    SyncReport report_;
    std::set<std::string> madeNow_;
};

} // namespace

SyncReport syncCalendar(AppointmentStore& store, HttpTransport& transport,
                        std::string_view collectionUrl, const LocalDateTime& now) {
    if (!store.writable())
        throw Error("The appointments cannot be synchronised: " + store.failure());
    CalDavClient client(transport, CalDavClient::discover(transport, collectionUrl));
    return CalendarSync(store, client, now).run();
}

} // namespace kelvaro
