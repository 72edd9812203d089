// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/xml/xml_element.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kelvaro {

// The children of one element that carry one tag, seen as an indexed list of typed items
// (Item wraps an XmlElement). Other children of the element are not counted or indexed, but
// stay where they are. The collection owns nothing: it reads the element every time.
template <class Item> class XmlCollection {
public:
    XmlCollection() = default;
    XmlCollection(XmlElement parent, std::string itemTag)
        : parent_(parent), itemTag_(std::move(itemTag)) {}

    XmlElement element() const { return parent_; }
    const std::string& itemTag() const { return itemTag_; }

    std::size_t count() const { return parent_.childCount(itemTag_); }
    // Out of range throws Error("List index out of bounds (<index>)").
    Item operator[](std::size_t index) const { return Item(parent_.child(itemTag_, index)); }
    std::vector<Item> items() const {
        std::vector<Item> result;
        for (const XmlElement& e : parent_.children(itemTag_))
            result.emplace_back(e);
        return result;
    }
    // A new empty item after the element's last child.
    Item add() const { return Item(parent_.appendChild(itemTag_)); }
    // A new empty item before the index-th item (at the end when index is the count).
    Item insert(std::size_t index) const { return Item(parent_.insertChild(itemTag_, index)); }
    // Removes the index-th item.
    void remove(std::size_t index) const { parent_.removeChild(parent_.child(itemTag_, index)); }
    // The index under which operator[] finds the item; -1 when it is not one of the items.
    int indexOf(const Item& item) const {
        const XmlElement e = item.element();
        return e.parent() == parent_ ? e.indexInParent(itemTag_) : -1;
    }

private:
    XmlElement parent_;
    std::string itemTag_;
};

} // namespace kelvaro
