// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/caldav/multistatus.h"

#include "core/base/error.h"

#include <pugixml.hpp>
#include <string>

namespace kelvaro {

namespace {

// Elements are matched on these namespace URIs as declared by xmlns attributes, not on their
// prefixes, which each server picks for itself.
constexpr std::string_view davNamespace = "DAV:";
constexpr std::string_view caldavNamespace = "urn:ietf:params:xml:ns:caldav";

// pugixml keeps the prefix in the name; the local part is everything after the first colon.
std::string_view localName(pugi::xml_node node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace of the element's prefix, from the nearest declaration above it. Only called
// on the few levels of a multistatus the parser walks, so the walk up is short.
std::string_view namespaceOf(pugi::xml_node node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    // An unprefixed element looks for the default "xmlns"; "d:href" looks for "xmlns:d".
    const std::string attribute =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    // The walk stops at the document node, whose type is not an element. An undeclared prefix
    // gives an empty namespace, which matches neither DAV: nor CalDAV.
    for (pugi::xml_node at = node; at.type() == pugi::node_element; at = at.parent())
        if (const pugi::xml_attribute declared = at.attribute(attribute.c_str()))
            return declared.value();
    return {};
}

// Both "d:getetag" under xmlns:d="DAV:" and a plain "getetag" under xmlns="DAV:" match here.
bool is(pugi::xml_node node, std::string_view ns, std::string_view local) {
    return node.type() == pugi::node_element && localName(node) == local && namespaceOf(node) == ns;
}

bool isDav(pugi::xml_node node, std::string_view local) {
    return is(node, davNamespace, local);
}

// With no such child this returns pugixml's empty node, whose children are none. textOf on it then
// gives "", so callers can chain without checks.
pugi::xml_node childDav(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node child : parent.children())
        if (isDav(child, local))
            return child;
    return {};
}

// Every piece of text and CDATA directly inside, joined: a server may split a body.
std::string textOf(pugi::xml_node node) {
    std::string text;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

std::string trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    return text.substr(first);
}

std::string hrefIn(pugi::xml_node property) {
    return trimmed(textOf(childDav(property, "href")));
}

// Only properties from a 2xx propstat reach here, and unknown ones are ignored. calendar-data and
// displayname keep their whitespace as sent; the ETag, tokens and hrefs are trimmed.
void readProperty(pugi::xml_node property, DavResponse& response) {
    if (isDav(property, "getetag")) {
        response.etag = trimmed(textOf(property));
    } else if (is(property, caldavNamespace, "calendar-data")) {
        response.calendarData = textOf(property);
    } else if (isDav(property, "resourcetype")) {
        for (pugi::xml_node kind : property.children()) {
            // The ORs make the order of children irrelevant: any one matching element sets the
            // flag, and a later one never clears it.
            response.collection = response.collection || isDav(kind, "collection");
            response.calendar = response.calendar || is(kind, caldavNamespace, "calendar");
        }
    } else if (isDav(property, "displayname")) {
        response.displayName = textOf(property);
    } else if (isDav(property, "current-user-principal")) {
        response.currentUserPrincipal = hrefIn(property);
    } else if (is(property, caldavNamespace, "calendar-home-set")) {
        response.calendarHomeSet = hrefIn(property);
    } else if (isDav(property, "sync-token")) {
        response.syncToken = trimmed(textOf(property));
    } else if (isDav(property, "supported-report-set")) {
        // RFC 3253 wraps each report in DAV:report; some servers leave the wrapper out.
        for (pugi::xml_node supported : property.children()) {
            if (!isDav(supported, "supported-report"))
                continue;
            for (pugi::xml_node report : supported.children()) {
                if (report.type() != pugi::node_element)
                    continue;
                // In the unwrapped form the element itself names the report: a "calendar-query"
                // directly under supported-report gives "calendar-query". Only the local name is
                // kept.
                if (!isDav(report, "report")) {
                    response.supportedReports.emplace_back(localName(report));
                    continue;
                }
                for (pugi::xml_node wrapped : report.children())
                    if (wrapped.type() == pugi::node_element)
                        response.supportedReports.emplace_back(localName(wrapped));
            }
        }
    } else if (is(property, caldavNamespace, "supported-calendar-component-set")) {
        for (pugi::xml_node component : property.children())
            if (is(component, caldavNamespace, "comp"))
                response.componentsSupported.emplace_back(component.attribute("name").value());
    }
}

} // namespace

std::string davErrorText(std::string_view body) {
    pugi::xml_document document;
    // It returns "" when the body is empty, is not XML, or has a root other than DAV:error.
    if (body.empty() ||
        !document.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_auto))
        return {};
    const pugi::xml_node root = document.document_element();
    if (!isDav(root, "error"))
        return {};
    std::string names;
    for (pugi::xml_node condition : root.children()) {
        if (condition.type() != pugi::node_element)
            continue;
        // Servers that explain themselves do it in an element of their own namespace.
        const std::string text = trimmed(textOf(condition));
        // The first child named "message" with text, in any namespace, wins over any names
        // gathered before it.
        if (localName(condition) == "message" && !text.empty())
            return text;
        // Other DAV or CalDAV conditions are joined: a CalDAV "valid-calendar-data" then a DAV
        // "foo" give "valid-calendar-data, foo". Conditions of other namespaces are left out.
        if (namespaceOf(condition) == davNamespace || namespaceOf(condition) == caldavNamespace)
            names += (names.empty() ? "" : ", ") + std::string(localName(condition));
    }
    return names;
}

int statusOfLine(std::string_view line) {
    const std::size_t space = line.find(' ');
    // It needs three digits right after the first space: "HTTP/1.1 404 Not Found" gives 404. A
    // line that is missing, short or non-numeric gives 0.
    if (space == std::string_view::npos || space + 4 > line.size())
        return 0;
    int status = 0;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        status = status * 10 + (line[i] - '0');
    }
    return status;
}

Multistatus parseMultistatus(std::string_view body) {
    pugi::xml_document document;
    // No DOCTYPE handling and no entities but the five of XML: nothing from outside is read.
    const pugi::xml_parse_result parsed =
        document.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        throw Error("The calendar server's answer is not readable XML (" +
                    std::string(parsed.description()) + " at byte " +
                    std::to_string(parsed.offset) + ")");
    const pugi::xml_node root = document.document_element();
    if (!isDav(root, "multistatus"))
        throw Error("The calendar server's answer is not a WebDAV multistatus");

    Multistatus result;
    for (pugi::xml_node node : root.children()) {
        // A sync-collection report puts the new token at the top level, beside the responses
        // rather than inside a prop.
        if (isDav(node, "sync-token")) {
            result.syncToken = trimmed(textOf(node));
            continue;
        }
        if (!isDav(node, "response"))
            continue;
        DavResponse response;
        response.href = trimmed(textOf(childDav(node, "href")));
        // A response-level status, such as 404 for a member removed in a sync-collection report,
        // is kept; it stays 0 when absent.
        if (const pugi::xml_node status = childDav(node, "status"))
            response.status = statusOfLine(trimmed(textOf(status)));
        for (pugi::xml_node propstat : node.children()) {
            if (!isDav(propstat, "propstat"))
                continue;
            const int status = statusOfLine(trimmed(textOf(childDav(propstat, "status"))));
            // Properties under a failed propstat, such as a 404 for one the server lacks, are
            // skipped so they never set empty values.
            if (status < 200 || status > 299)
                continue;
            for (pugi::xml_node property : childDav(propstat, "prop").children())
                readProperty(property, response);
        }
        // Every DAV:response is kept, even one with no usable property, so callers still see its
        // href and status.
        result.responses.push_back(std::move(response));
    }
    return result;
}

} // namespace kelvaro
