// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/shell/step_sequence.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

// A step that throws Error is reported with its message, and one that throws anything else as
// "Unknown error". Later steps still run, and run returns false once any step has failed.
TEST(StepSequence, RunsStepsInOrderAndGoesOnAfterAFailure) {
    std::vector<std::string> ran;
    std::vector<std::string> failures;
    StepSequence steps;
    steps.add("first", [&] { ran.push_back("first"); });
    steps.add("broken", [&] {
        ran.push_back("broken");
        throw Error("File not found");
    });
    steps.add("third", [&] { ran.push_back("third"); });
    steps.add("odd", [&] { throw 42; });

    const bool ok = steps.run([&](const std::string& step, const std::string& error) {
        failures.push_back(step + ": " + error);
    });

    EXPECT_FALSE(ok);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "broken", "third"}));
    EXPECT_EQ(failures, (std::vector<std::string>{"broken: File not found", "odd: Unknown error"}));
    // Failed steps stay in the sequence, and names lists all four in the order they were added.
    EXPECT_EQ(steps.names(), (std::vector<std::string>{"first", "broken", "third", "odd"}));
}

TEST(StepSequence, ReportsSuccessWhenNothingFails) {
    int count = 0;
    StepSequence steps;
    steps.add("a", [&] { ++count; });
    steps.add("b", [&] { ++count; });
    // FAIL inside the reporter makes any failure report break the test.
    EXPECT_TRUE(steps.run([](const std::string&, const std::string&) { FAIL(); }));
    EXPECT_EQ(count, 2);
}

// takeFrom moves the named step and every step after it into a new sequence. A name that is not
// present takes nothing and leaves the original whole.
TEST(StepSequence, TakesTheNamedStepAndTheRestForLater) {
    std::vector<std::string> ran;
    StepSequence steps;
    for (const char* name : {"a", "b", "c", "d"})
        steps.add(name, [&ran, name] { ran.emplace_back(name); });

    StepSequence none = steps.takeFrom("missing");
    EXPECT_TRUE(none.names().empty());
    EXPECT_EQ(steps.names().size(), 4u);

    StepSequence later = steps.takeFrom("c");
    EXPECT_EQ(steps.names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(later.names(), (std::vector<std::string>{"c", "d"}));
    const auto noFailure = [](const std::string&, const std::string&) { FAIL(); };
    EXPECT_TRUE(steps.run(noFailure));
    EXPECT_TRUE(later.run(noFailure));
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "d"}));
}

} // namespace
} // namespace kelvaro
