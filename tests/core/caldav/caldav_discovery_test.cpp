// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the calendar of events from the address the user gave.
#include "calendar_sync_test_support.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace synctest;
using testing::discoverAtOnce;
using ::testing::HasSubstr;

// One discovery case: the address the user typed, an optional change to the fake server before the
// run, and a piece of the expected error text.
struct Discovery {
    const char* name;
    const char* url;
    std::function<void(FakeCalDavServer&)> prepare;
    const char* error; // null: the calendar is found
};

class Discovering : public ::testing::TestWithParam<Discovery> {};

// Both outcomes are checked. A find when an error was expected fails and prints the address found,
// and a throw when none was expected fails and prints the error.
TEST_P(Discovering, FindsTheCalendarOfEventsOrSaysPlainlyWhyNot) {
    FakeCalDavServer server;
    if (GetParam().prepare)
        GetParam().prepare(server);
    try {
        const CalendarCollection found = discoverAtOnce(server, GetParam().url);
        ASSERT_EQ(GetParam().error, nullptr) << "found " << found.url.text();
        EXPECT_EQ(found.url.text(), calendarUrl);
        EXPECT_EQ(found.displayName, "Work");
        EXPECT_TRUE(found.offersSyncCollection);
    } catch (const Error& e) {
        ASSERT_NE(GetParam().error, nullptr) << e.what();
        EXPECT_THAT(e.what(), HasSubstr(GetParam().error));
    }
}

// Each successful case resolves to the same calendarUrl, whether it starts at the collection, the
// server root or the home. In Unreachable, unreachableFrom = 0 makes the very first request fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, Discovering,
    ::testing::Values(
        Discovery{"TheCollectionItself", calendarUrl, nullptr, nullptr},
        Discovery{"TheServerThroughThePrincipal", "https://dav.example/", nullptr, nullptr},
        Discovery{"TheCalendarHomePassingATaskList", "https://dav.example/home/", nullptr, nullptr},
        Discovery{"NothingThere", "https://dav.example/nothing/", nullptr, "There is nothing at"},
        Discovery{"WrongPassword", calendarUrl, [](FakeCalDavServer& s) { s.refuseWith = 401; },
                  "did not accept the user name or password (401 Unauthorized)"},
        Discovery{"NotAWebAddress", "dav.example/home/cal/", nullptr,
                  "is not an http or https address"},
        Discovery{"Unreachable", calendarUrl, [](FakeCalDavServer& s) { s.unreachableFrom = 0; },
                  "Connection refused"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvaro
