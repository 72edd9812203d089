// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "steps_at_once.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvaro::testing {

// A calendar server in memory, answering the requests of RFC 4791 and RFC 6578 the way a
// real one does, and recording every request. Its calendar is
// https://dav.example/home/cal/; the server's root leads there through the principal and
// the calendar home set. Other clients' edits are made with the *Elsewhere calls.
class FakeCalDavServer final : public InstantTransport {
public:
    static constexpr const char* origin = "https://dav.example";
    static constexpr const char* collectionPath = "/home/cal/";

    bool offersSyncCollection = true;
    // Requests from this index on (counted from 0 over the server's life) get no answer.
    std::optional<std::size_t> unreachableFrom;
    // Called before each request is answered: a test changes the server "meanwhile".
    std::function<void(const HttpRequest&)> beforeAnswer;
    // Listings of the whole collection name at most this many members, and say they were
    // cut off by a 507 on the collection, as a server with a result limit does.
    std::optional<std::size_t> listAtMost;
    // sync-collection tells the difference between the token's state and now, as some
    // servers do: a member made and deleted since the token is not named at all.
    bool tellsOnlyTheDifference = false;
    // Answers every request with this status (a 401 server).
    std::optional<int> refuseWith;

    HttpResponse respond(const HttpRequest& request) override;

    // Another client writes or deletes a member; the name is relative to the collection.
    void putElsewhere(const std::string& name, const std::string& calendarData);
    void deleteElsewhere(const std::string& name);

    // The member names and bodies.
    std::map<std::string, std::string> bodies() const;
    const std::vector<HttpRequest>& requests() const { return requests_; }
    // How many requests had the method (and, if given, a body containing the text).
    std::size_t count(const std::string& method, const std::string& bodyPart = {}) const;

private:
    struct Resource {
        std::string etag;
        std::string body;
    };
    HttpResponse answer(const HttpRequest& request);
    void changed(const std::string& path);
    std::string nextEtag();

    std::map<std::string, Resource> resources_; // by path
    std::vector<std::string> changeLog_;        // paths, in order; the token is its length
    std::vector<bool> existsAfter_;             // whether each change left the member there
    int etagCounter_ = 0;
    std::vector<HttpRequest> requests_;
};

} // namespace kelvaro::testing
