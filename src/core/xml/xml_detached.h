#pragma once

// Internal to the XML layer: pugixml frees a node when it is removed, but handles on removed
// elements must stay usable (a removed place is still read after its removal, a removed job
// still shows in the tree). Removed elements are therefore moved under a holder element at
// the end of the document, which the document never saves.

#include <pugixml.hpp>
#include <string_view>

namespace kelvaro {

inline constexpr const char* detachedHolderName = "kelvaro:detached";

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

} // namespace kelvaro
