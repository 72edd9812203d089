// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/essay/compose_essay.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kelvaro {
namespace {

using Lines = std::vector<std::string>;

// Builds count rows captioned with the prefix and their index, all sharing the same ticked flag.
std::vector<EssayRow> rows(int count, const std::string& prefix, bool ticked = false) {
    std::vector<EssayRow> result;
    for (int i = 0; i < count; ++i)
        result.push_back({prefix + std::to_string(i), ticked});
    return result;
}

// Expected lines for rows from to to inclusive, each indented by two spaces.
Lines items(int from, int to, const std::string& prefix) {
    Lines result;
    for (int i = from; i <= to; ++i)
        result.push_back("  " + prefix + std::to_string(i));
    return result;
}

Lines concat(std::initializer_list<Lines> parts) {
    Lines result;
    for (const auto& part : parts)
        result.insert(result.end(), part.begin(), part.end());
    return result;
}

// Builds count reminder lines numbered from 0.
std::vector<std::string> reminders(int count) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i)
        result.push_back("Reminder " + std::to_string(i));
    return result;
}

struct EssayCase {
    std::string name;
    EssayInput input;
    Lines expected;
};

// The calendar section holds its heading, the date label and the indented reminders, then a
// separator. Jobs and trivia get a heading only when given rows, and the trivia section ends
// without a separator. Up to 6 reminders and 21 rows per list are shown. The 21 are taken before
// ticked rows are dropped, so 21 ticked rows hide a later unticked one.
std::vector<EssayCase> essayCases() {
    const Lines calendar = {"Calendar:", "2024-05-01 Wed"};
    std::vector<EssayCase> cases;

    cases.push_back(
        {"NothingButTheDate", {"2024-05-01 Wed", {}, {}, {}}, concat({calendar, {"-"}})});

    // An empty date label still takes its own line.
    cases.push_back({"EmptyDateLabelStillGivesItsLine", {"", {}, {}, {}}, {"Calendar:", "", "-"}});

    cases.push_back({"TenRemindersShowTheFirstSix",
                     {"2024-05-01 Wed", reminders(10), {}, {}},
                     concat({calendar,
                             {"  Reminder 0", "  Reminder 1", "  Reminder 2", "  Reminder 3",
                              "  Reminder 4", "  Reminder 5"},
                             {"-"}})});

    cases.push_back({"SixRemindersAllShown",
                     {"2024-05-01 Wed", reminders(6), {}, {}},
                     concat({calendar,
                             {"  Reminder 0", "  Reminder 1", "  Reminder 2", "  Reminder 3",
                              "  Reminder 4", "  Reminder 5"},
                             {"-"}})});

    cases.push_back({"TwentyFiveUntickedTriviaShowRowsZeroToTwenty",
                     {"2024-05-01 Wed", {}, {}, rows(25, "t")},
                     concat({calendar, {"-", "Trivia:"}, items(0, 20, "t")})});

    {
        auto trivia = rows(21, "t", true);
        trivia.push_back({"late", false});
        cases.push_back({"TickedFirstTwentyOneTriviaAreNotReplacedByLaterRows",
                         {"2024-05-01 Wed", {}, {}, trivia},
                         concat({calendar, {"-", "Trivia:"}})});
    }

    cases.push_back({"AllJobsTickedKeepTheHeaderAndSeparator",
                     {"2024-05-01 Wed", {}, rows(3, "j", true), {}},
                     concat({calendar, {"-", "Jobs:", "-"}})});

    {
        std::vector<EssayRow> jobs = {{"first", false}, {"second", true}, {"third", false}};
        std::vector<EssayRow> trivia = {{"buy milk", true}, {"call Ann", false}};
        cases.push_back({"TickedRowsAreSkippedInDisplayedOrder",
                         {"2024-05-01 Wed", {"Tomorrow is Ann's birthday"}, jobs, trivia},
                         concat({calendar,
                                 {"  Tomorrow is Ann's birthday", "-", "Jobs:", "  first",
                                  "  third", "-", "Trivia:", "  call Ann"}})});
    }

    // 2 calendar lines, 6 reminders, a separator and heading, 21 jobs, a separator and heading,
    // and 21 trivia rows make 54 lines.
    cases.push_back({"FullEssayHasFiftyFourLines",
                     {"2024-05-01 Wed", reminders(9), rows(30, "j"), rows(30, "t")},
                     concat({calendar,
                             {"  Reminder 0", "  Reminder 1", "  Reminder 2", "  Reminder 3",
                              "  Reminder 4", "  Reminder 5", "-", "Jobs:"},
                             items(0, 20, "j"),
                             {"-", "Trivia:"},
                             items(0, 20, "t")})});

    // Captions are copied byte for byte behind the two-space indent, whether padded, empty or
    // non-ASCII; the date label gets no indent.
    cases.push_back({"CaptionsAreCopiedAsTheyStand",
                     {" date ", {" padded "}, {{"", false}}, {{"\xe4\xb9\xb0\xe8\x8f\x9c", false}}},
                     {"Calendar:", " date ", "   padded ", "-", "Jobs:", "  ", "-",
                      "Trivia:", "  \xe4\xb9\xb0\xe8\x8f\x9c"}});
    return cases;
}

class ComposeEssayTest : public testing::TestWithParam<EssayCase> {};

TEST_P(ComposeEssayTest, GivesTheExpectedLines) {
    const auto& c = GetParam();
    EXPECT_EQ(composeEssay(c.input), c.expected);
}

// The items a panel shows are the essay's entries, section by section, without its headings,
// separators and indent.
TEST_P(ComposeEssayTest, ItemsAreTheEssaysEntries) {
    const auto& c = GetParam();
    std::vector<std::string> entries;
    std::vector<std::string> sections;
    std::string section;
    for (const std::string& line : c.expected) {
        // A heading switches the section that the following entries belong to.
        if (line == "Calendar:" || line == "Jobs:" || line == "Trivia:") {
            section = line == "Calendar:" ? "calendar" : line == "Jobs:" ? "jobs" : "trivia";
            continue;
        }
        if (line == "-")
            continue;
        // The first calendar entry is the date label, which has no indent; every other entry loses
        // its two leading spaces.
        const bool dateLabel = section == "calendar" && entries.empty();
        entries.push_back(dateLabel ? line : line.substr(2));
        sections.push_back(section);
    }
    const std::vector<EssayItem> items = essayItems(c.input);
    // The counts must match before the items are compared one by one.
    ASSERT_EQ(items.size(), entries.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, entries[i]) << i;
        EXPECT_EQ(items[i].section, sections[i]) << i;
    }
}

// essayCases() runs once when the suite is registered, and its names serve as gtest case names.
INSTANTIATE_TEST_SUITE_P(Essay, ComposeEssayTest, testing::ValuesIn(essayCases()),
                         [](const testing::TestParamInfo<EssayCase>& info) {
                             return info.param.name;
                         });

// Twenty reminders and 40 rows each exceed every limit, so the essay reaches exactly maxEssayLines
// lines, the 54 that FullEssayHasFiftyFourLines counts.
TEST(ComposeEssay, FullEssayFitsTheLineLimit) {
    const EssayInput input{"d", reminders(20), rows(40, "j"), rows(40, "t")};
    EXPECT_EQ(composeEssay(input).size(), static_cast<std::size_t>(maxEssayLines));
}

} // namespace
} // namespace kelvaro
