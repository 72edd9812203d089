// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/xml/xml_element.h"

#include "core/base/error.h"
#include "core/xml/xml_detached.h"

#include <charconv>
#include <pugixml.hpp>

namespace kelvaro {

namespace {

// Wraps the stored raw pointer in a pugixml handle; a null pointer gives an empty handle, on which
// pugixml's calls return empty results.
pugi::xml_node node(pugi::xml_node_struct* n) {
    return pugi::xml_node(n);
}

// pugixml looks names up by null-terminated string, so the view is copied into a std::string whose
// c_str() can be passed.
std::string key(std::string_view text) {
    return std::string(text);
}

// Only element nodes match, so text, comments and processing instructions never count as a tagged
// child.
bool hasTag(const pugi::xml_node& n, std::string_view tag) {
    return n.type() == pugi::node_element && std::string_view(n.name()) == tag;
}

} // namespace

std::string XmlElement::name() const {
    return node(node_).name();
}

// The document node above the root and the holder that keeps removed elements are both reported as
// no parent, so a removed element reads as detached.
XmlElement XmlElement::parent() const {
    pugi::xml_node p = node(node_).parent();
    if (!p || p.type() != pugi::node_element || detail::isDetachedHolder(p))
        return XmlElement();
    return XmlElement(p.internal_object());
}

// Reading is also a write: for <x a="1"/>, attribute("b") turns it into <x a="1" b=""/>, marks the
// document changed and returns "".
std::string XmlElement::attribute(std::string_view name) const {
    pugi::xml_node n = node(node_);
    const std::string k = key(name);
    pugi::xml_attribute a = n.attribute(k.c_str());
    if (!a) {
        n.append_attribute(k.c_str()).set_value("");
        detail::markChanged(n);
        return std::string();
    }
    return a.value();
}

// from_chars does not accept a leading '+', so one is stripped first: "+12" gives 12. "", "+",
// "12a", " 12" and a value outside int all throw, because the parse must consume every remaining
// character without error.
int XmlElement::intAttribute(std::string_view name) const {
    const std::string text = attribute(name);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    int value = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || ec != std::errc() || ptr != end)
        throw Error("'" + text + "' is not a valid integer value");
    return value;
}

// Unlike attribute(), this only looks and never adds the attribute.
bool XmlElement::hasAttribute(std::string_view name) const {
    return static_cast<bool>(node(node_).attribute(key(name).c_str()));
}

std::vector<std::string> XmlElement::attributeNames() const {
    std::vector<std::string> names;
    for (const pugi::xml_attribute& a : node(node_).attributes())
        names.emplace_back(a.name());
    return names;
}

// Writing the text an attribute already holds returns before markChanged, so the document stays
// unchanged; a new name goes after the existing attributes.
void XmlElement::setAttribute(std::string_view name, std::string_view text) const {
    pugi::xml_node n = node(node_);
    const std::string k = key(name);
    pugi::xml_attribute a = n.attribute(k.c_str());
    if (a && std::string_view(a.value()) == text)
        return;
    if (!a)
        a = n.append_attribute(k.c_str());
    a.set_value(std::string(text).c_str());
    detail::markChanged(n);
}

// An int of 32 bits needs at most 11 characters ("-2147483648"), which fits the buffer.
void XmlElement::setIntAttribute(std::string_view name, int value) const {
    char buffer[16];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    setAttribute(name, std::string_view(buffer, static_cast<std::size_t>(ptr - buffer)));
}

std::size_t XmlElement::childCount(std::string_view tag) const {
    std::size_t count = 0;
    for (const pugi::xml_node& c : node(node_).children())
        if (hasTag(c, tag))
            ++count;
    return count;
}

std::vector<XmlElement> XmlElement::children(std::string_view tag) const {
    std::vector<XmlElement> result;
    for (const pugi::xml_node& c : node(node_).children())
        if (hasTag(c, tag))
            result.push_back(XmlElement(c.internal_object()));
    return result;
}

// Only children with the tag are counted: for children a, b, a, child("a", 1) is the third child.
XmlElement XmlElement::child(std::string_view tag, std::size_t index) const {
    std::size_t i = 0;
    for (const pugi::xml_node& c : node(node_).children())
        if (hasTag(c, tag) && i++ == index)
            return XmlElement(c.internal_object());
    throw Error("List index out of bounds (" + std::to_string(index) + ")");
}

XmlElement XmlElement::firstChild(std::string_view tag) const {
    for (const pugi::xml_node& c : node(node_).children())
        if (hasTag(c, tag))
            return XmlElement(c.internal_object());
    return XmlElement();
}

// Counts every kind of child node, unlike childCount.
std::size_t XmlElement::childNodeCount() const {
    std::size_t count = 0;
    for (auto it = node(node_).begin(); it != node(node_).end(); ++it)
        ++count;
    return count;
}

XmlElement XmlElement::appendChild(std::string_view tag) const {
    const pugi::xml_node added = node(node_).append_child(key(tag).c_str());
    detail::markChanged(added);
    return XmlElement(added.internal_object());
}

// For children a, b, a, insertChild("a", 1) goes before the second a, that is after b; an index at
// or past the count of matches falls through to appendChild.
XmlElement XmlElement::insertChild(std::string_view tag, std::size_t index) const {
    std::size_t i = 0;
    for (const pugi::xml_node& c : node(node_).children()) {
        if (hasTag(c, tag) && i++ == index) {
            const pugi::xml_node added = node(node_).insert_child_before(key(tag).c_str(), c);
            detail::markChanged(added);
            return XmlElement(added.internal_object());
        }
    }
    return appendChild(tag);
}

// The child is moved into the detached holder instead of being destroyed, so handles on it and its
// subtree stay usable; only a direct child of this element is accepted.
bool XmlElement::removeChild(XmlElement child) const {
    pugi::xml_node c = node(child.node_);
    if (!c || c.parent() != node(node_))
        return false;
    if (!detail::detachedHolder(node(node_)).append_move(c))
        return false;
    detail::markChanged(c);
    return true;
}

// False for the root and for an element already removed, since parent() is then null.
bool XmlElement::detach() const {
    const XmlElement p = parent();
    return p && p.removeChild(*this);
}

// Only element siblings before this one are counted: for children text, <a>, comment, <b>, the
// element b gets 1.
int XmlElement::indexInParent() const {
    const XmlElement p = parent();
    if (!p)
        return -1;
    int index = 0;
    for (const pugi::xml_node& c : node(p.node_).children()) {
        if (c.internal_object() == node_)
            return index;
        if (c.type() == pugi::node_element)
            ++index;
    }
    return -1;
}

int XmlElement::indexInParent(std::string_view tag) const {
    const XmlElement p = parent();
    if (!p || !hasTag(node(node_), tag))
        return -1;
    int index = 0;
    for (const pugi::xml_node& c : node(p.node_).children()) {
        if (c.internal_object() == node_)
            return index;
        if (hasTag(c, tag))
            ++index;
    }
    return -1;
}

// Walks up from other through its ancestors, so an element contains itself; a null other never
// enters the loop and gives false.
bool XmlElement::contains(XmlElement other) const {
    if (!node_)
        return false;
    for (pugi::xml_node n = node(other.node_); n; n = n.parent())
        if (n.internal_object() == node_)
            return true;
    return false;
}

// pugixml refuses the same moves by returning a null node; checking first gives the user a
// reason and makes sure nothing has been unlinked when the refusal comes.
void XmlElement::checkMove(XmlElement moved) const {
    // Null handles are refused before pugixml is asked to move anything.
    if (!node_ || !moved.node_)
        throw Error("Cannot move a missing element");
    if (node(node_).root() != node(moved.node_).root())
        throw Error("Cannot move an element into another document");
    // Moving an ancestor below its own descendant would make a cycle cut off from the document, so
    // it is refused here.
    if (moved.contains(*this))
        throw Error("Cannot move an element into its own subtree");
}

// A null reference appends. Moving an element before itself is a no-op and returns without marking
// the document changed.
void XmlElement::insertBefore(XmlElement moved, XmlElement reference) const {
    checkMove(moved);
    if (!reference) {
        if (!node(node_).append_move(node(moved.node_)))
            throw Error("Cannot move the element here");
        detail::markChanged(node(node_));
        return;
    }
    if (node(reference.node_).parent() != node(node_))
        throw Error("The element to insert before is not a child of this element");
    if (moved == reference)
        return;
    if (!node(node_).insert_move_before(node(moved.node_), node(reference.node_)))
        throw Error("Cannot move the element here");
    detail::markChanged(node(node_));
}

// The same checks as insertBefore guard the move; the document is marked changed only after
// pugixml reports that the move succeeded.
void XmlElement::prependChild(XmlElement moved) const {
    checkMove(moved);
    if (!node(node_).prepend_move(node(moved.node_)))
        throw Error("Cannot move the element here");
    detail::markChanged(node(node_));
}

} // namespace kelvaro
