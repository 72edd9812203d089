// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/shell/font_text.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvaro {

// The stored settings, all kept as strings under "General".
struct Settings {
    std::string curPlace;
    bool tasksUsePlace = false;
    bool showWallPaper = true;
    bool firstTime = true;
    bool showToDesk = true;
    EssayFont font;
    Color separatorColor = colorLime;
    // The character set of the text files; empty means the locale's.
    std::string codePage;
    // The calendar the appointments are synchronised with, and the user name there; no
    // sync while the URL is empty. The password is never a setting: it lives in the
    // desktop's secret store.
    std::string caldavUrl;
    std::string caldavUser;
};

using SettingReader = std::function<std::optional<std::string>(std::string_view key)>;

// Reads the values in their fixed order into `settings`. A value that is missing keeps the
// default; an unreadable "Seperator Color" throws after the others have been read.
void readSettings(const SettingReader& read, Settings& settings);

// The values SaveAll writes, in the order it writes them.
std::vector<std::pair<std::string, std::string>> settingsToWrite(const Settings& settings);

// A boolean setting: an integer, any non-zero value meaning true; other text gives `fallback`.
bool readBoolSetting(const std::optional<std::string>& text, bool fallback);
inline std::string boolSettingText(bool value) { return value ? "1" : "0"; }

} // namespace kelvaro
