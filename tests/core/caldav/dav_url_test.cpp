// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/caldav/dav_url.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

// One case of resolving an href against the fixed base; its name also becomes the test's name
// through the lambda given to INSTANTIATE_TEST_SUITE_P.
struct Resolution {
    const char* name;
    const char* reference;
    const char* expected; // null: refused
    bool sameOrigin;
};

class ResolvingAnHref : public ::testing::TestWithParam<Resolution> {};

// Every href of a server's answer goes through this before it is used; one that leaves the
// collection's server must be seen as such, whatever its spelling.
TEST_P(ResolvingAnHref, GivesTheAbsoluteUrlAndWhetherItStaysOnTheServer) {
    // The base spells its host in upper case and its port as the default 443, while every expected
    // text has a lower-case host and no ":443", so each case also checks that both are normalized
    // away.
    const DavUrl base = *DavUrl::parse("https://Dav.Example:443/home/cal/");
    const auto resolved = base.resolve(GetParam().reference);
    // A null expectation means resolve must give no value at all; the early return means
    // sameOrigin is never read for refused cases.
    if (GetParam().expected == nullptr) {
        EXPECT_FALSE(resolved.has_value());
        return;
    }
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->text(), GetParam().expected);
    // A differing host, port or scheme (http against https) each count as leaving the server;
    // "//evil.example" takes the base's scheme yet still leaves.
    EXPECT_EQ(resolved->sameOrigin(base), GetParam().sameOrigin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolvingAnHref,
    ::testing::Values(
        Resolution{"AbsolutePath", "/home/cal/a.ics", "https://dav.example/home/cal/a.ics", true},
        Resolution{"RelativeName", "a.ics", "https://dav.example/home/cal/a.ics", true},
        Resolution{"DotSegments", "../../other/./b.ics", "https://dav.example/other/b.ics", true},
        Resolution{"DotsAboveTheRoot", "/../../c.ics", "https://dav.example/c.ics", true},
        Resolution{"FullUrlWithTheDefaultPortSpelledOut", "HTTPS://dav.example:443/home/cal/d.ics",
                   "https://dav.example/home/cal/d.ics", true},
        Resolution{"AnotherHost", "https://evil.example/home/cal/a.ics",
                   "https://evil.example/home/cal/a.ics", false},
        Resolution{"AnotherPort", "https://dav.example:8443/a.ics",
                   "https://dav.example:8443/a.ics", false},
        Resolution{"PlainHttp", "http://dav.example/home/cal/a.ics",
                   "http://dav.example/home/cal/a.ics", false},
        Resolution{"SchemeRelativeToAnotherHost", "//evil.example/a.ics",
                   "https://evil.example/a.ics", false},
        Resolution{"CredentialsInTheUrl", "https://user:pw@dav.example/a.ics", nullptr, false},
        Resolution{"HostThatHidesAnotherOne", "https://dav.example@evil.example/a.ics", nullptr,
                   false},
        Resolution{"AnotherScheme", "file:///etc/passwd", nullptr, false},
        Resolution{"JavascriptScheme", "javascript:alert(1)", nullptr, false},
        Resolution{"ControlCharacter", "/home/cal/a\r\nHost: evil.example", nullptr, false},
        Resolution{"Empty", "", nullptr, false},
        Resolution{"ColonInTheHost", "https://dav.example:x:443/a.ics", nullptr, false},
        Resolution{"IPv6Host", "https://[::1]:8443/a.ics", "https://[::1]:8443/a.ics", false},
        Resolution{"PortOutOfRange", "https://dav.example:70000/a.ics", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Per these expectations, escapes of characters that need none are decoded ("%40" to "@"), a kept
// escape gets upper-case hex ("%2f" to "%2F"), and a "%" not starting a valid escape becomes
// "%25".
TEST(CanonicalPath, GivesOneSpellingForEveryEscapingOfTheSamePath) {
    EXPECT_EQ(canonicalPath("/cal/a%40b%2ecom.ics"), canonicalPath("/cal/a@b.com.ics"));
    EXPECT_EQ(canonicalPath("/cal/a%2fb"), "/cal/a%2Fb"); // an escaped "/" stays one
    EXPECT_NE(canonicalPath("/cal/a%2Fb"), canonicalPath("/cal/a/b"));
    EXPECT_EQ(canonicalPath("/cal/%zz%4"), "/cal/%25zz%254");
    // A stray "%" before an escape must not make a new escape once that one is decoded.
    EXPECT_EQ(canonicalPath("/cal/%%41b"), "/cal/%25Ab");
    // Each output must be a fixed point: canonicalizing it again changes nothing.
    for (const char* path : {"/cal/%%41b", "/cal/%2541", "/cal/%%%414142", "/a%2f%2F%"})
        EXPECT_EQ(canonicalPath(canonicalPath(path)), canonicalPath(path)) << path;
}

// With none of "/", " ", "?" or "#" in the segment, resolving it against a collection URL appends
// it unchanged as one final path segment.
TEST(PathSegment, KeepsAUidInOneSegmentThatReadsBackAsTheUid) {
    const std::string segment = pathSegmentOf("a/b c?d#e%f@kelvaro");
    EXPECT_EQ(segment.find_first_of("/ ?#"), std::string::npos);
    const DavUrl base = *DavUrl::parse("https://dav.example/cal/");
    EXPECT_EQ(base.resolve(segment)->path, "/cal/" + segment);
}

} // namespace
} // namespace kelvaro
