// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/shell/error_text.h"
#include "core/shell/settings.h"

#include <cctype>
#include <gtest/gtest.h>
#include <map>

namespace kelvaro {
namespace {

// Builds a SettingReader over a fixed map; a missing key yields nullopt, so the code under test
// sees a key that was never stored rather than empty text.
SettingReader readerOf(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view key) -> std::optional<std::string> {
        auto found = values.find(std::string(key));
        if (found == values.end())
            return std::nullopt;
        return found->second;
    };
}

// With nothing stored, each field keeps its built-in default, and the separator colour starts as
// lime.
TEST(Settings, DefaultsWhenNothingIsStored) {
    Settings settings;
    readSettings(readerOf({}), settings);
    EXPECT_EQ(settings.curPlace, "");
    EXPECT_FALSE(settings.tasksUsePlace);
    EXPECT_TRUE(settings.showWallPaper);
    EXPECT_TRUE(settings.firstTime);
    EXPECT_TRUE(settings.showToDesk);
    EXPECT_EQ(fontToText(settings.font), "\"Sans\", 11, [], [clWhite]");
    EXPECT_EQ(colorToText(settings.separatorColor), "clLime");
}

// Text that parses as a whole integer gives true when non-zero, including hex such as "$10" and
// negatives such as "-1". A missing value, or text that is not a whole integer ("yes", "", "1.0",
// " 1"), gives the fallback.
TEST(Settings, BooleanReadRules) {
    struct Case {
        std::optional<std::string> text;
        bool fallback;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, true, true}, {std::nullopt, false, false},
        {"1", false, true},         {"0", true, false},
        {"2", false, true},         {"-1", false, true},
        {"$10", false, true},       {"$0", true, false},
        {"yes", false, false},      {"yes", true, true},
        {"", true, true},           {"1.0", false, false},
        {" 1", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readBoolSetting(c.text, c.fallback), c.expected)
            << (c.text ? *c.text : "(missing)") << " fallback " << c.fallback;
}

// Keys are looked up by their stored names, spelling "Seperator Color" included, which must match
// the key that settingsToWrite writes.
TEST(Settings, ReadsStoredValues) {
    Settings settings;
    readSettings(readerOf({{"curPlace", "Office"},
                           {"TasksUsePlace", "1"},
                           {"ShowWallPaper", "0"},
                           {"FirstTime", "0"},
                           {"ShowToDesk", "0"},
                           {"Font", "\"Arial\", 12, [Bold|Italic], [clRed]"},
                           {"Seperator Color", "$00123456"},
                           {"Code Page", "GBK"},
                           {"CalDAV URL", "https://dav.example/home/cal/"},
                           {"CalDAV User", "anna"}}),
                 settings);
    EXPECT_EQ(settings.curPlace, "Office");
    EXPECT_TRUE(settings.tasksUsePlace);
    EXPECT_FALSE(settings.showWallPaper);
    EXPECT_FALSE(settings.firstTime);
    EXPECT_FALSE(settings.showToDesk);
    EXPECT_EQ(settings.font, (EssayFont{"Arial", 12, true, true, false, false, 0x0000FF}));
    EXPECT_EQ(settings.separatorColor, 0x123456u);
    EXPECT_EQ(settings.codePage, "GBK");
    EXPECT_EQ(settings.caldavUrl, "https://dav.example/home/cal/");
    EXPECT_EQ(settings.caldavUser, "anna");
}

// A bad separator colour throws only after the other values were read, so ShowToDesk is already
// applied while the colour keeps its lime default.
TEST(Settings, BadSeparatorColorIsReportedAfterTheOtherValues) {
    Settings settings;
    try {
        readSettings(readerOf({{"ShowToDesk", "0"}, {"Seperator Color", "greenish"}}), settings);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'greenish' is not a valid integer value");
    }
    EXPECT_FALSE(settings.showToDesk);
    EXPECT_EQ(settings.separatorColor, colorLime);
}

// When both the colour and the code page are bad, one Error carries both. The colour's message
// comes first, ended by a full stop and a line break, then a message quoting the code page;
// neither bad value is kept.
TEST(Settings, ABadColourAndABadCodePageAreBothReported) {
    Settings settings;
    try {
        readSettings(readerOf({{"Code Page", "UTF-16"}, {"Seperator Color", "greenish"}}),
                     settings);
        FAIL() << "no error";
    } catch (const Error& e) {
        const std::string text = e.what();
        EXPECT_TRUE(text.starts_with("'greenish' is not a valid integer value.\n")) << text;
        EXPECT_NE(text.find("\"UTF-16\""), std::string::npos) << text;
    }
    EXPECT_EQ(settings.codePage, "");
    EXPECT_EQ(settings.separatorColor, colorLime);
}

// pointSize is the size the font must have after its text is read through readSettings.
struct FontSizeCase {
    const char* name;
    const char* font;
    int pointSize;
};

class EssayFontSize : public ::testing::TestWithParam<FontSizeCase> {};

// readSettings clamps the font size into 6 to 96 points, while 0 passes through unchanged as no
// size. "$7FFFFFFF", the largest int, also ends as 96.
TEST_P(EssayFontSize, IsHeldToWhatAScreenCanShow) {
    Settings settings;
    readSettings(readerOf({{"Font", GetParam().font}}), settings);
    EXPECT_EQ(settings.font.pointSize, GetParam().pointSize);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EssayFontSize,
    ::testing::Values(FontSizeCase{"Ordinary", "\"Sans\", 12, [], [clRed]", 12},
                      FontSizeCase{"Huge", "\"Sans\", 1000, [], [clRed]", 96},
                      FontSizeCase{"LargestKept", "\"Sans\", 96, [], [clRed]", 96},
                      FontSizeCase{"Tiny", "\"Sans\", 1, [], [clRed]", 6},
                      FontSizeCase{"SmallestKept", "\"Sans\", 6, [], [clRed]", 6},
                      FontSizeCase{"NoSizeMeansTheDefault", "\"Sans\", 0, [], [clRed]", 0},
                      FontSizeCase{"TopOfTheIntRange", "\"Sans\", $7FFFFFFF, [], [clRed]", 96}),
    [](const auto& info) { return std::string(info.param.name); });

// name is both the code page handed to readSettings and, once sanitised, the test's label.
struct CodePageCase {
    const char* name;
    bool accepted;
};

class CodePageSetting : public ::testing::TestWithParam<CodePageCase> {};

// Line files are split at CR and LF bytes and appended to, so only code pages that write
// ASCII as the same single bytes are taken; any other is reported and the locale's is used.
TEST_P(CodePageSetting, AcceptsOnlyCodePagesThatKeepAsciiAsSingleBytes) {
    Settings settings;
    const auto read = [&] {
        // ShowToDesk is read alongside, so the last check shows the other values are applied
        // whether or not the code page is rejected.
        readSettings(readerOf({{"ShowToDesk", "0"}, {"Code Page", GetParam().name}}), settings);
    };
    if (GetParam().accepted) {
        read();
        EXPECT_EQ(settings.codePage, GetParam().name);
    } else {
        try {
            read();
            FAIL() << "no error";
        } catch (const Error& e) {
            // The error must name the rejected code page inside double quotes.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + GetParam().name + "\""),
                      std::string::npos)
                << e.what();
        }
        // A rejected code page is not kept, so the field stays empty.
        EXPECT_EQ(settings.codePage, "");
    }
    EXPECT_FALSE(settings.showToDesk);
}

// Accepted are UTF-8 and pages that write ASCII as the same single bytes. Rejected are UTF-16 and
// UTF-32 forms, UTF-7, the EBCDIC ibm-037, BOCU-1, the stateful ISO-2022-JP and HZ, and unknown
// names.
INSTANTIATE_TEST_SUITE_P(
    Names, CodePageSetting,
    ::testing::Values(CodePageCase{"UTF-8", true}, CodePageCase{"GBK", true},
                      CodePageCase{"GB18030", true}, CodePageCase{"Big5", true},
                      CodePageCase{"Shift_JIS", true}, CodePageCase{"windows-1252", true},
                      CodePageCase{"windows-1251", true}, CodePageCase{"ISO-8859-1", true},
                      CodePageCase{"UTF-16LE", false}, CodePageCase{"UTF-16", false},
                      CodePageCase{"UTF-32", false}, CodePageCase{"UTF-7", false},
                      CodePageCase{"ibm-037", false}, CodePageCase{"BOCU-1", false},
                      CodePageCase{"ISO-2022-JP", false}, CodePageCase{"HZ", false},
                      CodePageCase{"x-unknown", false}),
    [](const auto& info) {
        // Test names allow only letters, digits and underscores, so every other character becomes
        // "_": "UTF-16LE" turns into "UTF_16LE".
        std::string name;
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// settingsToWrite returns key and value pairs in a fixed save order; the checks pin that order and
// the text forms, then read the pairs back through readSettings.
TEST(Settings, WritesInSaveOrderAndReadsBack) {
    Settings settings;
    settings.caldavUrl = "https://dav.example/home/cal/";
    settings.caldavUser = "anna";
    settings.curPlace = "Home";
    settings.tasksUsePlace = true;
    settings.showWallPaper = false;
    settings.font = {"Arial", 12, true, true, false, false, 0x0000FF};
    settings.separatorColor = 0x123456;
    settings.codePage = "UTF-8";
    const auto written = settingsToWrite(settings);
    std::vector<std::string> keys;
    std::map<std::string, std::string> stored;
    // The vector keeps the write order for the key check, while the map serves lookups and the
    // reader.
    for (const auto& [key, value] : written) {
        keys.push_back(key);
        stored[key] = value;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"TasksUsePlace", "ShowWallPaper", "ShowToDesk",
                                              "Font", "Seperator Color", "curPlace", "Code Page",
                                              "CalDAV URL", "CalDAV User"}));
    EXPECT_EQ(stored["TasksUsePlace"], "1");
    EXPECT_EQ(stored["ShowWallPaper"], "0");
    // Booleans are written as "1" and "0", the font in the text form fontToText gives, and this
    // colour in hex because it has no name.
    EXPECT_EQ(stored["Font"], "\"Arial\", 12, [Bold|Italic], [clRed]");
    EXPECT_EQ(stored["Seperator Color"], "$00123456");

    Settings read;
    readSettings(readerOf(stored), read);
    EXPECT_EQ(read.curPlace, settings.curPlace);
    EXPECT_EQ(read.tasksUsePlace, settings.tasksUsePlace);
    EXPECT_EQ(read.showWallPaper, settings.showWallPaper);
    EXPECT_EQ(read.font, settings.font);
    EXPECT_EQ(read.separatorColor, settings.separatorColor);
    EXPECT_EQ(read.caldavUrl, settings.caldavUrl);
    EXPECT_EQ(read.caldavUser, settings.caldavUser);
}

// errorBoxText adds "." only when the last character's code is above that of ".", so a letter,
// digit or "?" gets one. Text ending in ".", "-" or a double quote, and empty text, is returned
// unchanged.
TEST(ErrorBoxText, AppendsFullStopAfterCharactersAboveIt) {
    EXPECT_EQ(errorBoxText("File not found"), "File not found.");
    EXPECT_EQ(errorBoxText("Done."), "Done.");
    EXPECT_EQ(errorBoxText("Why?"), "Why?.");
    EXPECT_EQ(errorBoxText("a-"), "a-");
    EXPECT_EQ(errorBoxText("quoted \"x\""), "quoted \"x\"");
    EXPECT_EQ(errorBoxText("ends in 0"), "ends in 0.");
    EXPECT_EQ(errorBoxText(""), "");
}

} // namespace
} // namespace kelvaro
