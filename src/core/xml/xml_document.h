// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/xml/xml_element.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// internal: the type of the document's private tree. Nothing outside src/core/xml names a
// pugixml type.
namespace pugi {
class xml_document;
}

namespace kelvaro {

// One XML data file held in memory as a DOM that is edited in place and written back whole.
// The file keeps its XML declaration and the encoding that the declaration names (UTF-8 when
// there is none): UTF-8 and UTF-16 are handled directly, any other code page is converted.
// Whitespace between elements is dropped on reading; the written file is laid out like the
// one that was read (indented or all on one line, with its line ends, and an element without
// content written as the file writes it).
//
// The document knows whether it changed since it was read or written: every edit through
// XmlElement marks it, so a save can leave an unchanged file alone.
class XmlDocument final {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Reads and parses the file. A missing file throws the error of readFileBytes; a file
    // that is not well-formed throws Error("<reason>\r\nLine: <n>\r\n<first 40 characters of
    // the line>"). On any failure the document is left unloaded.
    void load(const std::filesystem::path& path);
    // The same from the file's bytes.
    void parse(std::string_view bytes);
    bool isLoaded() const { return loaded_; }
    void unload();

    // The bytes save() writes. Throws Error("No active document") when nothing is loaded.
    std::string serialize() const;
    // Replaces the file atomically with serialize(); the document is then unchanged. A failed
    // write throws and leaves it changed.
    void save(const std::filesystem::path& path);

    // Whether anything was edited since the document was read or saved.
    bool isChanged() const;
    // For a document that the file does not hold yet (a new one): the next save writes it.
    void markChanged();

    // The root element, or a null handle when the document has none (or is not loaded).
    XmlElement documentElement() const;
    // Creates the root element when the loaded document has none; returns the root.
    XmlElement ensureDocumentElement(std::string_view tag);

    // The declaration exactly as read ("" when the file had none) and the encoding it names.
    const std::string& declaration() const { return declaration_; }
    const std::string& declaredEncoding() const { return declaredEncoding_; }

    enum class Form { Utf8, Utf16LittleEndian, Utf16BigEndian, CodePage };
    // How save() encodes the file, decided from the declaration (and the bytes for UTF-16).
    Form form() const { return form_; }

    // How an element without content is written: "<x/>", "<x />" or "<x></x>", as the file
    // wrote its first one (pugixml's own choice, by the layout, when it had none).
    enum class EmptyTag { Closed, Spaced, EndTag };
    EmptyTag emptyTag() const { return emptyTag_; }

private:
    std::unique_ptr<pugi::xml_document> document_;
    bool loaded_ = false;
    std::string declaration_;
    std::string declaredEncoding_;
    std::string afterDeclaration_;
    Form form_ = Form::Utf8;
    bool byteOrderMark_ = false;
    std::string codePage_;
    std::string newline_ = "\n";
    bool indented_ = false;
    std::string indent_;
    EmptyTag emptyTag_ = EmptyTag::Closed;
};

} // namespace kelvaro
