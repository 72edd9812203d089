// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/calendar_date.h"
#include "core/calendar/days_of_monthes.h"
#include "core/calendar/days_of_year.h"

#include <string>

namespace kelvaro {

// Conversions between the solar (Gregorian) calendar and the Chinese lunar calendar for the
// lunar years 1900..2049 (solar 1900-01-31 to 2050-01-22). The tables they read are built
// once and never change after, so conversions may run on any thread.

// Builds the tables. The start-up calls it once; the conversions build them on first use
// as well, so nothing breaks when it is called late.
void createLunarTables();
// The length of every lunar year.
const DaysOfYear& daysOfYear();
// The month lengths of lunar year index i (year - 1900); an index outside 0..149 throws
// std::out_of_range.
const DaysOfMonthes& daysOfMonthes(int index);

// The last lunar year the tables hold (2049): nothing lunar is known after it.
int lastLunarYear();

bool isLeapYear(int year);

// Days from solar 1201-01-01 (day 0). Throws ConversionError for a year before 1201, a
// month outside 1..12 or a day outside the month.
int solarDayNumber(const CalendarDate& date);

// Days from solar 1900-01-31 (day 0); negative before it.
int solarDaysFromBase(const CalendarDate& date);

// Sets year, month, day and isLeap of the record to the lunar date n days after lunar
// 1900-01-01, leaving its other fields. Throws ConversionError when n is negative or runs
// past the end of lunar 2049.
void daysToLunar(int n, CalendarDate& lunar);

// True and the lunar date, or false (the record untouched) when the date cannot be
// converted. From 23:00 on, the date converts as the next day. The lunar record gets the
// solar record's hour and the weekday of the solar date.
bool solarToLunar(const CalendarDate& solar, CalendarDate& lunar);

// Days from lunar 1900-01-01 (day 0). Throws ConversionError for a year outside
// 1900..2049, a month outside 1..12, a leap flag on a month that is not the year's leap
// month, or a day outside its month.
int lunarDaysFromBase(const CalendarDate& lunar);

// Days from the solar date to the lunar date (0: the same day, negative: before it), or -1
// when either date cannot be converted.
int daysUntilLunar(const CalendarDate& solar, const CalendarDate& lunar);

// 0..39 in the calendar's own style: 10 is 十○, 21 is 廿一, 30 is 卅○.
std::string numberToChinese(int n);

// For example 甲申猴年闰二月一日. UTF-8.
std::string lunarToText(const CalendarDate& lunar);

} // namespace kelvaro
