#include "core/text/line_file.h"

#include "core/error.h"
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

// Whether the bytes are well-formed UTF-8 and hold at least one character beyond ASCII: text
// in any 8-bit code page of Chinese or Western systems is practically never that.
bool looksLikeUtf8BeyondAscii(std::string_view bytes) {
    const bool beyondAscii = std::any_of(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return beyondAscii && isWellFormedUtf8(bytes);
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
    // A UTF-8 file read in an 8-bit code page decodes without an error into nonsense, and the
    // next save would mix both encodings in one file: refuse it, so it is never written.
    if (!codePage.isUtf8() && looksLikeUtf8BeyondAscii(bytes))
        throw Error(cannotRead + "It holds UTF-8 text, but the setting \"Code Page\" is " +
                    codePage.name() + ". Set \"Code Page=UTF-8\" in the settings file");
    std::string text;
    try {
        text = codePage.decode(bytes);
    } catch (const Error& e) {
        std::string hint;
        if (codePage.isUtf8())
            if (const std::string probable = probableCodePage(bytes); !probable.empty())
                hint = ". It is probably in " + probable + ": set \"Code Page=" + probable +
                       "\" in the settings file";
        throw Error(cannotRead + e.what() + hint);
    }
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
