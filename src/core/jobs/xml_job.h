// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/xml/xml_collection.h"
#include "core/xml/xml_element.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvaro {

// One "Job" element: its attributes, and its sub-jobs as a collection of "Job" children.
// Reading an attribute the element lacks adds it with empty text, so the next save writes
// it; attributes the program does not know stay where they are.
class XmlJob final : public XmlCollection<XmlJob> {
public:
    XmlJob() = default;
    explicit XmlJob(XmlElement element) : XmlCollection(element, "Job") {}
    bool isNull() const { return element().isNull(); }
    bool operator==(const XmlJob& other) const { return element() == other.element(); }

    std::string comments() const { return read("comments"); }
    std::string deadlineDate() const { return read("deadline_date"); }
    std::string deadlineTime() const { return read("deadline_time"); }
    std::string difficulty() const { return read("difficulty"); }
    std::string done() const { return read("done"); }
    int durationDays() const { return element().intAttribute("duration_days"); }
    std::string durationTime() const { return read("duration_time"); }
    std::string importance() const { return read("importance"); }
    std::string name() const { return read("name"); }
    std::string parallel() const { return read("parallel"); }
    std::string place() const { return read("place"); }
    std::string type() const { return read("type"); }

    XmlJob job(std::size_t index) const { return (*this)[index]; }

    void setComments(std::string_view text) const { write("comments", text); }
    void setDeadlineDate(std::string_view text) const { write("deadline_date", text); }
    void setDeadlineTime(std::string_view text) const { write("deadline_time", text); }
    void setDifficulty(std::string_view text) const { write("difficulty", text); }
    void setDone(std::string_view text) const { write("done", text); }
    void setDurationDays(int value) const { element().setIntAttribute("duration_days", value); }
    void setDurationTime(std::string_view text) const { write("duration_time", text); }
    void setImportance(std::string_view text) const { write("importance", text); }
    void setName(std::string_view text) const { write("name", text); }
    void setParallel(std::string_view text) const { write("parallel", text); }
    void setPlace(std::string_view text) const { write("place", text); }
    void setType(std::string_view text) const { write("type", text); }

    // Only the exact texts count: "true" is not finished, "false" is not a sequence.
    bool isFinished() const { return done() == "True"; }
    bool inSequence() const { return parallel() == "False"; }

private:
    std::string read(std::string_view name) const { return element().attribute(name); }
    void write(std::string_view name, std::string_view text) const {
        element().setAttribute(name, text);
    }
};

// The root element "TovinJobs": the top-level jobs in tree order, and the version, which the
// program keeps but never uses.
class XmlTovinJobs final : public XmlCollection<XmlJob> {
public:
    XmlTovinJobs() = default;
    explicit XmlTovinJobs(XmlElement root) : XmlCollection(root, "Job") {}
    bool isNull() const { return element().isNull(); }

    std::string version() const { return element().attribute("version"); }
    void setVersion(std::string_view text) const { element().setAttribute("version", text); }
    XmlJob job(std::size_t index) const { return (*this)[index]; }
};

} // namespace kelvaro
