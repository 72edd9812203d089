// SPDX-License-Identifier: GPL-3.0-or-later
// What the calendar sync's tests share: a store and the fake server, each sync driven to its
// end at once, and the appointments both sides start from.
#pragma once

#include "core/base/error.h"
#include "core/caldav/caldav_client.h"
#include "core/caldav/calendar_sync.h"
#include "core/schedule/icalendar.h"
#include "fake_caldav_server.h"
#include "schedule/schedule_test_support.h"
#include "steps_at_once.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace kelvaro::synctest {

using testing::appointment;
using testing::at;
using testing::FakeCalDavServer;
using testing::InstantTransport;
using testing::sortedByUid;
using testing::syncAtOnce;
using testing::TempFolder;

inline constexpr const char* calendarUrl = "https://dav.example/home/cal/";
inline const LocalDateTime now{2024, 3, 1, 8, 0, 0};

inline std::string icsOf(const Appointment& a) {
    return formatICalendar({a}, now);
}

// Every event on the server, as this program reads them.
inline std::vector<Appointment> onServer(const FakeCalDavServer& server) {
    std::vector<Appointment> all;
    for (const auto& [name, body] : server.bodies())
        for (Appointment& a : parseICalendar(body))
            all.push_back(std::move(a));
    return sortedByUid(all);
}

inline bool nothingQueued(const AppointmentStore& store) {
    return store.tombstones().empty() &&
           std::none_of(store.appointments().begin(), store.appointments().end(),
                        [&](const Appointment& a) { return store.syncState(a.uid)->dirty; });
}

inline const Appointment remote =
    appointment("remote", "Theirs", at(2024, 3, 4, 9), at(2024, 3, 4, 10));
inline const Appointment local =
    appointment("local", "Ours", at(2024, 3, 5, 14), at(2024, 3, 5, 15));

// Every behaviour holds whether the server offers sync-collection or only calendar-query.
class CalendarSyncFixture : public ::testing::TestWithParam<bool> {
protected:
    CalendarSyncFixture() {
        server_.offersSyncCollection = GetParam();
        reopen();
    }
    void reopen() {
        store_.reset();
        store_ = std::make_unique<AppointmentStore>(folder_ / "sched.db");
        store_->load();
    }
    SyncReport sync() { return syncAtOnce(*store_, server_, calendarUrl, now); }
    // Both sides hold `local` and `remote`, nothing queued.
    void syncedPair() {
        server_.putElsewhere("remote.ics", icsOf(remote));
        store_->add(local);
        sync();
        ASSERT_TRUE(nothingQueued(*store_));
    }
    std::vector<Appointment> here() const { return sortedByUid(store_->appointments()); }

    TempFolder folder_;
    FakeCalDavServer server_;
    std::unique_ptr<AppointmentStore> store_;
};

// The server's answer to one write, for the one appointment it concerns.
struct Answer {
    int status;
    std::string contentType;
    std::string body;
};

// Answers writes whose body holds `marker` (or, for DELETE, whose URL does) as told; the
// rest goes to the fake server.
struct FailingOne final : InstantTransport {
    FakeCalDavServer server;
    std::string marker = "RSCALE";
    Answer answer{500, "text/plain; charset=utf-8",
                  "500 Internal Server Error\n\nServer got "
                  "itself in trouble"};
    std::size_t tries = 0;
    HttpResponse respond(const HttpRequest& request) override {
        const bool hit =
            (request.method == "PUT" && request.body.find(marker) != std::string::npos) ||
            (request.method == "DELETE" && request.url.find(marker) != std::string::npos);
        if (!hit)
            return server.respond(request);
        ++tries;
        HttpResponse response{answer.status, {}, answer.body};
        if (!answer.contentType.empty())
            response.headers.emplace_back("Content-Type", answer.contentType);
        return response;
    }
};

inline Appointment lunarSeries() {
    Appointment lunar = appointment("lunar", "Mid-Autumn", at(2024, 9, 17, 0), at(2024, 9, 18, 0),
                                    "RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=15;BYMONTH=8");
    lunar.allDay = true;
    return lunar;
}

inline LocalDateTime minutesAfterNow(int minutes) {
    const int total = now.hour * 60 + now.minute + minutes;
    return LocalDateTime{now.year, now.month, now.day, total / 60, total % 60, 0};
}

} // namespace kelvaro::synctest
