// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/step_sequence.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace kelvaro {

void StepSequence::add(std::string name, Step step) {
    steps_.push_back({std::move(name), std::move(step)});
}

// Steps run in the order they were added. Any exception, whether derived from std::exception or
// not, is caught and reported once under the step's name. An empty sequence returns true.
bool StepSequence::run(const FailureHandler& onFailure) const {
    bool allSucceeded = true;
    for (const auto& [name, step] : steps_) {
        try {
            step();
        } catch (const std::exception& e) {
            allSucceeded = false;
            onFailure(name, e.what());
        } catch (...) {
            allSucceeded = false;
            onFailure(name, "Unknown error");
        }
    }
    return allSucceeded;
}

// The cut starts at the first step with that name, and order is kept. With no match, first is the
// end, so this sequence stays whole and the result is empty.
StepSequence StepSequence::takeFrom(const std::string& name) {
    StepSequence rest;
    const auto first = std::find_if(steps_.begin(), steps_.end(),
                                    [&](const Named& named) { return named.name == name; });
    rest.steps_.assign(std::make_move_iterator(first), std::make_move_iterator(steps_.end()));
    steps_.erase(first, steps_.end());
    return rest;
}

// In run order, with a repeated name listed each time it occurs.
std::vector<std::string> StepSequence::names() const {
    std::vector<std::string> result;
    result.reserve(steps_.size());
    for (const auto& named : steps_)
        result.push_back(named.name);
    return result;
}

} // namespace kelvaro
