// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/caldav/caldav_client.h"
#include "core/caldav/calendar_sync.h"
#include "core/caldav/http_steps.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace kelvaro::testing {

// A transport in memory that answers each request before send() returns: `respond` gives the
// response or throws the TransportError.
class InstantTransport : public HttpTransport {
public:
    virtual HttpResponse respond(const HttpRequest& request) = 0;

    void send(const HttpRequest& request, Answered answered) final {
        std::optional<HttpAnswer> answer;
        try {
            answer.emplace(respond(request));
        } catch (const TransportError& e) {
            answer.emplace(e);
        }
        answered(std::move(*answer));
    }
};

// Drives the steps over a transport that answers at once, so they are done on return.
template <typename T> T runAtOnce(HttpSteps<T> steps, HttpTransport& transport) {
    bool finished = false;
    StepDriver driver(steps, transport, [&finished] { finished = true; });
    driver.start();
    if (!finished)
        throw std::logic_error("the transport did not answer at once");
    return steps.take();
}

inline SyncReport syncAtOnce(AppointmentStore& store, HttpTransport& transport,
                             std::string collectionUrl, const LocalDateTime& now) {
    return runAtOnce(syncCalendar(store, std::move(collectionUrl), now), transport);
}

inline CalendarCollection discoverAtOnce(HttpTransport& transport, std::string url) {
    return runAtOnce(CalDavClient::discover(std::move(url)), transport);
}

} // namespace kelvaro::testing
