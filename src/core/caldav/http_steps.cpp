// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/caldav/http_steps.h"

namespace kelvaro {

StepDriver::StepDriver(StepsHandle& steps, HttpTransport& transport, std::function<void()> finished)
    : steps_(steps), transport_(transport), finished_(std::move(finished)),
      self_(std::make_shared<StepDriver*>(this)) {}

// An answer still on its way finds a null pointer through self_ and returns without touching the
// destroyed driver.
StepDriver::~StepDriver() {
    *self_ = nullptr;
}

void StepDriver::start() {
    steps_.start();
    sendUntilWaiting();
}

void StepDriver::sendUntilWaiting() {
    while (!steps_.done()) {
        // While send() runs, an answer that comes at once is parked in answeredAtOnce_ instead of
        // resuming the steps inside send(). The loop below then feeds it, so the stack never grows
        // with the number of requests.
        sending_ = true;
        transport_.send(steps_.request(), [self = std::weak_ptr(self_)](HttpAnswer answer) {
            const std::shared_ptr<StepDriver*> alive = self.lock();
            if (!alive || *alive == nullptr)
                return;
            StepDriver& driver = **alive;
            if (driver.sending_) {
                driver.answeredAtOnce_ = std::move(answer);
                return;
            }
            driver.steps_.answer(std::move(answer));
            driver.sendUntilWaiting();
        });
        sending_ = false;
        if (!answeredAtOnce_)
            return; // the answer comes later and goes on from there
        HttpAnswer answer = std::move(*answeredAtOnce_);
        answeredAtOnce_.reset();
        steps_.answer(std::move(answer));
    }
    // finished_ is moved to a local first, because the call may destroy the driver and its members
    // with it.
    const std::function<void()> finished = std::move(finished_);
    finished();
}

} // namespace kelvaro
