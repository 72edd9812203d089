// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/caldav/dav_url.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace kelvaro {

namespace {

// Only the ASCII letters A to Z change, so the result never depends on the locale, and every other
// byte passes through as it is, UTF-8 included.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), lower);
    return result;
}

// Spaces and control characters are never part of a URL; one that has them is refused
// rather than guessed at.
bool clean(std::string_view text) {
    // The cast to unsigned char keeps bytes of 0x80 and above out of the test. As a signed char
    // they would be negative, and so below 0x20, which would refuse any UTF-8 text.
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

// Any scheme but "https" gets 80. parse lets only "http" and "https" through, so those two are the
// only cases it meets.
int defaultPort(std::string_view scheme) {
    return scheme == "https" ? 443 : 80;
}

// RFC 3986, 5.2.4: "." and ".." segments of an absolute path. A ".." above the root stays
// at the root.
std::string withoutDotSegments(std::string_view path) {
    // The query is split off first, so a "/" or ".." inside it is never taken for a path segment.
    // It goes back on unchanged at the end.
    const std::size_t queryAt = path.find('?');
    const std::string_view query = queryAt == std::string_view::npos ? "" : path.substr(queryAt);
    path = path.substr(0, queryAt);
    std::vector<std::string_view> segments;
    // Starting at 1 skips the path's leading "/". Looping while begin <= size lets a trailing "/"
    // give one last empty segment, which keeps it. For example, "/a/b/" gives "a", "b" and "", so
    // the result is "/a/b/".
    std::size_t begin = 1;
    bool endsInDirectory = false;
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view segment = path.substr(begin, end - begin);
        // This is reset on each pass, so only the last segment counts. A final "." or ".." keeps a
        // trailing slash, as in "/a/b/..", which gives "/a/".
        endsInDirectory = end == path.size() && (segment == "." || segment == "..");
        if (segment == "..") {
            // A ".." with nothing to pop is dropped, so "/../x" becomes "/x".
            if (!segments.empty())
                segments.pop_back();
        } else if (segment != ".") {
            segments.push_back(segment);
        }
        begin = end + 1;
    }
    std::string result;
    for (const std::string_view segment : segments) {
        result += '/';
        result += segment;
    }
    // When every segment was removed, as in "/..", the result is "/".
    if (result.empty() || endsInDirectory)
        result += '/';
    return result + std::string(query);
}

bool unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// It returns -1 for anything that is not a hex digit; canonicalPath uses that to tell a real
// escape from a stray "%".
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<DavUrl> DavUrl::parse(std::string_view text) {
    if (!clean(text))
        return std::nullopt;
    // The fragment is cut before anything else, so a "#" never reaches the host, the port or the
    // path.
    text = text.substr(0, text.find('#'));
    // Text without "://", such as "example.com/cal", is refused rather than read as a relative
    // reference.
    const std::size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::nullopt;
    DavUrl url;
    url.scheme = lowered(text.substr(0, schemeEnd));
    if (url.scheme != "http" && url.scheme != "https")
        return std::nullopt;
    const std::string_view rest = text.substr(schemeEnd + 3);
    // The authority ends at the first "/" or "?". So "host?x" has a query but no path, and parse
    // adds the path "/" further down.
    const std::size_t pathAt = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, pathAt);
    // Credentials in the URL would end up wherever URLs are shown; they belong to the
    // transport.
    if (authority.empty() || authority.find('@') != std::string_view::npos)
        return std::nullopt;
    std::string_view host = authority;
    std::string_view port;
    // For a bracketed IPv6 literal, the port may only follow the "]". For example, "[::1]:8443"
    // gives the host "[::1]" and the port "8443".
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            port = after.substr(1);
        }
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        // The last colon splits host from port. A bare "host:" leaves the port empty, so the
        // default stays.
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // Outside brackets a host has no ":" or brackets, or its text would read back otherwise.
    if (host.empty() || host == "[]" ||
        (host.front() != '[' && host.find_first_of(":[]") != std::string_view::npos))
        return std::nullopt;
    url.host = lowered(host);
    url.port = defaultPort(url.scheme);
    if (!port.empty()) {
        int value = 0;
        // The whole port text must be digits and lie in 1..65535. "80x" fails on the end check;
        // "0" and "70000" fail on the range.
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
            return std::nullopt;
        url.port = value;
    }
    std::string path(pathAt == std::string_view::npos ? "/" : rest.substr(pathAt));
    // A query with no path, such as "?q", becomes "/?q".
    if (path.front() == '?')
        path.insert(path.begin(), '/');
    url.path = withoutDotSegments(path);
    return url;
}

std::optional<DavUrl> DavUrl::resolve(std::string_view reference) const {
    // An empty reference is refused rather than resolved to this URL.
    if (reference.empty() || !clean(reference))
        return std::nullopt;
    reference = reference.substr(0, reference.find('#'));
    const std::size_t colon = reference.find(':');
    const std::size_t slash = reference.find('/');
    // A colon before any "/" marks a scheme, so such a reference is parsed on its own and refused
    // there unless it is http(s). In "a/b:c" the colon comes after a slash, so it stays relative.
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash))
        return parse(reference);
    if (reference.starts_with("//"))
        return parse(scheme + ":" + std::string(reference));
    // The copy keeps scheme, host and port; only the path changes below.
    DavUrl resolved = *this;
    if (reference.front() == '/') {
        resolved.path = withoutDotSegments(reference);
    } else {
        // The base's query and its last segment are dropped before joining. For example, base
        // "/cal/user/home" with "work/" gives "/cal/user/work/".
        const std::string_view base = std::string_view(path).substr(0, path.find('?'));
        const std::string directory(base.substr(0, base.rfind('/') + 1));
        resolved.path = withoutDotSegments(directory + std::string(reference));
    }
    return resolved;
}

bool DavUrl::sameOrigin(const DavUrl& other) const {
    return scheme == other.scheme && host == other.host && port == other.port;
}

std::string DavUrl::text() const {
    std::string result = scheme + "://" + host;
    // The port is left out when it is the scheme's default, so the text parses back to an equal
    // DavUrl.
    if (port != defaultPort(scheme))
        result += ":" + std::to_string(port);
    return result + path;
}

std::string canonicalPath(std::string_view path) {
    static constexpr std::string_view plain = "!$&'()*+,;=:@";
    std::string result;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // An escape needs two hex digits after the "%". Anything less falls through to the
        // stray-"%" branch.
        const bool escape = path[i] == '%' && i + 2 < path.size() && hexValue(path[i + 1]) >= 0 &&
                            hexValue(path[i + 2]) >= 0;
        if (escape) {
            const char decoded =
                static_cast<char>(hexValue(path[i + 1]) * 16 + hexValue(path[i + 2]));
            // "%7e" becomes "~". "%2f" stays escaped as "%2F", because a decoded "/" would split
            // the segment. A decoded "%" stays as "%25".
            if (unreserved(decoded) || plain.find(decoded) != std::string_view::npos) {
                result += decoded;
            } else {
                result += '%';
                result += static_cast<char>(std::toupper(static_cast<unsigned char>(path[i + 1])));
                result += static_cast<char>(std::toupper(static_cast<unsigned char>(path[i + 2])));
            }
            // This skips the two hex digits just read.
            i += 2;
        } else if (path[i] == '%') {
            // A "%" that starts no escape is escaped itself, or with what follows it could
            // read as one the next time.
            result += "%25";
        } else {
            result += path[i];
        }
    }
    return result;
}

std::string pathSegmentOf(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string result;
    for (const char c : text) {
        // Every byte but the unreserved ones and "@" is escaped, "/" included, so a UID can never
        // add a segment. For example, "a b/c" gives "a%20b%2Fc".
        if (unreserved(c) || c == '@') {
            result += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            result += '%';
            // High nibble, then low: byte 0x2F gives "2F". This is the upper-case spelling
            // canonicalPath uses, so names built here compare equal after it.
            result += digits[byte >> 4];
            result += digits[byte & 0xF];
        }
    }
    return result;
}

} // namespace kelvaro
