// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace kelvaro {

// One yearly anniversary: a month and day, solar or lunar (always an ordinary lunar
// month), and its name exactly as typed.
struct AnuListData {
    bool isSolar = true;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::string name;

    bool operator==(const AnuListData&) const = default;
};

} // namespace kelvaro
