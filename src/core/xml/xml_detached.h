// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to the XML layer, never included outside src/core/xml: pugixml frees a node when it
// is removed, but handles on removed elements must stay usable (a removed place is still read
// after its removal, a job dragged out of the tree is inserted again elsewhere). Removed
// elements are therefore moved under a holder element at the end of the document, which the
// document never saves and no handle ever sees as a parent.
//
// The holder also carries the document's changed mark: every edit reaches it from the edited
// node alone (a handle knows no more than its node), and a parse drops it with the tree.

#include <pugixml.hpp>
#include <string_view>

namespace kelvaro::detail {

// A name no parsed file can hold ("#" cannot start an XML name), so an element of a user's
// file is never taken for the holder and left out of a save.
inline constexpr const char* detachedHolderName = "#kelvaro-detached";

inline bool isDetachedHolder(const pugi::xml_node& node) {
    return node.type() == pugi::node_element && node.parent().type() == pugi::node_document &&
           std::string_view(node.name()) == detachedHolderName;
}

inline pugi::xml_node detachedHolder(const pugi::xml_node& anyNode) {
    pugi::xml_node document = anyNode.root();
    pugi::xml_node last = document.last_child();
    if (last && isDetachedHolder(last))
        return last;
    return document.append_child(detachedHolderName);
}

// An attribute of the holder, so that it goes with the tree it describes.
inline constexpr const char* changedMarkName = "changed";

// Marks the document of the node as changed since it was read or last written.
inline void markChanged(const pugi::xml_node& anyNode) {
    pugi::xml_node holder = detachedHolder(anyNode);
    if (!holder.attribute(changedMarkName))
        holder.append_attribute(changedMarkName);
}

inline bool isChanged(const pugi::xml_node& document) {
    const pugi::xml_node last = document.last_child();
    return last && isDetachedHolder(last) && last.attribute(changedMarkName);
}

inline void clearChanged(const pugi::xml_node& document) {
    pugi::xml_node last = document.last_child();
    if (last && isDetachedHolder(last))
        last.remove_attribute(changedMarkName);
}

} // namespace kelvaro::detail
