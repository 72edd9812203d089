// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/xml/xml_element.h"

#include <cstdint>

namespace kelvaro {

// One "Open" element: the opening hours of one weekday (Day 1 = Monday ... 7 = Sunday).
// Every read of a missing, empty or non-numeric value throws.
class XmlOpen final {
public:
    XmlOpen() = default;
    explicit XmlOpen(XmlElement element) : element_(element) {}
    XmlElement element() const { return element_; }

    int day() const { return element_.intAttribute("Day"); }
    int openHour() const { return element_.intAttribute("OpenHour"); }
    int openMinute() const { return element_.intAttribute("OpenMinute"); }
    int closeHour() const { return element_.intAttribute("CloseHour"); }
    int closeMinute() const { return element_.intAttribute("CloseMinute"); }

    // The opening and closing times as minutes of the day. The file's values are whatever a
    // hand edit left there, so the sum is taken in a type that no pair of ints overflows.
    std::int64_t opensAt() const { return std::int64_t{openHour()} * 60 + openMinute(); }
    std::int64_t closesAt() const { return std::int64_t{closeHour()} * 60 + closeMinute(); }

    void setDay(int value) const { element_.setIntAttribute("Day", value); }
    void setOpenHour(int value) const { element_.setIntAttribute("OpenHour", value); }
    void setOpenMinute(int value) const { element_.setIntAttribute("OpenMinute", value); }
    void setCloseHour(int value) const { element_.setIntAttribute("CloseHour", value); }
    void setCloseMinute(int value) const { element_.setIntAttribute("CloseMinute", value); }

private:
    XmlElement element_;
};

} // namespace kelvaro
