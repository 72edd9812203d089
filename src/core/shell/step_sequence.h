// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelvaro {

// An ordered list of named steps (the start-up and the save sequences). Each step runs under
// its own guard: a failing step is reported and the steps after it still run, so one
// unreadable file never keeps the others from loading or being saved.
class StepSequence final {
public:
    using Step = std::function<void()>;
    using FailureHandler = std::function<void(const std::string& step, const std::string& error)>;

    void add(std::string name, Step step);
    // Runs every step in order and returns whether all of them succeeded.
    bool run(const FailureHandler& onFailure) const;
    std::vector<std::string> names() const;
    // Moves the named step and every step after it into a sequence of their own, to be run
    // later; nothing moves when no step has that name.
    StepSequence takeFrom(const std::string& name);

private:
    struct Named {
        std::string name;
        Step step;
    };
    std::vector<Named> steps_;
};

} // namespace kelvaro
