// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// One <response> of a WebDAV multistatus (RFC 4918), with the properties the calendar sync
// asks for. Only properties under a 2xx propstat count: one the server reports as missing
// is left empty.
struct DavResponse {
    std::string href; // as the server wrote it; resolve it against the request's URL
    // Of the response itself, as sync-collection reports a removed member (404); 0 when
    // the response has only propstats.
    int status = 0;
    std::string etag;
    std::string calendarData;
    bool collection = false;
    bool calendar = false;
    std::string displayName;
    std::string currentUserPrincipal;             // an href
    std::string calendarHomeSet;                  // an href
    std::vector<std::string> supportedReports;    // local names: "sync-collection", ...
    std::vector<std::string> componentsSupported; // "VEVENT", ...
    std::string syncToken;

    bool operator==(const DavResponse&) const = default;
};

struct Multistatus {
    std::vector<DavResponse> responses;
    std::string syncToken; // sync-collection's new token

    bool operator==(const Multistatus&) const = default;
};

// Reads a 207 answer's body; elements are told apart by namespace, not by prefix. Throws an
// Error saying what is wrong when it is not well-formed XML or not a multistatus.
Multistatus parseMultistatus(std::string_view body);

// What a DAV:error body (RFC 4918's precondition and postcondition codes) says, for a person:
// the text of a "message" element where the server gives one, else the names of the
// conditions ("valid-calendar-object-resource"). Empty when the body is not a DAV:error.
std::string davErrorText(std::string_view body);

// The three digits of an HTTP status line ("HTTP/1.1 404 Not Found"); 0 when there are none.
int statusOfLine(std::string_view line);

} // namespace kelvaro
