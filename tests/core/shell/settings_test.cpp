#include "core/error.h"
#include "core/shell/error_text.h"
#include "core/shell/settings.h"

#include <gtest/gtest.h>
#include <map>

namespace kelvaro {
namespace {

SettingReader readerOf(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view key) -> std::optional<std::string> {
        auto found = values.find(std::string(key));
        if (found == values.end())
            return std::nullopt;
        return found->second;
    };
}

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

TEST(Settings, ReadsStoredValues) {
    Settings settings;
    readSettings(readerOf({{"curPlace", "Office"},
                           {"TasksUsePlace", "1"},
                           {"ShowWallPaper", "0"},
                           {"FirstTime", "0"},
                           {"ShowToDesk", "0"},
                           {"Font", "\"Arial\", 12, [Bold|Italic], [clRed]"},
                           {"Seperator Color", "$00123456"},
                           {"Code Page", "GBK"}}),
                 settings);
    EXPECT_EQ(settings.curPlace, "Office");
    EXPECT_TRUE(settings.tasksUsePlace);
    EXPECT_FALSE(settings.showWallPaper);
    EXPECT_FALSE(settings.firstTime);
    EXPECT_FALSE(settings.showToDesk);
    EXPECT_EQ(settings.font, (EssayFont{"Arial", 12, true, true, false, false, 0x0000FF}));
    EXPECT_EQ(settings.separatorColor, 0x123456u);
    EXPECT_EQ(settings.codePage, "GBK");
}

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

TEST(Settings, WritesInSaveOrderAndReadsBack) {
    Settings settings;
    settings.curPlace = "Home";
    settings.tasksUsePlace = true;
    settings.showWallPaper = false;
    settings.font = {"Arial", 12, true, true, false, false, 0x0000FF};
    settings.separatorColor = 0x123456;
    settings.codePage = "UTF-8";
    const auto written = settingsToWrite(settings);
    std::vector<std::string> keys;
    std::map<std::string, std::string> stored;
    for (const auto& [key, value] : written) {
        keys.push_back(key);
        stored[key] = value;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"TasksUsePlace", "ShowWallPaper", "ShowToDesk",
                                              "Font", "Seperator Color", "curPlace", "Code Page"}));
    EXPECT_EQ(stored["TasksUsePlace"], "1");
    EXPECT_EQ(stored["ShowWallPaper"], "0");
    EXPECT_EQ(stored["Font"], "\"Arial\", 12, [Bold|Italic], [clRed]");
    EXPECT_EQ(stored["Seperator Color"], "$00123456");

    Settings read;
    readSettings(readerOf(stored), read);
    EXPECT_EQ(read.curPlace, settings.curPlace);
    EXPECT_EQ(read.tasksUsePlace, settings.tasksUsePlace);
    EXPECT_EQ(read.showWallPaper, settings.showWallPaper);
    EXPECT_EQ(read.font, settings.font);
    EXPECT_EQ(read.separatorColor, settings.separatorColor);
}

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
