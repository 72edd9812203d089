#include "core/shell/step_sequence.h"

#include <exception>

namespace kelvaro {

void StepSequence::add(std::string name, Step step) {
    steps_.push_back({std::move(name), std::move(step)});
}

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

std::vector<std::string> StepSequence::names() const {
    std::vector<std::string> result;
    result.reserve(steps_.size());
    for (const auto& named : steps_)
        result.push_back(named.name);
    return result;
}

} // namespace kelvaro
