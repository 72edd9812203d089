// SPDX-License-Identifier: GPL-3.0-or-later
#include "answered_in_loop.h"
#include "core/caldav/calendar_sync.h"
#include "core/caldav/dav_url.h"
#include "core/caldav/multistatus.h"
#include "radicale_server.h"
#include "schedule/schedule_test_support.h"
#include "support/temp_folder.h"
#include "ui/network/qt_http_transport.h"
#include "xandikos_server.h"

#include <algorithm>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace kelvaro {
namespace {

using testing::appointment;
using testing::at;
using testing::shown;
using testing::sortedByUid;
using testing::TempFolder;

// Every sync gets the same fixed time, so results do not depend on the real clock.
const LocalDateTime now{2024, 3, 1, 8, 0, 0};

// A real calendar server the test starts in its own folder.
class RealServer {
public:
    // This common interface lets one fixture hold either kind of server through a unique_ptr.
    virtual ~RealServer() = default;
    virtual std::string start(const std::filesystem::path& folder) = 0;
    virtual std::string url(const std::string& path) const = 0;
};

// Running adapts any class that has start() and url() to RealServer, since the two server classes
// share no base class.
template <typename Server> class Running final : public RealServer {
public:
    std::string start(const std::filesystem::path& folder) override {
        return server_.start(folder);
    }
    std::string url(const std::string& path) const override { return server_.url(path); }

private:
    Server server_;
};

// program is checked before anything is made, so a missing server is skipped cheaply. make builds
// a fresh server for each test. lunarRefusal is the status text each server gives for a refused
// lunar rule.
struct ServerKind {
    const char* name;
    QString (*program)();
    std::function<std::unique_ptr<RealServer>()> make;
    // What it answers to a lunar recurrence rule, as the sync tells it.
    const char* lunarRefusal;
};

// Makes gtest print the server's name for a parameter instead of its raw bytes.
void PrintTo(const ServerKind& kind, std::ostream* out) {
    *out << kind.name;
}

// Every case runs on each server: both are in Debian, and each reads the protocol its own
// way.
class RealServerSync : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        if (GetParam().program().isEmpty())
            GTEST_SKIP() << GetParam().name << " is not installed (scripts/setup installs it)";
        // Each test gets its own server, started in its own temporary folder.
        server_ = GetParam().make();
        const std::string failure = server_->start(folder_.path());
        ASSERT_EQ(failure, "");
    }
    std::string url(const std::string& path) const { return server_->url(path); }
    // One sync of the store, its answers coming from the event loop.
    SyncReport synced(AppointmentStore& store, const std::string& collection) {
        // syncCalendar's work runs on the event loop, with every request going through the one
        // transport_ of this test.
        return testing::runInLoop(syncCalendar(store, collection, now), transport_);
    }

    // Makes the calendar "work" in the user's calendar home, as a calendar program does, and
    // returns its URL.
    std::string makeCalendar() {
        // Radicale makes the user's principal collection at the first request it sees.
        const HttpResponse principal = testing::sendInLoop(
            transport_,
            HttpRequest{"PROPFIND",
                        url("/anna/"),
                        {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
                        R"(<?xml version="1.0" encoding="utf-8"?>
<d:propfind xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop>
<c:calendar-home-set/></d:prop></d:propfind>)"});
        // The PROPFIND asks only for calendar-home-set. Each server may place the home at a
        // different path below the user's principal, so the calendar is built from the answer
        // rather than from a fixed path.
        EXPECT_EQ(principal.status, 207) << principal.body;
        const Multistatus answer = parseMultistatus(principal.body);
        // If no response came, `home` stays empty instead of indexing an empty list, and the
        // StartsWith check then fails.
        EXPECT_EQ(answer.responses.size(), 1u);
        const std::string home =
            answer.responses.empty() ? std::string() : answer.responses[0].calendarHomeSet;
        EXPECT_THAT(home, ::testing::StartsWith("/anna/"));
        // The home is a path only; url() adds the scheme, host and port.
        const std::string calendar = url(home + "work/");
        const HttpResponse made = testing::sendInLoop(
            transport_, HttpRequest{"MKCALENDAR",
                                    calendar,
                                    {{"Content-Type", "application/xml; charset=utf-8"}},
                                    R"(<?xml version="1.0" encoding="utf-8"?>
<C:mkcalendar xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:set><D:prop>
<D:displayname>Work</D:displayname><C:supported-calendar-component-set><C:comp name="VEVENT"/>
</C:supported-calendar-component-set></D:prop></D:set></C:mkcalendar>)"});
        // The URL is returned even after a failed EXPECT; callers stop through HasFailure.
        EXPECT_EQ(made.status, 201) << made.body;
        return calendar;
    }

    TempFolder folder_;
    std::unique_ptr<RealServer> server_;
    // One transport serves every request of a test. Neither server checks passwords, so the
    // password given is arbitrary.
    QtHttpTransport transport_{QStringLiteral("anna"), QStringLiteral("any")};
};

TEST_P(RealServerSync, TwoDevicesMeetThroughTheServerAndKeepBothSidesOfAConflict) {
    const std::string calendar = makeCalendar();
    // Stops the test if any EXPECT inside makeCalendar failed, since a missing calendar would make
    // everything after it meaningless.
    ASSERT_FALSE(::testing::Test::HasFailure());

    TempFolder folderA, folderB;
    AppointmentStore a(folderA / "sched.db"), b(folderB / "sched.db");
    a.load();
    b.load();
    a.add(testing::standupSeries());
    a.add(appointment("single", "Dentist", at(2024, 3, 6, 14), at(2024, 3, 6, 15)));

    // A finds the calendar from the user's principal; B is given the calendar itself.
    EXPECT_EQ(synced(a, url("/anna/")).sent, 2u);
    // B is given the calendar URL itself, while A discovers it from the principal, so both
    // discovery paths are exercised.
    EXPECT_EQ(synced(b, calendar).received, 2u);
    EXPECT_EQ(sortedByUid(b.appointments()), sortedByUid(a.appointments()));

    b.remove("single");
    Appointment fromA = *a.find("series");
    fromA.subject = "Standup, from A";
    a.change(fromA);
    Appointment fromB = *b.find("series");
    fromB.showTimeAs = ShowTimeAs::Free;
    b.change(fromB);
    // B's sync sends its deletion of the single appointment to the server (removedThere 1).
    EXPECT_EQ(synced(b, calendar).removedThere, 1u);
    const SyncReport atA = synced(a, url("/anna/"));
    EXPECT_EQ(atA.removedHere, 1u);
    EXPECT_EQ(atA.conflicts, 1u);
    synced(b, calendar);

    // Only what shown() keeps has to match here, not the whole appointment.
    EXPECT_EQ(shown(*a.find("series")), shown(fromB));
    EXPECT_EQ(a.appointments().size(), 2u);
    EXPECT_TRUE(
        std::any_of(a.appointments().begin(), a.appointments().end(), [](const Appointment& x) {
            return x.subject == "Standup, from A (conflict)";
        }));
    EXPECT_EQ(sortedByUid(b.appointments()), sortedByUid(a.appointments()));
}

TEST_P(RealServerSync, AnAddressWithNoCalendarForThisUserIsReportedPlainly) {
    try {
        TempFolder folder;
        AppointmentStore store(folder / "sched.db");
        store.load();
        synced(store, url("/bob/"));
        FAIL() << "no error";
    } catch (const TransportError& e) {
        FAIL() << e.what();
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("There is nothing at " + url("/bob/")));
    }
}

// Neither server stores a lunar recurrence rule (one refuses it, the other fails on it);
// that one appointment waits with the server's reason while the others reach the other
// device.
TEST_P(RealServerSync, AnAppointmentTheServerWillNotStoreHoldsNoneOfTheOthersBack) {
    const std::string calendar = makeCalendar();
    ASSERT_FALSE(::testing::Test::HasFailure());
    TempFolder folderA, folderB;
    AppointmentStore a(folderA / "sched.db"), b(folderB / "sched.db");
    a.load();
    b.load();
    Appointment lunar = appointment("lunar", "Mid-Autumn", at(2024, 9, 17), at(2024, 9, 18),
                                    "RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=15;BYMONTH=8");
    lunar.allDay = true;
    a.add(lunar);
    const Appointment dentist =
        appointment("single", "Dentist", at(2024, 3, 6, 14), at(2024, 3, 6, 15));
    a.add(dentist);

    // The dentist appointment is sent; the lunar one is refused and reported with its subject and
    // the server's status text.
    const SyncReport report = synced(a, calendar);
    EXPECT_EQ(report.sent, 1u);
    ASSERT_EQ(report.refused.size(), 1u);
    EXPECT_EQ(report.refused[0].subject, "Mid-Autumn");
    EXPECT_EQ(report.refused[0].status, GetParam().lunarRefusal);
    // A refusal schedules a retry in one minute, and the lunar appointment stays marked dirty so a
    // later sync tries it again.
    EXPECT_EQ(report.retryIn, std::chrono::minutes(1));
    EXPECT_TRUE(a.syncState("lunar")->dirty);

    // The other device receives only the dentist appointment; the refused one holds nothing else
    // back.
    EXPECT_EQ(synced(b, calendar).received, 1u);
    EXPECT_EQ(sortedByUid(b.appointments()), std::vector{dentist});
}

// An event another program wrote that this one cannot read (it ends before it starts) is
// named once, and stays on the server as it was.
TEST_P(RealServerSync, AnEventThatCannotBeReadIsNamedOnceAndLeftOnTheServer) {
    const std::string calendar = makeCalendar();
    ASSERT_FALSE(::testing::Test::HasFailure());
    const std::string href = calendar + "backwards.ics";
    // If-None-Match "*" makes the PUT create the resource only if it is absent, so 201 shows a
    // fresh event. Its DTEND comes before its DTSTART, which is what makes it unreadable.
    const HttpResponse put = testing::sendInLoop(
        transport_,
        HttpRequest{
            "PUT",
            href,
            {{"Content-Type", "text/calendar; charset=utf-8"}, {"If-None-Match", "*"}},
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Program//EN\r\nBEGIN:VEVENT\r\n"
            "UID:backwards\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240305T150000\r\n"
            "DTEND:20240305T140000\r\nSUMMARY:Ends before it starts\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n"});
    ASSERT_EQ(put.status, 201) << put.body;
    // The body and ETag are taken before any sync, to prove later that the sync left the event
    // untouched.
    const HttpResponse before = testing::sendInLoop(transport_, HttpRequest{"GET", href, {}, {}});

    TempFolder folder;
    AppointmentStore store(folder / "sched.db");
    store.load();
    store.add(appointment("single", "Dentist", at(2024, 3, 6, 14), at(2024, 3, 6, 15)));
    // The first sync names the unreadable event once, by its href in the form
    // DavUrl::parse(...)->text() gives.
    EXPECT_EQ(synced(store, calendar).unreadable, std::vector{DavUrl::parse(href)->text()});
    // Listed in full again, as after a lost token.
    store.setSyncValue("sync-token", "");
    const SyncReport again = synced(store, calendar);
    EXPECT_TRUE(again.unreadable.empty());
    // Nothing is sent because the dentist appointment already went with the first sync.
    EXPECT_EQ(again.sent, 0u);

    const HttpResponse after = testing::sendInLoop(transport_, HttpRequest{"GET", href, {}, {}});
    // The same body and the same ETag show the event was neither rewritten nor deleted.
    EXPECT_EQ(after.status, 200);
    EXPECT_EQ(after.body, before.body);
    EXPECT_EQ(after.header("ETag"), before.header("ETag"));
    // The unreadable event is not stored locally; only the dentist appointment is there.
    EXPECT_EQ(store.appointments().size(), 1u);
}

// Each case runs once per ServerKind. The name generator puts the server's name, such as Radicale,
// in each test name.
INSTANTIATE_TEST_SUITE_P(
    Servers, RealServerSync,
    ::testing::Values(
        ServerKind{"Radicale", &testing::RadicaleServer::program,
                   [] { return std::make_unique<Running<testing::RadicaleServer>>(); },
                   "400 Bad Request"},
        ServerKind{"Xandikos", &testing::XandikosServer::program,
                   [] { return std::make_unique<Running<testing::XandikosServer>>(); },
                   "500 Internal Server Error: Server got itself in trouble"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvaro
