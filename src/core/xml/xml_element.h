// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// internal: the type of the handle's private pointer. Nothing outside src/core/xml names a
// pugixml type.
namespace pugi {
struct xml_node_struct;
}

namespace kelvaro {

// A handle on one element of a live XmlDocument. It owns nothing: every read and write goes
// straight to the element, and copies of a handle refer to the same element. The handle
// stays valid while the element exists, also after it has been taken out of its parent.
//
// The reading rules are those the data files depend on: reading a missing attribute first
// adds it with empty text (so the next save writes it), a new attribute goes after the
// existing ones, and a new child goes after the last child.
//
// Every change of the document through a handle (the additions of reading included; setting
// an attribute to the text it holds is none) marks the document changed, which is what its
// save asks before it writes.
class XmlElement final {
public:
    XmlElement() = default;

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const XmlElement&) const = default;

    std::string name() const;
    // The parent element; a null handle for the root and for an element taken out of its
    // parent.
    XmlElement parent() const;
    // The position among the parent's element children, counting from 0. Text, comments and
    // processing instructions are not counted, since a tree of elements does not show them;
    // -1 without a parent.
    int indexInParent() const;
    // The position among the parent's children that carry the tag, which is how an
    // XmlCollection over the parent indexes it; -1 without a parent or when this element's own
    // tag is another.
    int indexInParent(std::string_view tag) const;
    // True when node is this element or lies anywhere in its subtree.
    bool contains(XmlElement node) const;

    // Adds the attribute with empty text when it is missing.
    std::string attribute(std::string_view name) const;
    // As attribute(), then the text as a decimal integer; anything else throws
    // Error("'<text>' is not a valid integer value").
    int intAttribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const;
    std::vector<std::string> attributeNames() const;
    void setAttribute(std::string_view name, std::string_view text) const;
    void setIntAttribute(std::string_view name, int value) const;

    // Child elements with one tag, in document order; other children are not seen.
    std::size_t childCount(std::string_view tag) const;
    std::vector<XmlElement> children(std::string_view tag) const;
    // The index-th child with the tag; out of range throws Error("List index out of bounds").
    XmlElement child(std::string_view tag, std::size_t index) const;
    // The first child with the tag, or a null handle.
    XmlElement firstChild(std::string_view tag) const;
    // Every child node, whatever its kind or tag.
    std::size_t childNodeCount() const;

    // A new empty element after the last child.
    XmlElement appendChild(std::string_view tag) const;
    // A new empty element before the index-th child with the tag (after the last child when
    // index is the count).
    XmlElement insertChild(std::string_view tag, std::size_t index) const;
    // Takes the element, with its subtree, out of this element's children; false when it is
    // not one of them. The removed element stays alive (handles on it still read and write
    // it) but no longer belongs to what the document saves.
    bool removeChild(XmlElement child) const;
    // Takes this element out of its parent, as removeChild does; false when it has no parent
    // (the root, or an element already taken out).
    bool detach() const;

    // Moving an existing element: node may be attached anywhere in this element's document or
    // taken out of it earlier. It keeps its whole subtree and its attributes in their order, and
    // every handle on it or below it stays valid. A move that would put node inside its own
    // subtree, or into another document, throws Error and leaves the document unchanged, so a
    // drop onto the wrong spot can never cut a branch loose from the tree.
    //
    // Moves node to just before reference, which must be a child of this element (Error
    // otherwise); a null reference puts it after the last child.
    void insertBefore(XmlElement node, XmlElement reference) const;
    // Moves node to be the first child of this element.
    void prependChild(XmlElement node) const;

private:
    // Only the XML layer hands out handles on the nodes of its documents.
    friend class XmlDocument;
    explicit XmlElement(pugi::xml_node_struct* node) : node_(node) {}

    void checkMove(XmlElement node) const;

    pugi::xml_node_struct* node_ = nullptr;
};

} // namespace kelvaro
