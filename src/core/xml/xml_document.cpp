// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/xml/xml_document.h"

#include "core/base/error.h"
#include "core/text/code_page.h"
#include "core/text/file_io.h"
#include "core/xml/xml_detached.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <pugixml.hpp>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace kelvaro {

namespace {

// As a fragment, so that text outside the root element is kept as nodes and can be refused;
// the parser would otherwise drop it without a word, and the next save would lose it.
constexpr unsigned parseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                  pugi::parse_doctype | pugi::parse_fragment;

std::string asciiLower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return result;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Length of the XML declaration at the start of the text, 0 when there is none.
std::size_t declarationLength(std::string_view text) {
    if (!startsWith(text, "<?xml") || text.size() < 6 || !(isXmlSpace(text[5]) || text[5] == '?'))
        return 0;
    const std::size_t end = text.find("?>");
    return end == std::string_view::npos ? 0 : end + 2;
}

std::string declaredEncodingOf(std::string_view declaration) {
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return std::string();
    std::size_t i = at + 8;
    while (i < declaration.size() && isXmlSpace(declaration[i]))
        ++i;
    if (i >= declaration.size() || declaration[i] != '=')
        return std::string();
    ++i;
    while (i < declaration.size() && isXmlSpace(declaration[i]))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return std::string();
    const char quote = declaration[i++];
    const std::size_t end = declaration.find(quote, i);
    if (end == std::string_view::npos)
        return std::string();
    return std::string(declaration.substr(i, end - i));
}

// Files from Windows that declare GB2312 are really in its code page 936 (GBK), a superset:
// reading them as strict GB2312 would refuse characters that the file legitimately holds.
std::string codePageFor(const std::string& declared) {
    if (asciiLower(declared) == "gb2312")
        return "GBK";
    return declared;
}

enum class ByteForm { EightBit, Utf16LittleEndian, Utf16BigEndian };

// Strict: an unpaired surrogate or a byte left over would be replaced here and the
// replacement written back at the next save.
std::string utf16ToUtf8(std::string_view bytes, bool littleEndian) {
    if (bytes.size() % 2 != 0)
        throw Error("The file is not valid UTF-16: it ends in the middle of a character");
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 * i + (littleEndian ? 0 : 1)]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + (littleEndian ? 1 : 0)]);
        units[i] = static_cast<char16_t>(lo | (hi << 8));
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, units.data(), static_cast<int32_t>(units.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR)
        status = U_ZERO_ERROR;
    if (U_FAILURE(status))
        throw Error("The file is not valid UTF-16: it holds an unpaired surrogate");
    std::string result(static_cast<std::size_t>(length), '\0');
    u_strToUTF8(result.data(), length, &length, units.data(), static_cast<int32_t>(units.size()),
                &status);
    if (U_FAILURE(status))
        throw Error("The file is not valid UTF-16: it holds an unpaired surrogate");
    return result;
}

std::string utf8ToUtf16(std::string_view text, bool littleEndian, bool byteOrderMark) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    int32_t substitutions = 0;
    u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()),
                         0xFFFD, &substitutions, &status);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units.data(), length, &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, &substitutions, &status);
    if (U_FAILURE(status))
        throw Error("The text is not valid UTF-8");
    std::string bytes;
    bytes.reserve(units.size() * 2 + 2);
    auto put = [&](char16_t unit) {
        const char lo = static_cast<char>(unit & 0xFF);
        const char hi = static_cast<char>(unit >> 8);
        bytes += littleEndian ? lo : hi;
        bytes += littleEndian ? hi : lo;
    };
    if (byteOrderMark)
        put(u'\uFEFF');
    for (char16_t unit : units)
        put(unit);
    return bytes;
}

// A character that the file's code page cannot hold is written as a character reference,
// which every XML reader turns back into the character: the save never fails or loses it.
std::string encodeWithReferences(const CodePage& codePage, std::string_view text) {
    try {
        return codePage.encode(text);
    } catch (const Error&) {
    }
    std::string out;
    std::string run;
    auto flush = [&] {
        if (!run.empty())
            out += codePage.encode(run);
        run.clear();
    };
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        const std::string_view piece =
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
        if (c >= 0 && c < 0x80) {
            run += piece;
            continue;
        }
        flush();
        try {
            out += codePage.encode(piece);
        } catch (const Error&) {
            char reference[16];
            std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(c));
            out += reference;
        }
    }
    flush();
    return out;
}

// Where the UTF-8 text breaks: the line and the bytes of the first ill-formed sequence. The
// parser takes any byte, so a file would otherwise load and carry the bytes to every save.
void checkUtf8(std::string_view bytes) {
    if (isWellFormedUtf8(bytes))
        return;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    int line = 1;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(data, i, length, c);
        if (c < 0) {
            std::string shown;
            for (int32_t k = start; k < i && k < start + 4; ++k) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%s%02X", shown.empty() ? "" : " ", data[k]);
                shown += hex;
            }
            throw Error("The file is not valid UTF-8, the encoding it is read in: line " +
                        std::to_string(line) + " holds the bytes " + shown);
        }
        if (c == '\n')
            ++line;
    }
    throw Error("The file is not valid UTF-8, the encoding it is read in");
}

std::size_t countCharacters(std::string_view text, std::size_t maxCharacters) {
    std::size_t bytes = 0;
    for (std::size_t n = 0; n < maxCharacters && bytes < text.size(); ++n) {
        ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
            ++bytes;
    }
    return bytes;
}

// "<reason>\r\nLine: <n>\r\n<the first 40 characters of that line>"
std::string loadErrorText(std::string_view text, const pugi::xml_parse_result& result) {
    const std::size_t offset =
        std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)), text.size());
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t lineEnd = text.find_first_of("\r\n", lineStart);
    if (lineEnd == std::string_view::npos)
        lineEnd = text.size();
    const std::string_view source = text.substr(lineStart, lineEnd - lineStart);
    return std::string(result.description()) + "\r\n" + "Line" + ": " + std::to_string(line) +
           "\r\n" + std::string(source.substr(0, countCharacters(source, 40)));
}

// The position just past the '>' that ends the tag beginning at `from` (inside the tag), the
// '>' of a quoted attribute value not counted; text.size() when the tag does not end.
std::size_t tagEnd(std::string_view text, std::size_t from) {
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return text.size();
}

// How the file writes the first element without content, the way every such element is
// then written: pugixml's own choice depends on the indentation alone.
std::optional<XmlDocument::EmptyTag> emptyTagOf(const pugi::xml_node& root, std::string_view text) {
    pugi::xml_node n = root;
    while (n) {
        if (n.type() == pugi::node_element && !n.first_child() && n.offset_debug() > 0) {
            const std::size_t end = tagEnd(text, static_cast<std::size_t>(n.offset_debug()));
            if (end >= 2 && end <= text.size() && text[end - 2] == '/')
                return end >= 3 && isXmlSpace(text[end - 3]) ? XmlDocument::EmptyTag::Spaced
                                                             : XmlDocument::EmptyTag::Closed;
            if (end <= text.size() && text[end - 1] == '>')
                return XmlDocument::EmptyTag::EndTag;
            return std::nullopt;
        }
        // Depth first, in document order.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling())
            n = n.parent();
        if (!n || n == root)
            break;
        n = n.next_sibling();
    }
    return std::nullopt;
}

// Writes every "<x/>" or "<x />" of pugixml's output as the file does. Comments, CDATA and
// processing instructions are copied as they are, and a quoted "/>" is an attribute's text.
std::string withEmptyTags(std::string_view xml, bool spaced) {
    std::string out;
    out.reserve(xml.size() + xml.size() / 32);
    std::size_t copied = 0;
    std::size_t i = 0;
    const auto skipPast = [&](std::string_view close, std::size_t from) {
        const std::size_t at = xml.find(close, from);
        return at == std::string_view::npos ? xml.size() : at + close.size();
    };
    while (i < xml.size()) {
        if (xml[i] != '<') {
            ++i;
        } else if (startsWith(xml.substr(i), "<!--")) {
            i = skipPast("-->", i + 4);
        } else if (startsWith(xml.substr(i), "<![CDATA[")) {
            i = skipPast("]]>", i + 9);
        } else if (startsWith(xml.substr(i), "<?")) {
            i = skipPast("?>", i + 2);
        } else if (startsWith(xml.substr(i), "</") || startsWith(xml.substr(i), "<!")) {
            i = skipPast(">", i + 2);
        } else {
            const std::size_t end = tagEnd(xml, i + 1);
            if (end >= i + 3 && end <= xml.size() && xml[end - 1] == '>' && xml[end - 2] == '/') {
                std::size_t nameEnd = end - 2;
                while (nameEnd > i + 1 && isXmlSpace(xml[nameEnd - 1]))
                    --nameEnd;
                out.append(xml.substr(copied, nameEnd - copied));
                out += spaced ? " />" : "/>";
                copied = end;
            }
            i = end;
        }
    }
    out.append(xml.substr(copied));
    return out;
}

class StringWriter final : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& out) : out_(out) {}
    void write(const void* data, size_t size) override {
        out_.append(static_cast<const char*>(data), size);
    }

private:
    std::string& out_;
};

} // namespace

XmlDocument::XmlDocument() : document_(std::make_unique<pugi::xml_document>()) {}

XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

void XmlDocument::unload() {
    document_->reset();
    loaded_ = false;
}

void XmlDocument::load(const std::filesystem::path& path) {
    unload();
    parse(readFileBytes(path));
}

void XmlDocument::parse(std::string_view bytes) {
    unload();

    ByteForm byteForm = ByteForm::EightBit;
    bool byteOrderMark = false;
    if (startsWith(bytes, "\xFF\xFE")) {
        byteForm = ByteForm::Utf16LittleEndian;
        byteOrderMark = true;
        bytes.remove_prefix(2);
    } else if (startsWith(bytes, "\xFE\xFF")) {
        byteForm = ByteForm::Utf16BigEndian;
        byteOrderMark = true;
        bytes.remove_prefix(2);
    } else if (startsWith(bytes, std::string_view("<\0?\0", 4))) {
        byteForm = ByteForm::Utf16LittleEndian;
    } else if (startsWith(bytes, std::string_view("\0<\0?", 4))) {
        byteForm = ByteForm::Utf16BigEndian;
    } else if (startsWith(bytes, "\xEF\xBB\xBF")) {
        byteOrderMark = true;
        bytes.remove_prefix(3);
    }

    // UTF-8 text is parsed from the bytes as read: a copy of a large file costs more in
    // fresh memory than the parse.
    std::string decoded;
    std::string_view text = bytes;
    std::string declared;
    std::string codePage;
    if (byteForm != ByteForm::EightBit) {
        decoded = utf16ToUtf8(bytes, byteForm == ByteForm::Utf16LittleEndian);
        text = decoded;
        declared = declaredEncodingOf(text.substr(0, declarationLength(text)));
    } else {
        declared = declaredEncodingOf(bytes.substr(0, declarationLength(bytes)));
        const std::string lower = asciiLower(declared);
        if (!(lower.empty() || lower == "utf-8" || lower == "utf8" ||
              startsWith(lower, "utf-16"))) {
            codePage = codePageFor(declared);
            decoded = CodePage(codePage).decode(bytes);
            text = decoded;
        } else {
            checkUtf8(bytes);
        }
    }

    pugi::xml_parse_result result =
        document_->load_buffer(text.data(), text.size(), parseOptions, pugi::encoding_utf8);
    if (result) {
        // What a parse of a whole document refuses, the fragment parse lets through.
        bool hasRoot = false;
        for (pugi::xml_node node = document_->first_child(); node; node = node.next_sibling()) {
            if (node.type() == pugi::node_element) {
                hasRoot = true;
            } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
                result.status = pugi::status_bad_pcdata;
                auto offset =
                    static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0));
                while (offset < text.size() && isXmlSpace(text[offset]))
                    ++offset;
                result.offset = static_cast<std::ptrdiff_t>(offset);
                break;
            }
        }
        if (result && !hasRoot) {
            result.status = pugi::status_no_document_element;
            result.offset = static_cast<std::ptrdiff_t>(text.size());
        }
    }
    if (!result) {
        document_->reset();
        throw Error(loadErrorText(text, result));
    }

    const std::size_t declarationEnd = declarationLength(text);
    declaration_ = std::string(text.substr(0, declarationEnd));
    declaredEncoding_ = declared;
    std::size_t rootStart = declarationEnd;
    while (rootStart < text.size() && isXmlSpace(text[rootStart]))
        ++rootStart;
    afterDeclaration_ = declaration_.empty()
                            ? std::string()
                            : std::string(text.substr(declarationEnd, rootStart - declarationEnd));

    const std::string lower = asciiLower(declared);
    byteOrderMark_ = byteOrderMark;
    codePage_.clear();
    if (byteForm != ByteForm::EightBit && !lower.empty() && lower != "utf-8" && lower != "utf8") {
        // Whatever the declaration names, these bytes were read as UTF-16, and only that
        // form is known to read back.
        form_ =
            byteForm == ByteForm::Utf16BigEndian ? Form::Utf16BigEndian : Form::Utf16LittleEndian;
    } else if (lower.empty() || lower == "utf-8" || lower == "utf8") {
        form_ = byteForm == ByteForm::Utf16LittleEndian ? Form::Utf16LittleEndian
                : byteForm == ByteForm::Utf16BigEndian  ? Form::Utf16BigEndian
                                                        : Form::Utf8;
        if (!lower.empty())
            form_ = Form::Utf8;
    } else if (lower == "utf-16le") {
        form_ = Form::Utf16LittleEndian;
    } else if (lower == "utf-16be") {
        form_ = Form::Utf16BigEndian;
    } else if (startsWith(lower, "utf-16")) {
        form_ =
            byteForm == ByteForm::Utf16BigEndian ? Form::Utf16BigEndian : Form::Utf16LittleEndian;
        // A UTF-16 file without a byte order mark is only recognisable by its bytes; one
        // that arrived as 8-bit text gets the mark it needs.
        if (byteForm == ByteForm::EightBit)
            byteOrderMark_ = true;
    } else {
        form_ = Form::CodePage;
        codePage_ = codePage.empty() ? codePageFor(declared) : codePage;
        // The declaration is found by reading the bytes as ASCII, so a file saved in a code
        // page that writes ASCII otherwise (UTF-7, EBCDIC, BOCU-1) could not be read again:
        // such a file is refused now rather than lost at the first save.
        try {
            CodePage::checkLineFileCodePage(codePage_);
        } catch (const Error&) {
            document_->reset();
            throw Error("The encoding \"" + declared +
                        "\" cannot be written back so that it reads again; save the file as "
                        "UTF-8 or UTF-16");
        }
    }

    // UTF-16 is recognised by its byte order mark or by the declaration that starts the file:
    // written with neither (what looked like a declaration was none), it would not read back.
    if ((form_ == Form::Utf16LittleEndian || form_ == Form::Utf16BigEndian) && declaration_.empty())
        byteOrderMark_ = true;

    // Layout, from the first element inside the root that follows a tag: a line break
    // before it means an indented file, and what follows the break is one level. Deeper
    // elements or text before it would give a wrong level, which every save would then
    // apply again on top of the one kept in the text.
    newline_ = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    indented_ = false;
    indent_.clear();
    for (pugi::xml_node child = document_->document_element().first_child(); child;
         child = child.next_sibling()) {
        const pugi::xml_node before = child.previous_sibling();
        if (child.type() != pugi::node_element || child.offset_debug() < 1 ||
            (before && (before.type() == pugi::node_pcdata || before.type() == pugi::node_cdata)))
            continue;
        const auto tagStart = static_cast<std::size_t>(child.offset_debug() - 1);
        std::size_t gapStart = tagStart;
        while (gapStart > 0 && isXmlSpace(text[gapStart - 1]))
            --gapStart;
        if (gapStart == 0 || text[gapStart - 1] != '>')
            continue;
        const std::string_view gap = text.substr(gapStart, tagStart - gapStart);
        const std::size_t lastBreak = gap.find_last_of('\n');
        if (lastBreak != std::string_view::npos) {
            indented_ = true;
            indent_ = std::string(gap.substr(lastBreak + 1));
        }
        break;
    }
    emptyTag_ = emptyTagOf(document_->document_element(), text)
                    .value_or(indented_ ? EmptyTag::Spaced : EmptyTag::Closed);
    loaded_ = true;
}

std::string XmlDocument::serialize() const {
    if (!loaded_)
        throw Error("No active document");

    std::string body;
    unsigned flags = indented_ ? pugi::format_indent : pugi::format_raw;
    if (emptyTag_ == EmptyTag::EndTag)
        flags |= pugi::format_no_empty_element_tags;
    // pugixml writes "<x />" when it indents and "<x/>" otherwise.
    const bool restyle =
        emptyTag_ != EmptyTag::EndTag && (emptyTag_ == EmptyTag::Spaced) != indented_;
    for (pugi::xml_node node = document_->first_child(); node; node = node.next_sibling()) {
        if (detail::isDetachedHolder(node))
            continue;
        if (restyle && node.type() == pugi::node_element) {
            std::string element;
            StringWriter writer(element);
            node.print(writer, indent_.c_str(), flags, pugi::encoding_utf8);
            body += withEmptyTags(element, emptyTag_ == EmptyTag::Spaced);
        } else {
            StringWriter writer(body);
            node.print(writer, indent_.c_str(), flags, pugi::encoding_utf8);
        }
    }
    if (newline_ == "\r\n") {
        std::string converted;
        converted.reserve(body.size() + body.size() / 16);
        for (std::size_t k = 0; k < body.size(); ++k) {
            if (body[k] == '\n' && (k == 0 || body[k - 1] != '\r'))
                converted += '\r';
            converted += body[k];
        }
        body.swap(converted);
    }
    const std::string text = declaration_ + afterDeclaration_ + body;

    switch (form_) {
    case Form::Utf8:
        return byteOrderMark_ ? "\xEF\xBB\xBF" + text : text;
    case Form::Utf16LittleEndian:
        return utf8ToUtf16(text, true, byteOrderMark_);
    case Form::Utf16BigEndian:
        return utf8ToUtf16(text, false, byteOrderMark_);
    case Form::CodePage:
        return encodeWithReferences(CodePage(codePage_), text);
    }
    return text;
}

void XmlDocument::save(const std::filesystem::path& path) {
    writeFileAtomic(path, serialize());
    detail::clearChanged(*document_);
}

bool XmlDocument::isChanged() const {
    return loaded_ && detail::isChanged(*document_);
}

void XmlDocument::markChanged() {
    if (loaded_)
        detail::markChanged(*document_);
}

XmlElement XmlDocument::documentElement() const {
    if (!loaded_)
        return XmlElement();
    pugi::xml_node root = document_->document_element();
    if (!root || detail::isDetachedHolder(root))
        return XmlElement();
    return XmlElement(root.internal_object());
}

XmlElement XmlDocument::ensureDocumentElement(std::string_view tag) {
    if (!loaded_)
        throw Error("No active document");
    if (XmlElement root = documentElement())
        return root;
    const std::string name(tag);
    pugi::xml_node last = document_->last_child();
    pugi::xml_node root = last && detail::isDetachedHolder(last)
                              ? document_->insert_child_before(name.c_str(), last)
                              : document_->append_child(name.c_str());
    detail::markChanged(root);
    return XmlElement(root.internal_object());
}

} // namespace kelvaro
