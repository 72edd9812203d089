// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kelvaro::test {

// The defaults keep a place open the whole day, from 0:00 to 23:59.
struct Hours {
    int openHour = 0, openMinute = 0, closeHour = 23, closeMinute = 59;
};

struct PlaceText {
    std::string name;
    std::vector<std::string> includes;
    std::array<Hours, 7> week{}; // by position, Monday first
    std::string comments;
};

inline PlaceText everyDay(std::string name, Hours hours, std::vector<std::string> includes = {}) {
    // Fields are set in declaration order, leaving week and comments empty until the fill below.
    PlaceText p{std::move(name), std::move(includes), {}, {}};
    p.week.fill(hours);
    return p;
}

// A places file as text, the Day of each entry being its position.
inline std::string placesXml(const std::vector<PlaceText>& places) {
    std::string xml = "<TovinPlaces Version=\"1.1\">";
    for (const PlaceText& p : places) {
        // Each place carries its name and comments as attributes, inserted as given.
        xml += "<Place Name=\"" + p.name + "\" Comments=\"" + p.comments + "\">";
        for (int d = 0; d < 7; ++d) {
            const Hours& h = p.week[static_cast<std::size_t>(d)];
            // Day counts from 1, so week[0], the Monday, is written as Day="1" and week[6] as
            // Day="7".
            xml += "<Open Day=\"" + std::to_string(d + 1) + "\" OpenHour=\"" +
                   std::to_string(h.openHour) + "\" OpenMinute=\"" + std::to_string(h.openMinute) +
                   "\" CloseHour=\"" + std::to_string(h.closeHour) + "\" CloseMinute=\"" +
                   std::to_string(h.closeMinute) + "\"/>";
        }
        // A place with no includes gets no IncPlaces element at all, not an empty one.
        if (!p.includes.empty()) {
            xml += "<IncPlaces>";
            for (const std::string& n : p.includes)
                xml += "<IncPlace Name=\"" + n + "\"/>";
            xml += "</IncPlaces>";
        }
        xml += "</Place>";
    }
    return xml + "</TovinPlaces>";
}

} // namespace kelvaro::test
