#pragma once

#include "core/xml/xml_element.h"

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

    void setDay(int value) const { element_.setIntAttribute("Day", value); }
    void setOpenHour(int value) const { element_.setIntAttribute("OpenHour", value); }
    void setOpenMinute(int value) const { element_.setIntAttribute("OpenMinute", value); }
    void setCloseHour(int value) const { element_.setIntAttribute("CloseHour", value); }
    void setCloseMinute(int value) const { element_.setIntAttribute("CloseMinute", value); }

private:
    XmlElement element_;
};

} // namespace kelvaro
