// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/caldav/caldav_client.h"

#include "core/base/error.h"
#include "core/caldav/multistatus.h"

#include <algorithm>

namespace kelvaro {

namespace {

constexpr const char* xmlType = "application/xml; charset=utf-8";
// Large enough to keep the number of round trips low, small enough for any server's limit
// on a request body.
constexpr std::size_t multigetBatch = 50;

// Escapes the four characters that can end or break XML text, e.g. "a<b&c" becomes "a&lt;b&amp;c";
// the uses below put the result only inside element content (a sync token, an href path), where
// the apostrophe needs no escape.
std::string escapedXml(std::string_view text) {
    std::string result;
    for (const char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

// The properties discovery reads back from each response: resourcetype tells a calendar apart, the
// principal and home-set lead to calendars, and the report set and component set feed collectionOf
// and holdsEvents.
const char* propfindBody =
    R"(<?xml version="1.0" encoding="utf-8"?>
<d:propfind xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">
  <d:prop>
    <d:resourcetype/><d:displayname/><d:current-user-principal/><c:calendar-home-set/>
    <d:supported-report-set/><c:supported-calendar-component-set/>
  </d:prop>
</d:propfind>
)";

// Any 2xx counts, so a PUT answered 201 Created or 204 No Content is done alike.
bool success(int status) {
    return status >= 200 && status <= 299;
}

// Unlisted codes give an empty reason, so statusText shows the number alone, e.g. 422 gives "422".
std::string reasonOf(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 412:
        return "Precondition Failed";
    case 415:
        return "Unsupported Media Type";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 507:
        return "Insufficient Storage";
    default:
        return "";
    }
}

// A 403 whose DAV:error body names one of CalDAV's preconditions (valid-calendar-data,
// max-resource-size, ...) is about the resource, not about the user's rights.
bool isCalDavPrecondition(std::string_view body) {
    // A plain substring test, not a parse: any body that mentions "error" and the CalDAV namespace
    // passes, wherever they appear.
    return body.find("error") != std::string_view::npos &&
           body.find("urn:ietf:params:xml:ns:caldav") != std::string_view::npos;
}

// E.g. 404 gives "404 Not Found", and 413 gives just "413".
std::string statusText(int status) {
    return std::to_string(status) + (reasonOf(status).empty() ? "" : " " + reasonOf(status));
}

// What a server says of one resource it will not store (RFC 4791's preconditions are 403
// and 409) or fails on (a 5xx: one server fails on every lunar recurrence rule). A refusal
// of the user or of the collection as a whole (401, a plain 403, a full quota) ends the
// sync instead.
bool refusesThisOne(const HttpResponse& response) {
    // 507 falls in the 5xx range, so its explicit false keeps a full quota ending the sync instead
    // of skipping one resource.
    switch (response.status) {
    case 400:
    case 409:
    case 413:
    case 415:
    case 422:
        return true;
    case 403:
        return isCalDavPrecondition(response.body);
    case 507:
        return false;
    default:
        return response.status >= 500 && response.status <= 599;
    }
}

// Text the server wrote for a person: short, plain, and not an HTML error page.
std::string shortTextOf(const HttpResponse& response) {
    // Returns empty for any declared type other than text/plain, though a missing Content-Type is
    // allowed. Runs of whitespace become one space; leading and trailing ones are dropped, since a
    // space is only written before the next visible character. A control character, a '<' or more
    // than 200 characters also gives empty.
    constexpr std::size_t longest = 200;
    const std::string type = response.header("Content-Type");
    if (!type.empty() && type.rfind("text/plain", 0) != 0)
        return {};
    std::string text;
    bool space = false;
    for (const char c : response.body) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            space = !text.empty();
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == '<')
            return {};
        if (space)
            text += ' ';
        space = false;
        text += c;
        if (text.size() > longest)
            return {};
    }
    // Many servers begin their text with the status line, or say no more than its reason.
    for (const std::string& said : {statusText(response.status), reasonOf(response.status)}) {
        if (said.empty() || text.rfind(said, 0) != 0)
            continue;
        text.erase(0, said.size());
        while (!text.empty() && (text.front() == ' ' || text.front() == ':' || text.front() == '.'))
            text.erase(0, 1);
        break;
    }
    return text;
}

// A DAV:error explanation wins over plain text; e.g. "409 Conflict: <what the server said>", or
// just "409 Conflict" when neither says anything.
std::string refusalText(const HttpResponse& response) {
    std::string said = davErrorText(response.body);
    if (said.empty())
        said = shortTextOf(response);
    return statusText(response.status) + (said.empty() ? "" : ": " + said);
}

// Always throws; only 401, 403 and 404 get their own wording, and every message ends with the
// status text.
[[noreturn]] void failWith(const HttpRequest& request, const HttpResponse& response) {
    const std::string status = statusText(response.status);
    switch (response.status) {
    case 401:
        throw Error("The calendar server did not accept the user name or password (" + status +
                    ")");
    case 403:
        throw Error("The calendar server does not let this user " + request.method + " " +
                    request.url + " (" + status + ")");
    case 404:
        throw Error("There is nothing at " + request.url + " on the calendar server (" + status +
                    ")");
    default:
        throw Error("The calendar server answered " + request.method + " " + request.url +
                    " with " + status);
    }
}

// Only 207 is accepted; a 200 with an XML body still goes to failWith.
Multistatus multistatusOf(const HttpRequest& request, const HttpResponse& response) {
    if (response.status != 207)
        failWith(request, response);
    return parseMultistatus(response.body);
}

// Depth "0" asks about the URL alone, "1" also about its direct members.
HttpRequest propfind(const DavUrl& url, const char* depth) {
    return HttpRequest{
        "PROPFIND", url.text(), {{"Depth", depth}, {"Content-Type", xmlType}}, propfindBody};
}

// Throws when the href cannot be resolved or leads to another origin, so no property the server
// returns can send discovery to a different host.
DavUrl resolvedOnSameServer(const DavUrl& base, std::string_view href) {
    const auto resolved = base.resolve(href);
    if (!resolved || !resolved->sameOrigin(base))
        throw Error("The calendar server at " + base.text() + " pointed to \"" + std::string(href) +
                    "\", which is not on the same server; it is not followed");
    return *resolved;
}

// An absent component set is taken as allowing events; a set that lacks VEVENT rules the calendar
// out.
bool holdsEvents(const DavResponse& response) {
    const auto& components = response.componentsSupported;
    return response.calendar &&
           (components.empty() ||
            std::find(components.begin(), components.end(), "VEVENT") != components.end());
}

CalendarCollection collectionOf(const DavUrl& url, const DavResponse& response) {
    const auto& reports = response.supportedReports;
    DavUrl directory = url;
    // Members are named relative to the collection, so its path must end in "/".
    if (directory.path.find('?') == std::string::npos && !directory.path.ends_with('/'))
        directory.path += '/';
    // The third field records whether sync-collection is offered; changesSince picks its kind of
    // REPORT by it.
    return CalendarCollection{directory, response.displayName,
                              std::find(reports.begin(), reports.end(), "sync-collection") !=
                                  reports.end()};
}

// The response about the URL itself: the one whose href is it, else the first.
const DavResponse* about(const Multistatus& answer, const DavUrl& url) {
    // Paths are compared after canonicalPath, so an href spelled differently from the URL the user
    // typed still matches. Null only when the answer holds no responses at all.
    for (const DavResponse& response : answer.responses) {
        const auto resolved = url.resolve(response.href);
        if (resolved && canonicalPath(resolved->path) == canonicalPath(url.path))
            return &response;
    }
    return answer.responses.empty() ? nullptr : &answer.responses.front();
}

// A PROPFIND's multistatus.
HttpSteps<Multistatus> propertiesAt(DavUrl at, const char* depth) {
    // Suspends until ask delivers the answer; anything but a 207 throws from here into the
    // caller's coroutine.
    const HttpRequest request = propfind(at, depth);
    const HttpResponse response = co_await ask(request);
    co_return multistatusOf(request, response);
}

} // namespace

CalDavClient::CalDavClient(CalendarCollection collection) : collection_(std::move(collection)) {}

// The steps run in order: a depth-0 PROPFIND on the URL; if it is a calendar, it is the answer.
// Otherwise the home comes from the URL's own home-set, else from its principal (one more
// PROPFIND), else the URL itself is taken as the home. A depth-1 PROPFIND on the home then lists
// the candidates.
HttpSteps<CalendarCollection> CalDavClient::discover(std::string text) {
    const auto url = DavUrl::parse(text);
    if (!url)
        throw Error("\"" + text + "\" is not an http or https address");
    const Multistatus first = co_await propertiesAt(*url, "0");
    const DavResponse* self = about(first, *url);
    if (self == nullptr)
        throw Error("The calendar server said nothing about " + url->text());
    // Some servers answer for a missing resource with a multistatus that says so inside.
    if (self->status == 404)
        throw Error("There is nothing at " + url->text() + " on the calendar server (" +
                    statusText(404) + ")");
    if (self->calendar)
        co_return collectionOf(*url, *self);

    // Not a calendar: it may be the calendar home itself, or lead to one.
    DavUrl homeUrl = *url;
    if (!self->calendarHomeSet.empty()) {
        homeUrl = resolvedOnSameServer(*url, self->calendarHomeSet);
    } else if (!self->currentUserPrincipal.empty()) {
        const DavUrl principal = resolvedOnSameServer(*url, self->currentUserPrincipal);
        const Multistatus answer = co_await propertiesAt(principal, "0");
        const DavResponse* response = about(answer, principal);
        if (response == nullptr || response->calendarHomeSet.empty())
            throw Error(url->text() + " is not a calendar collection, and its user has no "
                                      "calendar home");
        homeUrl = resolvedOnSameServer(principal, response->calendarHomeSet);
    }
    const Multistatus calendars = co_await propertiesAt(homeUrl, "1");
    // The first response that holds events wins, in the order the server listed them.
    for (const DavResponse& response : calendars.responses)
        if (holdsEvents(response))
            co_return collectionOf(resolvedOnSameServer(homeUrl, response.href), response);
    throw Error(url->text() + " is not a calendar collection, and the calendar home " +
                homeUrl.text() + " holds no calendar of events");
}

// Gives nullopt for an href that cannot be resolved, one on another origin, or the collection
// itself. Members come back in canonical form, so the same resource spelled two ways gives one
// string.
std::optional<std::string> CalDavClient::member(std::string_view href) const {
    const auto resolved = collection_.url.resolve(href);
    if (!resolved || !resolved->sameOrigin(collection_.url))
        return std::nullopt;
    DavUrl canonical = *resolved;
    canonical.path = canonicalPath(canonical.path);
    if (canonical.path == canonicalPath(collection_.url.path))
        return std::nullopt;
    return canonical.text();
}

// The uid becomes one path segment under the collection path, which collectionOf ended with '/',
// plus ".ics".
std::string CalDavClient::hrefFor(std::string_view uid) const {
    DavUrl url = collection_.url;
    url.path = canonicalPath(url.path + pathSegmentOf(uid) + ".ics");
    return url.text();
}

// Depth is 0 for sync-collection and 1 for calendar-query. complete starts as the caller's value,
// and only a 507 on a non-member response turns it false.
HttpSteps<CollectionChanges> CalDavClient::report(std::string body, bool bySync, bool complete) {
    const HttpRequest request{"REPORT",
                              collection_.url.text(),
                              {{"Depth", bySync ? "0" : "1"}, {"Content-Type", xmlType}},
                              std::move(body)};
    const HttpResponse response = co_await ask(request);
    const Multistatus answer = multistatusOf(request, response);
    CollectionChanges changes;
    changes.complete = complete;
    changes.syncToken = answer.syncToken;
    for (const DavResponse& response : answer.responses) {
        const auto href = member(response.href);
        // RFC 6578 marks a cut-off answer by a 507 on the collection itself: members not
        // listed may still be there.
        if (!href && response.status == 507)
            changes.complete = false;
        if (!href)
            continue;
        // A member answered 404 is reported removed; any other member is listed only when it
        // carries an etag.
        if (response.status == 404)
            changes.removed.push_back(*href);
        else if (!response.etag.empty())
            changes.changed.push_back(ResourceVersion{*href, response.etag});
    }
    co_return changes;
}

HttpSteps<CollectionChanges> CalDavClient::changesSince(std::string syncToken) {
    // Without sync-collection, every call queries the whole collection and the answer is passed as
    // complete.
    if (!collection_.offersSyncCollection)
        co_return co_await report(R"(<?xml version="1.0" encoding="utf-8"?>
<c:calendar-query xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">
  <d:prop><d:getetag/></d:prop>
  <c:filter><c:comp-filter name="VCALENDAR"><c:comp-filter name="VEVENT"/></c:comp-filter></c:filter>
</c:calendar-query>
)",
                                  false, true);
    const auto body = [](const std::string& token) {
        return R"(<?xml version="1.0" encoding="utf-8"?>
<d:sync-collection xmlns:d="DAV:">
  <d:sync-token>)" +
               escapedXml(token) + R"(</d:sync-token>
  <d:sync-level>1</d:sync-level>
  <d:prop><d:getetag/></d:prop>
</d:sync-collection>
)";
    };
    // An empty token asks for the full listing, which is complete.
    if (syncToken.empty())
        co_return co_await report(body(""), true, true);
    // TransportError is caught before Error, so a failed connection propagates instead of causing
    // a full listing.
    try {
        co_return co_await report(body(syncToken), true, false);
    } catch (const TransportError&) {
        throw;
    } catch (const Error&) {
        // RFC 6578 answers a token it no longer knows with 403 or 409 (valid-sync-token):
        // start again from nothing, which lists everything (below: no waiting in a handler).
    }
    co_return co_await report(body(""), true, true);
}

HttpSteps<std::vector<ResourceBody>> CalDavClient::fetch(std::vector<std::string> hrefs) {
    std::vector<ResourceBody> bodies;
    // Batches of 50: e.g. 120 hrefs go out as three REPORTs of 50, 50 and 20.
    for (std::size_t first = 0; first < hrefs.size(); first += multigetBatch) {
        std::string body = R"(<?xml version="1.0" encoding="utf-8"?>
<c:calendar-multiget xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">
  <d:prop><d:getetag/><c:calendar-data/></d:prop>
)";
        const std::size_t last = std::min(hrefs.size(), first + multigetBatch);
        // An href that does not parse as a DavUrl is left out of the request; for the others only
        // the path is sent.
        for (std::size_t i = first; i < last; ++i)
            if (const auto url = DavUrl::parse(hrefs[i]))
                body += "  <d:href>" + escapedXml(url->path) + "</d:href>\n";
        body += "</c:calendar-multiget>\n";
        const HttpRequest request{
            "REPORT", collection_.url.text(), {{"Depth", "1"}, {"Content-Type", xmlType}}, body};
        const HttpResponse answer = co_await ask(request);
        for (const DavResponse& response : multistatusOf(request, answer).responses) {
            const auto href = member(response.href);
            // A response is kept only if member accepts it, it is not 404, and its canonical href
            // is one of this batch's hrefs. Callers therefore pass hrefs in the form member
            // returns, or their bodies are dropped.
            if (!href || response.status == 404 ||
                std::find(hrefs.begin() + static_cast<std::ptrdiff_t>(first),
                          hrefs.begin() + static_cast<std::ptrdiff_t>(last),
                          *href) == hrefs.begin() + static_cast<std::ptrdiff_t>(last))
                continue;
            bodies.push_back(ResourceBody{*href, response.etag, response.calendarData});
        }
    }
    co_return bodies;
}

// 404 and 410 both mean the resource is gone. The etag comes from the header and may be empty.
HttpSteps<std::optional<ResourceBody>> CalDavClient::get(std::string href) {
    const HttpRequest request{"GET", href, {{"Accept", "text/calendar"}}, {}};
    const HttpResponse response = co_await ask(request);
    if (response.status == 404 || response.status == 410)
        co_return std::nullopt;
    if (!success(response.status))
        failWith(request, response);
    co_return ResourceBody{href, response.header("ETag"), response.body};
}

// With no etag, If-None-Match: * makes the PUT a pure create that fails on an existing resource.
// With an etag, If-Match writes only over that version.
HttpSteps<CalDavClient::WriteResult> CalDavClient::put(std::string href, std::string calendarData,
                                                       std::string etag) {
    HttpRequest request{
        "PUT", href, {{"Content-Type", "text/calendar; charset=utf-8"}}, calendarData};
    if (etag.empty())
        request.headers.emplace_back("If-None-Match", "*");
    else
        request.headers.emplace_back("If-Match", etag);
    const HttpResponse response = co_await ask(request);
    // 412 means the precondition failed: the resource exists already, or it changed since that
    // etag. It is checked before the refusal cases.
    if (response.status == 412)
        co_return WriteResult{WriteOutcome::PreconditionFailed, {}, {}};
    if (refusesThisOne(response))
        co_return WriteResult{WriteOutcome::Refused, {}, refusalText(response)};
    if (!success(response.status))
        failWith(request, response);
    co_return WriteResult{WriteOutcome::Done, response.header("ETag"), {}};
}

// Without an etag the DELETE is unconditional. An already missing resource (404 or 410) counts as
// Gone rather than an error.
HttpSteps<CalDavClient::WriteResult> CalDavClient::remove(std::string href, std::string etag) {
    HttpRequest request{"DELETE", href, {}, {}};
    if (!etag.empty())
        request.headers.emplace_back("If-Match", etag);
    const HttpResponse response = co_await ask(request);
    if (response.status == 412)
        co_return WriteResult{WriteOutcome::PreconditionFailed, {}, {}};
    if (response.status == 404 || response.status == 410)
        co_return WriteResult{WriteOutcome::Gone, {}, {}};
    if (refusesThisOne(response))
        co_return WriteResult{WriteOutcome::Refused, {}, refusalText(response)};
    if (!success(response.status))
        failWith(request, response);
    co_return WriteResult{WriteOutcome::Done, {}, {}};
}

} // namespace kelvaro
