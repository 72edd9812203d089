// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/caldav/caldav_client.h"
#include "core/caldav/multistatus.h"
#include "steps_at_once.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Elements are known by namespace: the same answer with other prefixes, or with the DAV
// namespace as the default, reads the same.
TEST(Multistatus, ReadsByNamespaceWhateverThePrefixes) {
    // The prefixed form has spaces around the first href, a CDATA section beside a character
    // reference, a second propstat whose status is 404, and a second response whose status stands
    // outside any propstat. The checks show the href trimmed to "/cal/a.ics" and the CDATA text
    // joined with &#13; into one value.
    const char* prefixed = R"(<?xml version="1.0"?>
<D:multistatus xmlns:D="DAV:" xmlns:cal="urn:ietf:params:xml:ns:caldav">
 <D:response><D:href> /cal/a.ics </D:href>
  <D:propstat><D:prop><D:getetag>"1"</D:getetag>
   <cal:calendar-data><![CDATA[BEGIN:VCALENDAR]]>&#13;
END:VCALENDAR</cal:calendar-data></D:prop>
   <D:status>HTTP/1.1 200 OK</D:status></D:propstat>
  <D:propstat><D:prop><D:displayname/></D:prop><D:status>HTTP/1.1 404 Not Found</D:status></D:propstat>
 </D:response>
 <D:response><D:href>/cal/gone.ics</D:href><D:status>HTTP/1.1 404 Not Found</D:status></D:response>
 <D:sync-token>http://example.com/sync/7</D:sync-token>
</D:multistatus>)";
    // The same answer with DAV: as the default namespace, and with calendar-data redeclaring the
    // default as the CalDAV namespace, so no element carries a prefix.
    const char* defaulted = R"(<multistatus xmlns="DAV:">
 <response><href>/cal/a.ics</href>
  <propstat><prop><getetag>"1"</getetag>
   <calendar-data xmlns="urn:ietf:params:xml:ns:caldav">BEGIN:VCALENDAR&#13;
END:VCALENDAR</calendar-data></prop>
   <status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/cal/gone.ics</href><status>HTTP/1.1 404 Not Found</status></response>
 <sync-token>http://example.com/sync/7</sync-token>
</multistatus>)";
    // Both bodies must give the same fields. Streaming the body into the first assertion shows
    // which one failed.
    for (const char* body : {prefixed, defaulted}) {
        const Multistatus parsed = parseMultistatus(body);
        ASSERT_EQ(parsed.responses.size(), 2u) << body;
        EXPECT_EQ(parsed.responses[0].href, "/cal/a.ics");
        EXPECT_EQ(parsed.responses[0].etag, "\"1\"");
        EXPECT_EQ(parsed.responses[0].calendarData, "BEGIN:VCALENDAR\r\nEND:VCALENDAR");
        // The first response has its status line only inside propstats and reads as status 0. The
        // second has a response-level status line and gives 404.
        EXPECT_EQ(parsed.responses[0].status, 0);
        EXPECT_EQ(parsed.responses[1].status, 404);
        EXPECT_EQ(parsed.syncToken, "http://example.com/sync/7");
    }
}

TEST(Multistatus, IgnoresElementsOfTheRightNameInAnotherNamespace) {
    const Multistatus parsed = parseMultistatus(R"(<d:multistatus xmlns:d="DAV:" xmlns:x="urn:x">
 <d:response><d:href>/cal/</d:href><d:propstat><d:prop>
  <d:resourcetype><d:collection/><x:calendar/></d:resourcetype>
  <x:getetag>"not an etag"</x:getetag>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>)");
    // x:calendar and x:getetag have the right local names but belong to "urn:x". So calendar stays
    // false and etag stays empty, while the DAV collection is still seen.
    ASSERT_EQ(parsed.responses.size(), 1u);
    EXPECT_TRUE(parsed.responses[0].collection);
    EXPECT_FALSE(parsed.responses[0].calendar);
    EXPECT_EQ(parsed.responses[0].etag, "");
}

TEST(Multistatus, ReadsTheDiscoveryProperties) {
    const Multistatus parsed = parseMultistatus(R"(<multistatus xmlns="DAV:"
   xmlns:C="urn:ietf:params:xml:ns:caldav"><response><href>/cal/</href><propstat><prop>
  <resourcetype><collection/><C:calendar/></resourcetype><displayname>Work</displayname>
  <current-user-principal><href>/p/me/</href></current-user-principal>
  <C:calendar-home-set><href>/home/</href></C:calendar-home-set>
  <supported-report-set><supported-report><report><sync-collection/></report></supported-report>
   <supported-report><report><C:calendar-multiget/></report></supported-report></supported-report-set>
  <C:supported-calendar-component-set><C:comp name="VEVENT"/><C:comp name="VTODO"/></C:supported-calendar-component-set>
 </prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)");
    ASSERT_EQ(parsed.responses.size(), 1u);
    const DavResponse& calendar = parsed.responses[0];
    EXPECT_TRUE(calendar.calendar);
    EXPECT_EQ(calendar.displayName, "Work");
    EXPECT_EQ(calendar.currentUserPrincipal, "/p/me/");
    EXPECT_EQ(calendar.calendarHomeSet, "/home/");
    // Report names come out as local names in document order, one per supported-report. Component
    // names come from the name attribute of each comp element.
    EXPECT_THAT(calendar.supportedReports, ElementsAre("sync-collection", "calendar-multiget"));
    EXPECT_THAT(calendar.componentsSupported, ElementsAre("VEVENT", "VTODO"));
}

// RFC 3253 wraps each supported report in DAV:report; some servers name the report alone
// in DAV:supported-report. Either way the calendar offers sync-collection.
class SupportedReports : public ::testing::TestWithParam<const char*> {};

TEST_P(SupportedReports, AreReadWithOrWithoutTheReportWrapper) {
    // Both instantiations list the same four reports. They differ only in whether each report is
    // wrapped in DAV:report.
    const std::string body = testing::readBytes(testing::fixture(GetParam()));
    const Multistatus parsed = parseMultistatus(body);
    ASSERT_EQ(parsed.responses.size(), 1u);
    EXPECT_THAT(
        parsed.responses[0].supportedReports,
        ElementsAre("expand-property", "calendar-multiget", "calendar-query", "sync-collection"));

    // Every request is answered with 207 and the fixture body. This lets discovery finish inside
    // send(), which runAtOnce requires.
    struct Answering final : testing::InstantTransport {
        std::string body;
        HttpResponse respond(const HttpRequest&) override { return HttpResponse{207, {}, body}; }
    } server;
    server.body = body;
    // Besides the parsed list above, discovery run over the same body must also report
    // offersSyncCollection, for both forms.
    EXPECT_TRUE(
        testing::discoverAtOnce(server, "https://dav.example/anna/work/").offersSyncCollection);
}

INSTANTIATE_TEST_SUITE_P(Forms, SupportedReports,
                         ::testing::Values("caldav/reports_wrapped.xml", "caldav/reports_bare.xml"),
                         [](const auto& info) {
                             // Names come from the index in Values: 0 is the wrapped fixture and 1
                             // the bare one.
                             return std::string(info.index == 0 ? "Wrapped" : "Bare");
                         });

// One case has three fields: name labels the instantiation, body is what the server sent, and says
// is the exact text davErrorText must give, empty when nothing is meaningful.
struct ErrorBody {
    const char* name;
    const char* body;
    const char* says;
};

class DavError : public ::testing::TestWithParam<ErrorBody> {};

TEST_P(DavError, SaysWhatTheServerMeantOrNothing) {
    // CalDAV precondition elements give their local names joined by ", ". An error with a message
    // element gives that message's text. HTML, plain text and an empty body all give "".
    EXPECT_EQ(davErrorText(GetParam().body), GetParam().says);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DavError,
    ::testing::Values(
        ErrorBody{"CalDavPreconditions",
                  R"(<D:error xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">)"
                  R"(<C:supported-calendar-data/><C:valid-calendar-object-resource/></D:error>)",
                  "supported-calendar-data, valid-calendar-object-resource"},
        ErrorBody{"AServersOwnMessage",
                  R"(<d:error xmlns:d="DAV:" xmlns:s="http://sabredav.org/ns">)"
                  R"(<s:exception>Sabre\DAV\Exception\BadRequest</s:exception>)"
                  R"(<s:message>Invalid recurrence rule</s:message></d:error>)",
                  "Invalid recurrence rule"},
        ErrorBody{"AnHtmlPage", "<html><body>Internal error</body></html>", ""},
        ErrorBody{"PlainText", "Server got itself in trouble", ""}, ErrorBody{"Nothing", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Laid out like ErrorBody, except that says is only a phrase the thrown Error's message must
// contain.
struct BadAnswer {
    const char* name;
    const char* body;
    const char* says;
};

class UnusableAnswer : public ::testing::TestWithParam<BadAnswer> {};

TEST_P(UnusableAnswer, IsReportedInPlainWords) {
    try {
        // parseMultistatus must throw Error. The FAIL line is reached only if it returned.
        parseMultistatus(GetParam().body);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(GetParam().says));
    }
}

// Two failures are told apart. Bodies that are not well-formed, whether empty or cut off, say "not
// readable XML". Well-formed bodies whose root is not DAV:multistatus, including one with the
// right local name in another namespace, say "not a WebDAV multistatus".
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableAnswer,
    ::testing::Values(BadAnswer{"Empty", "", "not readable XML"},
                      BadAnswer{"HtmlErrorPage", "<html><body>Bad gateway</body></html>",
                                "not a WebDAV multistatus"},
                      BadAnswer{"Truncated", "<d:multistatus xmlns:d=\"DAV:\"><d:response>",
                                "not readable XML"},
                      BadAnswer{"RightNameWrongNamespace", "<multistatus xmlns=\"urn:other\"/>",
                                "not a WebDAV multistatus"}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer must not make us read a file or another URL through an entity.
TEST(Multistatus, NeverExpandsADeclaredEntity) {
    // The DOCTYPE declares one external entity and one internal one. The href keeps both
    // references as literal text, so neither the file nor the internal replacement is used.
    const Multistatus parsed = parseMultistatus(
        "<!DOCTYPE m [<!ENTITY x SYSTEM \"file:///etc/hostname\"><!ENTITY y \"/inner\">]>"
        "<m:multistatus xmlns:m=\"DAV:\"><m:response><m:href>&x;&y;</m:href></m:response>"
        "</m:multistatus>");
    ASSERT_EQ(parsed.responses.size(), 1u);
    EXPECT_EQ(parsed.responses[0].href, "&x;&y;");
}

TEST(StatusLine, GivesTheThreeDigitsOrZero) {
    // The code after the protocol word is read: three digits give the number. A code containing a
    // non-digit, or a line with no code, gives 0.
    EXPECT_EQ(statusOfLine("HTTP/1.1 207 Multi-Status"), 207);
    EXPECT_EQ(statusOfLine("HTTP/1.1 404"), 404);
    EXPECT_EQ(statusOfLine("HTTP/1.1 4x4 Odd"), 0);
    EXPECT_EQ(statusOfLine("HTTP/1.1"), 0);
}

} // namespace
} // namespace kelvaro
