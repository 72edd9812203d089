// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/caldav/http_transport.h"

#include <algorithm>

namespace kelvaro {

std::string HttpResponse::header(std::string_view name) const {
    const auto same = [&](const std::string& other) {
        // This four-iterator std::equal also compares lengths, so "ETag" never matches "ETags".
        // Headers are scanned in stored order, so the first of a repeated name wins.
        return std::equal(other.begin(), other.end(), name.begin(), name.end(), [](char a, char b) {
            const auto lower = [](char c) {
                return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            };
            return lower(a) == lower(b);
        });
    };
    for (const auto& [key, value] : headers)
        if (same(key))
            return value;
    return {};
}

} // namespace kelvaro
