// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/line_file.h"

#include "core/base/error.h"
#include "core/text/file_io.h"

#include <algorithm>

namespace kelvaro {

namespace fs = std::filesystem;

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> readLines(const fs::path& path, const CodePage& codePage) {
    return decodeLines(path, readFileBytes(path), codePage);
}

namespace {

bool holdsBeyondAscii(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Whether a character is one that East Asian text is written with: CJK punctuation, kana,
// the unified ideographs, hangul syllables, fullwidth forms. The rare ideographs of
// extension A are left out: a GBK hanzi of row E3 or E4 followed by a character of rows
// 81-BF reads as one of them.
bool isEastAsian(char32_t code) {
    return (code >= 0x3000 && code <= 0x30FF) || (code >= 0x4E00 && code <= 0x9FFF) ||
           (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xFF00 && code <= 0xFFEF);
}

// Whether well-formed UTF-8 holds a three-byte sequence that reads as an East Asian character,
// or a four-byte one of the first supplementary plane (emoji and other symbols). The planes
// beyond hold rare ideographs or nothing yet, and GBK text reads as them more easily: two
// hanzi make one such sequence, where the first plane needs a hanzi that GB2312 lacks.
bool holdsLongUtf8Sequence(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size();) {
        const unsigned char lead = data[at];
        if (lead < 0x80) {
            ++at;
        } else if (lead < 0xE0) {
            at += 2;
        } else if (lead < 0xF0) {
            const char32_t code = (char32_t{lead} & 0x0F) << 12 |
                                  (char32_t{data[at + 1]} & 0x3F) << 6 |
                                  (char32_t{data[at + 2]} & 0x3F);
            if (isEastAsian(code))
                return true;
            at += 3;
        } else {
            // F0 90-9F: U+10000 to U+1FFFF.
            if (lead == 0xF0 && data[at + 1] <= 0x9F)
                return true;
            at += 4;
        }
    }
    return false;
}

// Whether bytes that an 8-bit code page reads without an error are rather UTF-8 text: read in
// the code page they would load as nonsense, and the next save would mix two encodings in one
// file. The code page wins unless the UTF-8 reading is clearly the better one:
// - the bytes are well-formed UTF-8 with something beyond ASCII (checked first), and
// - they begin with the UTF-8 byte order mark, which no text in a code page begins with; or
// - the code page has one byte per character: there a UTF-8 sequence reads as a capital
//   with a mark followed by one to three symbols ("Ã©"), which no text writes; or
// - the UTF-8 reading holds an East Asian character (or an emoji). Every Chinese character
//   and punctuation mark in UTF-8 is a three-byte sequence. GBK text (Big5, Shift_JIS and
//   EUC-KR much the same) makes two-byte UTF-8 sequences easily: "学习" is D1 A7 CF B0, which
//   UTF-8 reads as "ѧϰ", and about one common hanzi in five is a sequence by itself. A longer
//   one it makes only by a chain across characters that begins with a hanzi of rows E0-F4
//   (of GB2312's rarer second level, or outside GB2312), goes on through characters of rows
//   81-BF, and ends exactly where the text or a run of ASCII ends. That did not happen once
//   in millions of cuts of real Chinese text (bench/text/code_page_judgement.cpp measures it).
// A UTF-8 file that the code page cannot decode at all is refused before this is asked.
bool readsBetterAsUtf8(std::string_view bytes, const CodePage& codePage) {
    if (!holdsBeyondAscii(bytes) || !isWellFormedUtf8(bytes))
        return false;
    return bytes.starts_with("\xEF\xBB\xBF") || codePage.isSingleByte() ||
           holdsLongUtf8Sequence(bytes);
}

std::string holdsUtf8(const std::string& cannotRead, const CodePage& codePage) {
    return cannotRead + "It holds UTF-8 text, but the setting \"Code Page\" is " + codePage.name() +
           ". Set \"Code Page=UTF-8\" in the settings file";
}

// The code page a file that failed to decode was probably written in, for the message.
std::string probableCodePage(std::string_view bytes) {
    for (const char* name : {"GB18030", "windows-1252"}) {
        try {
            CodePage(name).decode(bytes);
            return name == std::string_view("GB18030") ? "GBK" : name;
        } catch (const Error&) {
        }
    }
    return {};
}

} // namespace

std::string decodeText(const fs::path& path, std::string_view bytes, const CodePage& codePage) {
    const std::string cannotRead = "Cannot read file \"" + path.string() + "\". ";
    std::string text;
    try {
        text = codePage.decode(bytes);
    } catch (const Error& e) {
        // UTF-8 text that the 8-bit code page cannot even decode.
        if (!codePage.isUtf8() && holdsBeyondAscii(bytes) && isWellFormedUtf8(bytes))
            throw Error(holdsUtf8(cannotRead, codePage));
        std::string hint;
        if (codePage.isUtf8())
            if (const std::string probable = probableCodePage(bytes); !probable.empty())
                hint = ". It is probably in " + probable + ": set \"Code Page=" + probable +
                       "\" in the settings file";
        throw Error(cannotRead + e.what() + hint);
    }
    if (!codePage.isUtf8() && readsBetterAsUtf8(bytes, codePage))
        throw Error(holdsUtf8(cannotRead, codePage));
    return text;
}

std::vector<std::string> decodeLines(const fs::path& path, std::string_view bytes,
                                     const CodePage& codePage) {
    return splitLines(decodeText(path, bytes, codePage));
}

std::string encodeLines(const std::vector<std::string>& lines, const CodePage& codePage) {
    std::string text;
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return codePage.encode(text);
}

std::string encodeLinesFor(const fs::path& path, const std::vector<std::string>& lines,
                           const CodePage& codePage) {
    try {
        return encodeLines(lines, codePage);
    } catch (const Error& e) {
        throw Error("Cannot write file \"" + path.string() + "\". " + e.what());
    }
}

void writeLines(const fs::path& path, const std::vector<std::string>& lines,
                const CodePage& codePage) {
    writeFileAtomic(path, encodeLinesFor(path, lines, codePage));
}

void appendLines(const fs::path& path, const std::vector<std::string>& lines,
                 const CodePage& codePage) {
    appendToFileOnNewLine(path, encodeLinesFor(path, lines, codePage));
}

} // namespace kelvaro
