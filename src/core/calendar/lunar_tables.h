// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/calendar_date.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kelvaro {

inline constexpr int firstLunarYear = 1900;
inline constexpr int lunarYearCount = 150;

// Day 0 of both the solar and the lunar day counts: solar 1900-01-31 is lunar 1900-01-01.
inline constexpr CalendarDate solarBase{1900, 1, 31, 0, 3, false};
inline constexpr CalendarDate lunarBase{1900, 1, 1, 0, 3, false};

// Stem 庚 and branch 子 of lunar year 1900.
inline constexpr int stemBase = 6;
inline constexpr int branchBase = 0;

// 1..12: solar month lengths (February without its leap day); 13: a short lunar month;
// 14: a long lunar month. A lunar month-length bit b stands for monthDays[13 + b] days.
inline constexpr std::array<std::int32_t, 15> monthDays{0,  31, 28, 31, 30, 31, 30, 31,
                                                        31, 30, 31, 30, 31, 29, 30};

// Entry i describes lunar year 1900 + i. Bits 0-3: the ordinary month after which the leap
// month comes (0: none); bits 15..4: months 1..12, 1 = 30 days, 0 = 29; bit 16: the leap
// month has 30 days.
// 2033 is 0x04AFB (leap month after month 11): the widely copied 0x04BD7 puts the leap
// month after month 7, which shifts every date from August 2033 to January 2034 by a month.
inline constexpr std::array<std::uint32_t, lunarYearCount> lunarYearInfo{
    0x04BD8, 0x04AE0, 0x0A570, 0x054D5, 0x0D260, 0x0D950, 0x16554, 0x056A0, 0x09AD0, 0x055D2,
    0x04AE0, 0x0A5B6, 0x0A4D0, 0x0D250, 0x1D255, 0x0B540, 0x0D6A0, 0x0ADA2, 0x095B0, 0x14977,
    0x04970, 0x0A4B0, 0x0B4B5, 0x06A50, 0x06D40, 0x1AB54, 0x02B60, 0x09570, 0x052F2, 0x04970,
    0x06566, 0x0D4A0, 0x0EA50, 0x06E95, 0x05AD0, 0x02B60, 0x186E3, 0x092E0, 0x1C8D7, 0x0C950,
    0x0D4A0, 0x1D8A6, 0x0B550, 0x056A0, 0x1A5B4, 0x025D0, 0x092D0, 0x0D2B2, 0x0A950, 0x0B557,
    0x06CA0, 0x0B550, 0x15355, 0x04DA0, 0x0A5D0, 0x14573, 0x052D0, 0x0A9A8, 0x0E950, 0x06AA0,
    0x0AEA6, 0x0AB50, 0x04B60, 0x0AAE4, 0x0A570, 0x05260, 0x0F263, 0x0D950, 0x05B57, 0x056A0,
    0x096D0, 0x04DD5, 0x04AD0, 0x0A4D0, 0x0D4D4, 0x0D250, 0x0D558, 0x0B540, 0x0B5A0, 0x195A6,
    0x095B0, 0x049B0, 0x0A974, 0x0A4B0, 0x0B27A, 0x06A50, 0x06D40, 0x0AF46, 0x0AB60, 0x09570,
    0x04AF5, 0x04970, 0x064B0, 0x074A3, 0x0EA50, 0x06B58, 0x055C0, 0x0AB60, 0x096D5, 0x092E0,
    0x0C960, 0x0D954, 0x0D4A0, 0x0DA50, 0x07552, 0x056A0, 0x0ABB7, 0x025D0, 0x092D0, 0x0CAB5,
    0x0A950, 0x0B4A0, 0x0BAA4, 0x0AD50, 0x055D9, 0x04BA0, 0x0A5B0, 0x15176, 0x052B0, 0x0A930,
    0x07954, 0x06AA0, 0x0AD50, 0x05B52, 0x04B60, 0x0A6E6, 0x0A4E0, 0x0D260, 0x0EA65, 0x0D530,
    0x05AA0, 0x076A3, 0x096D0, 0x04AFB, 0x04AD0, 0x0A4D0, 0x1D0B6, 0x0D250, 0x0D520, 0x0DD45,
    0x0B5A0, 0x056D0, 0x055B2, 0x049B0, 0x0A577, 0x0A4B0, 0x0AA50, 0x1B255, 0x06D20, 0x0ADA0,
};

inline constexpr std::array<std::string_view, 10> heavenlyStems{"甲", "乙", "丙", "丁", "戊",
                                                                "己", "庚", "辛", "壬", "癸"};
inline constexpr std::array<std::string_view, 12> earthlyBranches{
    "子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
inline constexpr std::array<std::string_view, 12> zodiacNames{"鼠", "牛", "虎", "兔", "龙", "蛇",
                                                              "马", "羊", "猴", "鸡", "狗", "猪"};
// Index 0 is the white circle U+25CB (GBK A1F0), not 零.
inline constexpr std::array<std::string_view, 11> chineseDigits{
    "\u25CB", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

inline constexpr std::string_view yearText = "年";
inline constexpr std::string_view leapText = "闰";
inline constexpr std::string_view monthText = "月";
inline constexpr std::string_view dayText = "日";
inline constexpr std::string_view tenText = "十";
inline constexpr std::string_view twentyText = "廿";
inline constexpr std::string_view thirtyText = "卅";

} // namespace kelvaro
