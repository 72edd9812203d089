#include "core/shell/settings.h"

namespace kelvaro {

bool readBoolSetting(const std::optional<std::string>& text, bool fallback) {
    std::int64_t value = 0;
    if (!text || !parseSettingInteger(*text, value))
        return fallback;
    return value != 0;
}

void readSettings(const SettingReader& read, Settings& settings) {
    if (auto place = read("curPlace"))
        settings.curPlace = *place;
    settings.tasksUsePlace = readBoolSetting(read("TasksUsePlace"), settings.tasksUsePlace);
    settings.showWallPaper = readBoolSetting(read("ShowWallPaper"), settings.showWallPaper);
    settings.firstTime = readBoolSetting(read("FirstTime"), settings.firstTime);
    settings.showToDesk = readBoolSetting(read("ShowToDesk"), settings.showToDesk);
    if (auto font = read("Font"))
        textToFont(*font, settings.font);
    if (auto codePage = read("Code Page"))
        settings.codePage = *codePage;
    // Last, as it is the one value whose bad text is reported: the others are in by then.
    if (auto color = read("Seperator Color"))
        settings.separatorColor = textToColor(*color);
}

std::vector<std::pair<std::string, std::string>> settingsToWrite(const Settings& settings) {
    return {
        {"TasksUsePlace", boolSettingText(settings.tasksUsePlace)},
        {"ShowWallPaper", boolSettingText(settings.showWallPaper)},
        {"ShowToDesk", boolSettingText(settings.showToDesk)},
        {"Font", fontToText(settings.font)},
        {"Seperator Color", colorToText(settings.separatorColor)},
        {"curPlace", settings.curPlace},
        {"Code Page", settings.codePage},
    };
}

} // namespace kelvaro
