// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/settings.h"

#include "core/base/error.h"
#include "core/shell/error_text.h"
#include "core/text/code_page.h"

#include <algorithm>
#include <string>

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
    if (auto font = read("Font")) {
        textToFont(*font, settings.font);
        settings.font.pointSize = clampEssayPointSize(settings.font.pointSize);
    }
    if (auto url = read("CalDAV URL"))
        settings.caldavUrl = *url;
    if (auto user = read("CalDAV User"))
        settings.caldavUser = *user;
    // A code page the line files cannot be kept in would corrupt them at the first append:
    // it is refused now, the locale's is used, and the reason is reported below.
    std::string codePageProblem;
    if (auto codePage = read("Code Page")) {
        try {
            if (!codePage->empty())
                CodePage::checkLineFileCodePage(*codePage);
            settings.codePage = *codePage;
        } catch (const Error& error) {
            codePageProblem = error.what();
        }
    }
    // Last, as these are the values whose bad text is reported: the others are in by then.
    // Both are reported when both are bad; the user would otherwise mend one, restart, and
    // only then hear of the other.
    std::string colorProblem;
    if (auto color = read("Seperator Color")) {
        try {
            settings.separatorColor = textToColor(*color);
        } catch (const Error& error) {
            colorProblem = error.what();
        }
    }
    if (!codePageProblem.empty())
        codePageProblem += ". The locale's character set is used instead";
    if (!colorProblem.empty() && !codePageProblem.empty())
        throw Error(errorBoxText(colorProblem) + "\n" + codePageProblem);
    if (!colorProblem.empty() || !codePageProblem.empty())
        throw Error(colorProblem.empty() ? codePageProblem : colorProblem);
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
        {"CalDAV URL", settings.caldavUrl},
        {"CalDAV User", settings.caldavUser},
    };
}

} // namespace kelvaro
