// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_caldav_server.h"

#include <algorithm>

namespace kelvaro::testing {

namespace {

// Escapes only the three characters that matter in XML text content; every caller places the
// result in element text, never in an attribute.
std::string escaped(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (c == '&')
            result += "&amp;";
        else if (c == '<')
            result += "&lt;";
        else if (c == '>')
            result += "&gt;";
        else
            result += c;
    }
    return result;
}

// "&amp;" is replaced last so that "&amp;lt;" yields "&lt;" rather than "<"; each next search
// starts after the replacement, so a produced "&" is never read as the start of another reference.
std::string unescaped(std::string text) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                   {"&gt;", ">"},
                                   {"&quot;", "\""},
                                   {"&amp;", "&"}}) {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

// The texts between every <d:NAME> and </d:NAME> of our own request bodies.
std::vector<std::string> between(const std::string& body, const std::string& name) {
    std::vector<std::string> found;
    const std::string open = "<d:" + name + ">", close = "</d:" + name + ">";
    for (std::size_t at = body.find(open); at != std::string::npos; at = body.find(open, at + 1)) {
        const std::size_t end = body.find(close, at);
        found.push_back(unescaped(body.substr(at + open.size(), end - at - open.size())));
    }
    return found;
}

// Matches the header name exactly, case included; an empty result is how callers read the header
// as absent.
std::string header(const HttpRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.headers)
        if (key == name)
            return value;
    return {};
}

// Deliberately with other prefixes than the client's, as real servers do.
std::string multistatus(const std::string& responses, const std::string& syncToken = {}) {
    // The sync-token element is added only when one is given, so calendar-query and multiget
    // answers carry none.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">)" +
           responses + (syncToken.empty() ? "" : "<sync-token>" + syncToken + "</sync-token>") +
           "</multistatus>";
}

std::string response(const std::string& href, const std::string& props) {
    return "<response><href>" + escaped(href) + "</href><propstat><prop>" + props +
           "</prop><status>HTTP/1.1 200 OK</status></propstat></response>";
}

std::string missing(const std::string& href) {
    return "<response><href>" + escaped(href) +
           "</href><status>HTTP/1.1 404 Not Found</status></response>";
}

// A 507 on the collection itself, appended after a truncated listing so the client learns the
// listing was cut off.
std::string cutOff() {
    return std::string("<response><href>") + FakeCalDavServer::collectionPath +
           "</href><status>HTTP/1.1 507 Insufficient Storage</status></response>";
}

} // namespace

// The request is recorded first, so requests() and the unreachableFrom index count requests that
// then throw or are refused; unreachableFrom 0 makes every request throw. beforeAnswer runs before
// refuseWith is checked, so a test's meanwhile change happens even on refused requests.
HttpResponse FakeCalDavServer::respond(const HttpRequest& request) {
    const std::size_t index = requests_.size();
    requests_.push_back(request);
    if (unreachableFrom && index >= *unreachableFrom)
        throw TransportError(TransportError::Kind::Unreachable,
                             "Connection refused by dav.example");
    if (beforeAnswer)
        beforeAnswer(request);
    if (refuseWith)
        return HttpResponse{*refuseWith, {}, {}};
    return answer(request);
}

// Pre-incrementing makes the first etag "\"e1\"", quotes included; each write gets a fresh one, so
// an If-Match taken before a write no longer matches after it.
std::string FakeCalDavServer::nextEtag() {
    return "\"e" + std::to_string(++etagCounter_) + "\"";
}

// Both logs grow together at the same index, and a token "tok-N" stands for their first N entries.
void FakeCalDavServer::changed(const std::string& path) {
    changeLog_.push_back(path);
    existsAfter_.push_back(resources_.contains(path));
}

void FakeCalDavServer::putElsewhere(const std::string& name, const std::string& calendarData) {
    const std::string path = std::string(collectionPath) + name;
    resources_[path] = Resource{nextEtag(), calendarData};
    changed(path);
}

void FakeCalDavServer::deleteElsewhere(const std::string& name) {
    const std::string path = std::string(collectionPath) + name;
    resources_.erase(path);
    changed(path);
}

// Every stored path starts with collectionPath, as putElsewhere and the PUT check in answer both
// ensure, so cutting that length leaves the member name.
std::map<std::string, std::string> FakeCalDavServer::bodies() const {
    std::map<std::string, std::string> result;
    for (const auto& [path, resource] : resources_)
        result[path.substr(std::string(collectionPath).size())] = resource.body;
    return result;
}

std::size_t FakeCalDavServer::count(const std::string& method, const std::string& bodyPart) const {
    return static_cast<std::size_t>(
        std::count_if(requests_.begin(), requests_.end(), [&](const HttpRequest& request) {
            return request.method == method &&
                   (bodyPart.empty() || request.body.find(bodyPart) != std::string::npos);
        }));
}

HttpResponse FakeCalDavServer::answer(const HttpRequest& request) {
    const std::string prefix = origin;
    if (request.url.rfind(prefix, 0) != 0)
        return HttpResponse{404, {}, {}};
    const std::string path = request.url.substr(prefix.size());
    const std::string collection = collectionPath;
    const auto xml = [](std::string body) {
        return HttpResponse{207, {{"Content-Type", "application/xml; charset=utf-8"}}, body};
    };

    // Discovery leads from the root to the principal, the calendar home and the calendar; the home
    // also lists a collection whose component set is VTODO only, which a client looking for events
    // must pass over.
    if (request.method == "PROPFIND") {
        if (path == "/")
            return xml(multistatus(response(
                "/",
                "<resourcetype><collection/></resourcetype>"
                "<current-user-principal><href>/principals/me/</href></current-user-principal>")));
        if (path == "/principals/me/")
            return xml(multistatus(
                response(path, "<resourcetype><collection/><principal/></resourcetype>"
                               "<C:calendar-home-set><href>/home/</href></C:calendar-home-set>")));
        const std::string reports =
            std::string("<supported-report-set>") +
            (offersSyncCollection
                 ? "<supported-report><report><sync-collection/></report></supported-report>"
                 : "") +
            "<supported-report><report><C:calendar-multiget/></report></supported-report>"
            "<supported-report><report><C:calendar-query/></report></supported-report>"
            "</supported-report-set>";
        const std::string calendarProps =
            "<resourcetype><collection/><C:calendar/></resourcetype><displayname>Work</displayname>"
            "<C:supported-calendar-component-set><C:comp name=\"VEVENT\"/>"
            "</C:supported-calendar-component-set>" +
            reports;
        if (path == "/home/")
            return xml(
                multistatus(response("/home/", "<resourcetype><collection/></resourcetype>") +
                            response("/home/tasks/",
                                     "<resourcetype><collection/><C:calendar/></resourcetype>"
                                     "<C:supported-calendar-component-set><C:comp name=\"VTODO\"/>"
                                     "</C:supported-calendar-component-set>") +
                            response(collection, calendarProps)));
        if (path == collection)
            return xml(multistatus(response(collection, calendarProps)));
        return HttpResponse{404, {}, {}};
    }

    if (request.method == "REPORT" && path == collection) {
        if (request.body.find("sync-collection") != std::string::npos) {
            if (!offersSyncCollection)
                return HttpResponse{403, {}, {}};
            // An empty token, and "tok-0" alike, give a full listing; a token not starting "tok-"
            // or counting past the log is refused with 403 and a valid-sync-token error. After
            // three changes, "tok-4" is refused and "tok-2" names only the third change's path.
            const std::string token = between(request.body, "sync-token").at(0);
            std::size_t since = 0;
            if (!token.empty()) {
                if (token.rfind("tok-", 0) != 0 || std::stoul(token.substr(4)) > changeLog_.size())
                    return HttpResponse{
                        403, {}, "<error xmlns=\"DAV:\"><valid-sync-token/></error>"};
                since = std::stoul(token.substr(4));
            }
            std::vector<std::string> paths;
            if (since == 0) {
                for (const auto& [member, resource] : resources_)
                    if (!listAtMost || paths.size() < *listAtMost)
                        paths.push_back(member);
            } else {
                // Each changed path is named once, in order of its first change since the token,
                // whether it now exists or not.
                for (std::size_t i = since; i < changeLog_.size(); ++i)
                    if (std::find(paths.begin(), paths.end(), changeLog_[i]) == paths.end())
                        paths.push_back(changeLog_[i]);
                if (tellsOnlyTheDifference)
                    std::erase_if(paths, [&](const std::string& member) {
                        // Ends as whether the member existed after its last change before the
                        // token; a path never changed before then counts as absent. A member
                        // created after tok-1 and deleted again is absent both then and now, so it
                        // is dropped.
                        bool existedThen = false;
                        for (std::size_t i = 0; i < since; ++i)
                            if (changeLog_[i] == member)
                                existedThen = existsAfter_[i];
                        return !existedThen && !resources_.contains(member);
                    });
            }
            std::string body;
            for (const std::string& member : paths) {
                const auto found = resources_.find(member);
                body += found == resources_.end()
                            ? missing(member)
                            : response(member, "<getetag>" + found->second.etag + "</getetag>");
            }
            // Only a full listing is cut off; an incremental one names every change.
            if (since == 0 && listAtMost && resources_.size() > *listAtMost)
                body += cutOff();
            // The new token is the log's current length, so presenting it next time yields only
            // changes made after this answer.
            return xml(multistatus(body, "tok-" + std::to_string(changeLog_.size())));
        }
        if (request.body.find("calendar-query") != std::string::npos) {
            std::string body;
            std::size_t listed = 0;
            for (const auto& [member, resource] : resources_)
                if (!listAtMost || listed++ < *listAtMost)
                    body += response(member, "<getetag>" + resource.etag + "</getetag>");
            if (listAtMost && resources_.size() > *listAtMost)
                body += cutOff();
            return xml(multistatus(body));
        }
        if (request.body.find("calendar-multiget") != std::string::npos) {
            std::string body;
            // Members come back in the order the request named them, each with etag and escaped
            // calendar data, or as 404 when gone.
            for (const std::string& member : between(request.body, "href")) {
                const auto found = resources_.find(member);
                body +=
                    found == resources_.end()
                        ? missing(member)
                        : response(member, "<getetag>" + found->second.etag +
                                               "</getetag><C:calendar-data>" +
                                               escaped(found->second.body) + "</C:calendar-data>");
            }
            return xml(multistatus(body));
        }
        return HttpResponse{400, {}, {}};
    }

    // From here a request addresses a single member; methods on the collection itself or outside
    // it get 405.
    if (path.rfind(collection, 0) != 0 || path == collection)
        return HttpResponse{405, {}, {}};
    const auto found = resources_.find(path);
    const std::string ifMatch = header(request, "If-Match");
    const bool ifNoneMatch = header(request, "If-None-Match") == "*";
    if (request.method == "GET") {
        if (found == resources_.end())
            return HttpResponse{404, {}, {}};
        return HttpResponse{200, {{"ETag", found->second.etag}}, found->second.body};
    }
    // GET returned above without preconditions; for PUT and DELETE a given If-Match must equal an
    // existing member's etag, and If-None-Match "*" forbids an existing member, either failing
    // with 412.
    if ((!ifMatch.empty() && (found == resources_.end() || found->second.etag != ifMatch)) ||
        (ifNoneMatch && found != resources_.end()))
        return HttpResponse{412, {}, {}};
    if (request.method == "PUT") {
        // A new path answers 201, an overwrite 204, both carrying the new etag the client needs
        // for its next If-Match.
        const bool created = found == resources_.end();
        const std::string etag = nextEtag();
        resources_[path] = Resource{etag, request.body};
        changed(path);
        return HttpResponse{created ? 201 : 204, {{"ETag", etag}}, {}};
    }
    if (request.method == "DELETE") {
        // Reached only without If-Match, since an If-Match on an absent member already got 412.
        if (found == resources_.end())
            return HttpResponse{404, {}, {}};
        resources_.erase(found);
        changed(path);
        return HttpResponse{204, {}, {}};
    }
    return HttpResponse{405, {}, {}};
}

} // namespace kelvaro::testing
