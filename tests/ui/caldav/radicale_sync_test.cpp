// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/caldav/calendar_sync.h"
#include "radicale_server.h"
#include "schedule/schedule_test_support.h"
#include "support/temp_folder.h"
#include "ui/network/qt_http_transport.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::appointment;
using testing::at;
using testing::TempFolder;

// Every sync gets the same fixed time, so results do not depend on the real clock.
const LocalDateTime now{2024, 3, 1, 8, 0, 0};

// Takes the list by value and sorts the copy, so comparisons ignore the order each store keeps.
std::vector<Appointment> sortedByUid(std::vector<Appointment> list) {
    std::sort(list.begin(), list.end(),
              [](const Appointment& a, const Appointment& b) { return a.uid < b.uid; });
    return list;
}

class RadicaleSync : public ::testing::Test {
protected:
    void SetUp() override {
        // The test is skipped, not failed, when radicale is not on PATH. start() returns an empty
        // string on success and otherwise the reason, which the assertion shows.
        if (testing::RadicaleServer::program().isEmpty())
            GTEST_SKIP() << "radicale is not installed (scripts/setup installs it)";
        const std::string failure = server_.start(folder_.path());
        ASSERT_EQ(failure, "");
    }
    std::string url(const std::string& path) const { return server_.url(path); }

    TempFolder folder_;
    testing::RadicaleServer server_;
};

TEST_F(RadicaleSync, TwoDevicesMeetThroughTheServerAndKeepBothSidesOfAConflict) {
    // This test calls the transport's send overload that returns the response directly. The server
    // runs with auth type none, so any password passes.
    QtHttpTransport transport(QStringLiteral("anna"), QStringLiteral("any"));
    // The server makes the user's principal collection at the first request it sees.
    const HttpResponse principal =
        transport.send(HttpRequest{"PROPFIND", url("/anna/"), {{"Depth", "0"}}, {}});
    ASSERT_EQ(principal.status, 207) << principal.body;
    // MKCALENDAR creates the "work" calendar that both devices will share; 201 means it was
    // created.
    const HttpResponse made =
        transport.send(HttpRequest{"MKCALENDAR",
                                   url("/anna/work/"),
                                   {{"Content-Type", "application/xml; charset=utf-8"}},
                                   R"(<?xml version="1.0" encoding="utf-8"?>
<C:mkcalendar xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:set><D:prop>
<D:displayname>Work</D:displayname><C:supported-calendar-component-set><C:comp name="VEVENT"/>
</C:supported-calendar-component-set></D:prop></D:set></C:mkcalendar>)"});
    ASSERT_EQ(made.status, 201) << made.body;

    TempFolder folderA, folderB;
    // Two stores in separate folders stand for two devices.
    AppointmentStore a(folderA / "sched.db"), b(folderB / "sched.db");
    a.load();
    b.load();
    a.add(testing::standupSeries());
    a.add(appointment("single", "Dentist", at(2024, 3, 6, 14), at(2024, 3, 6, 15)));

    // A finds the calendar from the user's principal; B is given the calendar itself.
    EXPECT_EQ(syncCalendar(a, transport, url("/anna/"), now).sent, 2u);
    EXPECT_EQ(syncCalendar(b, transport, url("/anna/work/"), now).received, 2u);
    EXPECT_EQ(sortedByUid(b.appointments()), sortedByUid(a.appointments()));

    // B deletes the single appointment and changes the series, while A changes the same series
    // differently. This produces one deletion and one conflict.
    b.remove("single");
    Appointment fromA = *a.find("series");
    fromA.subject = "Standup, from A";
    a.change(fromA);
    Appointment fromB = *b.find("series");
    fromB.showTimeAs = ShowTimeAs::Free;
    b.change(fromB);
    // B syncs first, so its version of the series is on the server when A syncs.
    syncCalendar(b, transport, url("/anna/work/"), now);
    const SyncReport atA = syncCalendar(a, transport, url("/anna/"), now);
    // A sees B's deletion (removedHere 1) and the series changed on both sides (conflicts 1).
    EXPECT_EQ(atA.removedHere, 1u);
    EXPECT_EQ(atA.conflicts, 1u);
    // B syncs again to pick up the copy A made of its own losing edit.
    syncCalendar(b, transport, url("/anna/work/"), now);

    // The server's version, B's, wins at A. A's edit survives as a second appointment whose
    // subject gains " (conflict)", which makes two appointments in all.
    EXPECT_EQ(*a.find("series"), fromB);
    EXPECT_EQ(a.appointments().size(), 2u);
    EXPECT_TRUE(
        std::any_of(a.appointments().begin(), a.appointments().end(), [](const Appointment& x) {
            return x.subject == "Standup, from A (conflict)";
        }));
    EXPECT_EQ(sortedByUid(b.appointments()), sortedByUid(a.appointments()));
}

TEST_F(RadicaleSync, AnAddressWithNoCalendarForThisUserIsReportedPlainly) {
    QtHttpTransport transport(QStringLiteral("anna"), QStringLiteral("any"));
    // The store is built inside the try so any error from loading or syncing is caught here too.
    try {
        TempFolder folder;
        AppointmentStore store(folder / "sched.db");
        store.load();
        syncCalendar(store, transport, url("/bob/"), now);
        FAIL() << "no error";
    } catch (const TransportError& e) {
        // An address with nothing there must not be reported as a transport failure. It must come
        // as a plain Error whose message names the address.
        FAIL() << e.what();
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("There is nothing at " + url("/bob/")));
    }
}

} // namespace
} // namespace kelvaro
