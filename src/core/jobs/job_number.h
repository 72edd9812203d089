// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

// The numbers of a job (importance, difficulty) as they stand in JOBS.xml.
//
// They are written with a point whatever the user's locale, and read with a point or a
// comma. A file written under a comma locale and read under a point locale (or the other way
// round) would otherwise rank every job as an unreadable 0.8, so the file's form no longer
// depends on the locale.

// The shortest decimal text of the value with at most 15 significant digits ("0.8", "1",
// "1.3").
std::string formatJobNumber(double value);

// A decimal number with a point or a comma as separator, blanks around it allowed; nothing for
// an empty text, anything else that is no finite number, or a text holding both separators.
std::optional<double> parseJobNumber(std::string_view text);

// What the ranking takes a stored value as: empty and unreadable texts count as 0.8.
inline constexpr double unreadableRank = 0.8;
double rankValue(std::string_view text);

// The sliders of the tree editor run from 0 to 13 and stand for a tenth each.
inline constexpr int sliderMinimum = 0;
inline constexpr int sliderMaximum = 13;
inline constexpr int sliderDefault = 8;

// The slider position of a stored value: empty gives 8; otherwise the tenfold, its fraction
// dropped, pulled into 0..13. Throws Error("'<text>' is not a valid floating point value")
// for a text that is no number and Error("Range check error") when the tenfold does not fit
// a 32-bit integer.
int sliderPosition(std::string_view text);

// The stored text of a slider position: position / 10.
std::string sliderText(int position);

} // namespace kelvaro
