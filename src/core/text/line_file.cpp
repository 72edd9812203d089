#include "core/text/line_file.h"

#include "core/error.h"
#include "core/text/file_io.h"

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

std::vector<std::string> decodeLines(const fs::path& path, std::string_view bytes,
                                     const CodePage& codePage) {
    std::string text;
    try {
        text = codePage.decode(bytes);
    } catch (const Error& e) {
        throw Error("Cannot read file \"" + path.string() + "\". " + e.what());
    }
    return splitLines(text);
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
