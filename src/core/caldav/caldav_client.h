// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/caldav/dav_url.h"
#include "core/caldav/http_steps.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// The calendar collection the sync works with.
struct CalendarCollection {
    DavUrl url;
    std::string displayName;
    bool offersSyncCollection = false; // RFC 6578's REPORT is listed as supported

    bool operator==(const CalendarCollection&) const = default;
};

// Where a resource is and in which version. The href is an absolute URL on the collection's
// server with its path in canonical spelling, so it is compared as text.
struct ResourceVersion {
    std::string href;
    std::string etag;

    bool operator==(const ResourceVersion&) const = default;
};

struct ResourceBody {
    std::string href;
    std::string etag;
    std::string calendarData;
};

// What changed in the collection. A complete listing names every member: a member known
// before and not listed is gone.
struct CollectionChanges {
    std::vector<ResourceVersion> changed;
    std::vector<std::string> removed;
    bool complete = false;
    std::string syncToken; // empty when the collection offers no sync-collection
};

// The requests of RFC 4791 and RFC 6578 on one collection, each as steps (see HttpSteps)
// that a driver sends and answers. An answer that
// is neither success nor a case handled below throws an Error saying plainly what went wrong
// (401, 403, 404, another status); no answer at all throws the transport's TransportError.
// Every href from the server is resolved against the URL it answered, and one that leads to
// another scheme, host or port is refused.
class CalDavClient final {
public:
    explicit CalDavClient(CalendarCollection collection);

    // The collection at the URL the user gave, or the first calendar of events found from
    // it through the principal's calendar home set. Throws an Error when there is none.
    static HttpSteps<CalendarCollection> discover(std::string url);

    const CalendarCollection& collection() const { return collection_; }

    // Through sync-collection from the token (empty: everything) when the collection offers
    // it, else a calendar-query listing of every event. A token the server no longer
    // accepts gives a complete listing.
    HttpSteps<CollectionChanges> changesSince(std::string syncToken);
    // calendar-multiget in batches; resources the server does not return are left out.
    HttpSteps<std::vector<ResourceBody>> fetch(std::vector<std::string> hrefs);
    // A plain GET; nothing when the resource is not there.
    HttpSteps<std::optional<ResourceBody>> get(std::string href);

    enum class WriteOutcome { Done, PreconditionFailed, Gone, Refused };
    struct WriteResult {
        WriteOutcome outcome;
        std::string etag; // of a PUT that was Done; empty when the server did not say
        // Why it was Refused: the status line and what the server said of it in a short text
        // or a DAV:error, as "500 Internal Server Error: Server got itself in trouble".
        std::string status;
    };
    // PUT with If-Match on the ETag, or If-None-Match: * when `etag` is empty (a new
    // resource). Gone is never returned: a missing resource under If-Match is a 412.
    // Refused: the server will not take this one resource (a recurrence rule it does not
    // know, too large, not valid for it) or failed on it (a 5xx); the others may still go.
    HttpSteps<WriteResult> put(std::string href, std::string calendarData, std::string etag);
    // DELETE with If-Match; Gone when it was not there any more, Refused as for put.
    HttpSteps<WriteResult> remove(std::string href, std::string etag);

    // Where a new appointment of the UID goes.
    std::string hrefFor(std::string_view uid) const;

private:
    // The absolute canonical href, or nothing when it leaves the server or is the
    // collection itself.
    std::optional<std::string> member(std::string_view href) const;
    HttpSteps<CollectionChanges> report(std::string body, bool bySync, bool complete);

    CalendarCollection collection_;
};

} // namespace kelvaro
