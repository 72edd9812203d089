// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/caldav/http_steps.h"

#include <QEventLoop>
#include <optional>
#include <utility>

namespace kelvaro::testing {

// A test waits here for what the program never waits for: the event loop runs until the
// steps are done over the transport.
template <typename T> T runInLoop(HttpSteps<T> steps, HttpTransport& transport) {
    QEventLoop loop;
    bool finished = false;
    StepDriver driver(steps, transport, [&] {
        finished = true;
        loop.quit();
    });
    driver.start();
    if (!finished)
        loop.exec();
    return steps.take();
}

// One request's answer, or its TransportError thrown.
inline HttpResponse sendInLoop(HttpTransport& transport, const HttpRequest& request) {
    QEventLoop loop;
    std::optional<HttpAnswer> answer;
    transport.send(request, [&](HttpAnswer given) {
        answer = std::move(given);
        loop.quit();
    });
    if (!answer)
        loop.exec();
    if (const auto* failure = std::get_if<TransportError>(&*answer))
        throw *failure;
    return std::get<HttpResponse>(std::move(*answer));
}

} // namespace kelvaro::testing
