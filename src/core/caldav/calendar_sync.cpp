// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/caldav/calendar_sync.h"

#include "core/base/error.h"
#include "core/caldav/caldav_client.h"
#include "core/schedule/icalendar.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <set>

namespace kelvaro {

namespace {

constexpr const char* collectionKey = "collection";
constexpr const char* syncTokenKey = "sync-token";
// Our writes the server refused, each waiting before it is offered again.
constexpr const char* heldBackKey = "held-back";
// The server's resources this program cannot use at their ETag (not readable, or with no
// event in them): not fetched again until they change.
constexpr const char* notOursKey = "not-ours";

constexpr std::int64_t longestWait = 60; // minutes

// A few fields a line, kept in one sync value: tabs, line ends and backslashes inside a
// field are escaped.
std::string joinedRecords(const std::vector<std::vector<std::string>>& records) {
    std::string text;
    for (const std::vector<std::string>& fields : records) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += '\t';
            for (const char c : fields[i]) {
                if (c == '\\')
                    text += "\\\\";
                else if (c == '\t')
                    text += "\\t";
                else if (c == '\n')
                    text += "\\n";
                else if (c == '\r')
                    text += "\\r";
                else
                    text += c;
            }
        }
        text += '\n';
    }
    return text;
}

std::vector<std::vector<std::string>> recordsOf(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields{std::string()};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            records.push_back(std::move(fields));
            fields = {std::string()};
        } else if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            fields.back() += c;
        }
    }
    return records;
}

// Minutes on a scale of its own, to measure waits by.
std::int64_t minuteOf(const LocalDateTime& at) {
    const std::int64_t days = std::chrono::sys_days{at.date()}.time_since_epoch().count();
    return days * 1440 + at.hour * 60 + at.minute;
}

// 1, 2, 4 ... minutes after the first, second, third ... refusal, never more than an hour.
std::int64_t waitAfter(int refusals) {
    return std::min<std::int64_t>(longestWait, std::int64_t{1} << std::clamp(refusals - 1, 0, 6));
}

std::string numberText(std::int64_t number) {
    return std::to_string(number);
}

std::int64_t numberOf(const std::string& text) {
    std::int64_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// Tells the appointment as it was refused from the one the user changed since: a hash of its
// iCalendar under a fixed stamp, the same in every run.
std::string fingerprintOf(const Appointment& appointment) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const char c : formatICalendar({appointment}, LocalDateTime{2000, 1, 1, 0, 0, 0})) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return numberText(static_cast<std::int64_t>(hash >> 1));
}

// Whether the two say the same, however each one's text was written.
bool sameEvent(Appointment ours, Appointment theirs) {
    ours.source.clear();
    theirs.source.clear();
    return ours == theirs;
}

// The last segment of the href's path: what a person sees of a resource with no subject.
std::string resourceName(const std::string& href) {
    std::string_view path = href;
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A write of ours refused by the server, by "put UID" or "delete HREF".
struct HeldBack {
    int refusals = 0;
    std::int64_t notBefore = 0; // see minuteOf
    std::string fingerprint;    // of the appointment refused; empty for a deletion
    std::string status;
};

class CalendarSync final {
public:
    CalendarSync(AppointmentStore& store, CalDavClient& client, const LocalDateTime& now)
        : store_(store), client_(client), now_(now) {}

    HttpSteps<SyncReport> run() {
        const std::string collection = client_.collection().url.text();
        if (store_.syncValue(collectionKey) != collection) {
            // Hrefs and ETags of another collection mean nothing here: everything of ours
            // goes to this one as new.
            store_.forgetServer();
            store_.setSyncValue(collectionKey, collection);
        }
        for (const auto& fields : recordsOf(store_.syncValue(notOursKey)))
            if (fields.size() == 2)
                notOurs_[fields[0]] = fields[1];
        for (const auto& fields : recordsOf(store_.syncValue(heldBackKey)))
            if (fields.size() == 5)
                heldBack_[fields[0]] = HeldBack{static_cast<int>(numberOf(fields[1])),
                                                numberOf(fields[2]), fields[3], fields[4]};
        co_await receive();
        co_await sendDeletions();
        co_await sendChanges();
        // Some servers tell the changes since a token as the difference between the two
        // states, so a resource we wrote after the token that another device deletes later
        // would never be told as deleted: the token is taken again after our writes.
        if (client_.collection().offersSyncCollection && report_.sent + report_.removedThere > 0)
            co_await receive();
        forgetHeldBackThatIsGone();
        co_return report_;
    }

private:
    void keepNotOurs() {
        std::vector<std::vector<std::string>> records;
        for (const auto& [href, etag] : notOurs_)
            records.push_back({href, etag});
        const std::string text = joinedRecords(records);
        if (text != store_.syncValue(notOursKey))
            store_.setSyncValue(notOursKey, text);
    }

    void keepHeldBack() {
        std::vector<std::vector<std::string>> records;
        for (const auto& [key, held] : heldBack_)
            records.push_back({key, numberText(held.refusals), numberText(held.notBefore),
                               held.fingerprint, held.status});
        const std::string text = joinedRecords(records);
        if (text != store_.syncValue(heldBackKey))
            store_.setSyncValue(heldBackKey, text);
    }

    void forget(const std::string& key) {
        if (heldBack_.erase(key) > 0)
            keepHeldBack();
    }

    // Whether the write under the key still waits; if so it is told as refused again.
    bool stillWaiting(const std::string& key, const std::string& fingerprint,
                      RefusedAppointment refused) {
        const auto found = heldBack_.find(key);
        if (found == heldBack_.end())
            return false;
        const HeldBack& held = found->second;
        const std::int64_t left = held.notBefore - minuteOf(now_);
        // Changed by the user since (it may now be taken), or a clock set back: now.
        if (held.fingerprint != fingerprint || left <= 0 || left > longestWait)
            return false;
        refused.status = held.status;
        report_.refused.push_back(std::move(refused));
        retryIn(left);
        return true;
    }

    void holdBack(const std::string& key, const std::string& fingerprint,
                  RefusedAppointment refused) {
        HeldBack& held = heldBack_[key];
        held.refusals = held.fingerprint == fingerprint ? held.refusals + 1 : 1;
        held.notBefore = minuteOf(now_) + waitAfter(held.refusals);
        held.fingerprint = fingerprint;
        held.status = refused.status;
        keepHeldBack();
        report_.refused.push_back(std::move(refused));
        retryIn(waitAfter(held.refusals));
    }

    void retryIn(std::int64_t minutes) {
        const std::chrono::minutes wait(minutes);
        if (!report_.retryIn || wait < *report_.retryIn)
            report_.retryIn = wait;
    }

    // What the user deleted, or what went out since by another way, waits no more.
    void forgetHeldBackThatIsGone() {
        std::erase_if(heldBack_, [&](const auto& entry) {
            const std::string& key = entry.first;
            if (key.rfind("put ", 0) == 0) {
                const SyncState* state = store_.syncState(key.substr(4));
                return state == nullptr || !state->dirty;
            }
            return !hasTombstone(key.substr(7));
        });
        keepHeldBack();
    }

    bool hasTombstone(const std::string& href, std::string* etag = nullptr) const {
        for (const SyncTombstone& tombstone : store_.tombstones())
            if (tombstone.href == href) {
                if (etag != nullptr)
                    *etag = tombstone.etag;
                return true;
            }
        return false;
    }

    // The store may have changed while each request was out: nothing read of it before one
    // is trusted after it.
    HttpSteps<> receive() {
        const CollectionChanges changes =
            co_await client_.changesSince(store_.syncValue(syncTokenKey));
        std::vector<std::string> wanted;
        std::set<std::string> listed;
        std::map<std::string, std::string> listedEtags;
        for (const ResourceVersion& version : changes.changed) {
            listed.insert(version.href);
            listedEtags[version.href] = version.etag;
            const auto notOurs = notOurs_.find(version.href);
            if (notOurs != notOurs_.end() && notOurs->second == version.etag)
                continue;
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
        std::vector<ResourceBody> bodies = co_await client_.fetch(std::move(wanted));
        for (ResourceBody& body : bodies) {
            if (body.etag.empty())
                body.etag = listedEtags[body.href];
            storeServerVersion(body);
        }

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
        for (const std::string& href : changes.removed)
            notOurs_.erase(href);
        if (changes.complete)
            std::erase_if(notOurs_,
                          [&](const auto& entry) { return !listed.contains(entry.first); });
        keepNotOurs();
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
        const std::string made = store_.add(copy);
        madeNow_.insert(made);
        copiesToSend_.push_back(made);
        ++report_.conflicts;
    }

    // Left as it is on both sides, and named only when it is new or changed since.
    void notOurs(const ResourceBody& body, bool unreadable) {
        const auto known = notOurs_.find(body.href);
        if (unreadable && (known == notOurs_.end() || known->second != body.etag))
            report_.unreadable.push_back(body.href);
        notOurs_[body.href] = body.etag;
    }

    // True when the body was stored.
    bool storeServerVersion(const ResourceBody& body) {
        std::vector<Appointment> parsed;
        try {
            parsed = parseICalendar(body.calendarData);
        } catch (const Error&) {
            notOurs(body, true);
            return false;
        }
        if (parsed.empty()) {
            notOurs(body, false); // no event in it (a task, a journal entry): not ours to show
            return false;
        }
        if (parsed.size() != 1 || parsed.front().uid.empty()) {
            notOurs(body, true);
            return false;
        }
        Appointment& server = parsed.front();
        try {
            checkAppointment(server);
        } catch (const Error&) {
            notOurs(body, true);
            return false;
        }
        notOurs_.erase(body.href);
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
            if (state != nullptr && state->dirty && !sameEvent(*store_.find(uid), server))
                keepConflictCopy(uid);
        }
        if (!here.empty() && here != server.uid)
            store_.removeFromServer(here);
        store_.storeFromServer(server, body.href, body.etag);
        ++report_.received;
        return true;
    }

    HttpSteps<> sendDeletions() {
        const std::vector<SyncTombstone> tombstones = store_.tombstones();
        for (const SyncTombstone& tombstone : tombstones) {
            // Gone meanwhile: the file was read again after another program wrote it.
            if (!hasTombstone(tombstone.href))
                continue;
            const std::string key = "delete " + tombstone.href;
            const RefusedAppointment refused{{}, resourceName(tombstone.href), {}, true};
            if (stillWaiting(key, {}, refused))
                continue;
            const auto result = co_await client_.remove(tombstone.href, tombstone.etag);
            if (result.outcome == CalDavClient::WriteOutcome::Refused) {
                // The deletion waits, and the server keeps its version meanwhile.
                RefusedAppointment told = refused;
                told.status = result.status;
                holdBack(key, {}, told);
                continue;
            }
            forget(key);
            if (result.outcome == CalDavClient::WriteOutcome::PreconditionFailed) {
                // Changed there since we saw it: the change comes back instead.
                const auto body = co_await client_.get(tombstone.href);
                if (body)
                    storeServerVersion(*body);
                store_.forgetTombstone(tombstone.href);
                continue;
            }
            store_.forgetTombstone(tombstone.href);
            if (result.outcome == CalDavClient::WriteOutcome::Done)
                ++report_.removedThere;
        }
    }

    HttpSteps<> sendChanges() {
        copiesToSend_.clear(); // those made so far are queued below with the rest
        std::vector<std::string> queue;
        for (const Appointment& appointment : store_.appointments())
            if (store_.syncState(appointment.uid)->dirty)
                queue.push_back(appointment.uid);
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const std::string uid = queue[i];
            const Appointment* appointment = store_.find(uid);
            if (appointment == nullptr || !store_.syncState(uid)->dirty)
                continue;
            // A copy: the user may change the store while the request is out, and markSent
            // then keeps the newer version queued.
            const Appointment sending = *appointment;
            const SyncState state = *store_.syncState(uid);
            const std::string key = "put " + uid;
            const std::string fingerprint =
                heldBack_.contains(key) ? fingerprintOf(sending) : std::string();
            if (stillWaiting(key, fingerprint, {uid, sending.subject, {}, false}))
                continue;
            const std::string href = state.href.empty() ? client_.hrefFor(uid) : state.href;
            const std::string text = formatICalendar({sending}, now_);
            const std::string ifMatch = state.href.empty() ? std::string() : state.etag;
            const auto result = co_await client_.put(href, text, ifMatch);
            if (result.outcome == CalDavClient::WriteOutcome::Refused) {
                holdBack(key, fingerprint.empty() ? fingerprintOf(sending) : fingerprint,
                         {uid, sending.subject, result.status, false});
                continue;
            }
            forget(key);
            if (result.outcome == CalDavClient::WriteOutcome::Done) {
                store_.markSent(uid, href, result.etag, sending, text);
                ++report_.sent;
                continue;
            }
            // 412. A copy made in this sync that meets one too waits for the next sync, so
            // a server that refuses everything cannot make copies without end.
            if (madeNow_.contains(uid))
                continue;
            const auto body = co_await client_.get(href);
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
            queue.insert(queue.end(), copiesToSend_.begin(), copiesToSend_.end());
            copiesToSend_.clear();
        }
    }

    AppointmentStore& store_;
    CalDavClient& client_;
    LocalDateTime now_;
    SyncReport report_;
    std::set<std::string> madeNow_;
    // Made by the sending below, so sent in this sync too.
    std::vector<std::string> copiesToSend_;
    std::map<std::string, std::string> notOurs_; // href: ETag
    std::map<std::string, HeldBack> heldBack_;
};

} // namespace

HttpSteps<SyncReport> syncCalendar(AppointmentStore& store, std::string collectionUrl,
                                   LocalDateTime now) {
    const auto requireWritable = [&store] {
        if (!store.writable())
            throw Error("The appointments cannot be synchronised: " + store.failure());
    };
    requireWritable();
    CalDavClient client(co_await CalDavClient::discover(std::move(collectionUrl)));
    requireWritable();
    CalendarSync sync(store, client, now);
    co_return co_await sync.run();
}

} // namespace kelvaro
