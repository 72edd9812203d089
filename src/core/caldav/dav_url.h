// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

// An http or https URL as the calendar sync needs it: where to send, and whether a
// reference from the server stays on the server we were given.
struct DavUrl {
    std::string scheme; // "http" or "https", lower case
    std::string host;   // lower case; an IPv6 address keeps its brackets
    int port = 0;       // the scheme's default when the URL names none
    std::string path;   // from the first "/", query included; "/" at least

    // Nothing when it is not an absolute http(s) URL with a host.
    static std::optional<DavUrl> parse(std::string_view text);
    // The reference (absolute URL, absolute path or relative path) resolved against this
    // one, dot segments removed; nothing when it is not usable.
    std::optional<DavUrl> resolve(std::string_view reference) const;
    bool sameOrigin(const DavUrl& other) const;
    std::string text() const;

    bool operator==(const DavUrl&) const = default;
};

// The path with its escapes in one spelling (escapes of characters that need none decoded,
// the rest in upper case), so two spellings of one resource compare equal.
std::string canonicalPath(std::string_view path);

// A UID as one path segment of a new resource's name.
std::string pathSegmentOf(std::string_view text);

} // namespace kelvaro
