// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/job_number.h"

#include "core/base/error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvaro {

// The general format with precision 15 drops trailing zeros. So 0.1 * 3, held as
// 0.30000000000000004, is written "0.3", and 1.0 is written "1".
std::string formatJobNumber(double value) {
    char buffer[32];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    (void)error; // 15 significant digits always fit
    return std::string(buffer, end);
}

std::optional<double> parseJobNumber(std::string_view text) {
    // Every byte up to the space counts as a blank, tabs and line breaks included.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;

    std::string number(text);
    const auto comma = number.find(',');
    // Exactly one comma is taken as the separator: "1,5" reads as 1.5, while "1,5.0" and "1,2,3"
    // are refused.
    if (comma != std::string::npos) {
        if (number.find('.') != std::string::npos ||
            number.find(',', comma + 1) != std::string::npos)
            return std::nullopt;
        number[comma] = '.';
    }
    std::string_view digits = number;
    // from_chars reads no plus sign, a hand-edited file may carry one.
    if (digits.front() == '+' && digits.size() > 1 && digits[1] != '-')
        digits.remove_prefix(1);

    double value = 0;
    const char* last = digits.data() + digits.size();
    const auto [end, error] = std::from_chars(digits.data(), last, value);
    // The whole text must be consumed and finite: "0.8x", "inf", "nan" and an overflowing "1e400"
    // all give nothing.
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double rankValue(std::string_view text) {
    return parseJobNumber(text).value_or(unreadableRank);
}

int sliderPosition(std::string_view text) {
    if (text.empty())
        return sliderDefault;
    const auto value = parseJobNumber(text);
    if (!value)
        throw Error("'" + std::string(text) + "' is not a valid floating point value");
    // Checking the range before the cast keeps the double-to-int conversion defined. "1.35" gives
    // 13, "2" gives 20, which is clamped to 13, and "1e10" throws.
    const double tenfold = std::trunc(*value * 10);
    if (tenfold < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        tenfold > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        throw Error("Range check error");
    return std::clamp(static_cast<int>(tenfold), sliderMinimum, sliderMaximum);
}

std::string sliderText(int position) {
    // Position 8 is stored as "0.8" and 13 as "1.3".
    return formatJobNumber(position / 10.0);
}

} // namespace kelvaro
