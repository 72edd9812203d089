// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the judgement that refuses a UTF-8 file read under an 8-bit code page, through the
// real read of a line file (decodeText), on real Chinese text:
// - the text in GBK, cut into lines, into pages (runs of lines between empty lines) and into
//   every cut of 1 to 12 characters of each line, as a short todo list or day record holds,
//   plus random strings of 1 to 8 hanzi drawn as often as the text uses them: none may be
//   refused under Code Page=GBK;
// - the same lines, pages and cuts in UTF-8: every one with ten or more ideographs must be
//   refused, and the share of the shorter ones refused is shown by their number of ideographs.
//
// code_page_judgement [file...]: UTF-8 text files; the shipped sayings when none is given.
// Not a timing: the counts are the result, and they are the same at every run.

#include "core/base/error.h"
#include "core/text/code_page.h"
#include "core/text/file_io.h"
#include "core/text/line_file.h"

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <unicode/utf8.h>
#include <vector>

namespace {

using kelvaro::CodePage;
using kelvaro::Error;

constexpr std::size_t longestCut = 12;
constexpr std::size_t randomStrings = 2000000;

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string_view> charactersOf(std::string_view text) {
    std::vector<std::string_view> characters;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t start = at;
        UChar32 code = 0;
        U8_NEXT(bytes, at, length, code);
        characters.push_back(
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    }
    return characters;
}

bool isIdeograph(std::string_view character) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(character.data());
    std::int32_t at = 0;
    UChar32 code = 0;
    U8_NEXT(bytes, at, static_cast<std::int32_t>(character.size()), code);
    return code >= 0x4E00 && code <= 0x9FFF;
}

std::size_t ideographs(std::string_view text) {
    std::size_t count = 0;
    for (const std::string_view character : charactersOf(text))
        count += isIdeograph(character);
    return count;
}

bool beyondAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

enum class Reading { Loaded, RefusedAsUtf8, OtherError };

Reading readAs(std::string_view bytes, const CodePage& codePage) {
    try {
        kelvaro::decodeText("piece.lst", bytes, codePage);
        return Reading::Loaded;
    } catch (const Error& e) {
        return std::string_view(e.what()).find("It holds UTF-8 text") != std::string_view::npos
                   ? Reading::RefusedAsUtf8
                   : Reading::OtherError;
    }
}

struct GbkTally {
    std::size_t pieces = 0;
    std::size_t alsoUtf8 = 0; // well-formed UTF-8 beyond ASCII: the ones the judgement weighs
    std::size_t refused = 0;
    std::size_t otherErrors = 0;
    std::size_t notInGbk = 0;
};

struct Utf8Tally {
    // By number of ideographs, the last row for ten or more.
    std::array<std::size_t, 11> pieces{};
    std::array<std::size_t, 11> refused{};
};

const CodePage& gbk() {
    static const CodePage codePage("GBK");
    return codePage;
}

void tallyGbk(GbkTally& tally, const std::string& text) {
    std::string bytes;
    try {
        bytes = gbk().encode(text);
    } catch (const Error&) {
        ++tally.notInGbk;
        return;
    }
    ++tally.pieces;
    tally.alsoUtf8 += beyondAscii(bytes) && kelvaro::isWellFormedUtf8(bytes);
    switch (readAs(bytes, gbk())) {
    case Reading::Loaded:
        break;
    case Reading::RefusedAsUtf8:
        ++tally.refused;
        if (tally.refused <= 10)
            std::printf("    refused: %s\n", firstLine(text).c_str());
        break;
    case Reading::OtherError:
        ++tally.otherErrors;
        break;
    }
}

void tallyUtf8(Utf8Tally& tally, const std::string& text) {
    const std::size_t row = std::min<std::size_t>(ideographs(text), 10);
    if (row == 0)
        return;
    ++tally.pieces[row];
    if (readAs(text, gbk()) != Reading::Loaded)
        ++tally.refused[row];
    else if (row == 10)
        std::printf("    loaded under GBK: %s\n", firstLine(text).c_str());
}

struct Pieces {
    std::vector<std::string> lines;
    std::vector<std::string> pages;
    std::vector<std::string> cuts;
};

Pieces cutIntoPieces(const std::vector<std::string>& lines) {
    Pieces pieces;
    std::string page;
    for (const auto& line : lines) {
        if (line.empty()) {
            if (beyondAscii(page))
                pieces.pages.push_back(page);
            page.clear();
            continue;
        }
        page += line + "\r\n";
        if (!beyondAscii(line))
            continue;
        pieces.lines.push_back(line + "\r\n");
        const std::vector<std::string_view> characters = charactersOf(line);
        for (std::size_t from = 0; from < characters.size(); ++from) {
            std::string cut;
            for (std::size_t length = 1; length <= longestCut && from + length <= characters.size();
                 ++length) {
                cut += characters[from + length - 1];
                if (beyondAscii(cut))
                    pieces.cuts.push_back(cut + "\r\n");
            }
        }
    }
    if (beyondAscii(page))
        pieces.pages.push_back(page);
    return pieces;
}

void printGbk(const char* what, const GbkTally& tally) {
    std::printf("  %-28s %9zu pieces, %7zu of them well-formed UTF-8 too, refused %zu", what,
                tally.pieces, tally.alsoUtf8, tally.refused);
    if (tally.otherErrors != 0)
        std::printf(", other errors %zu", tally.otherErrors);
    if (tally.notInGbk != 0)
        std::printf(" (%zu not in GBK, left out)", tally.notInGbk);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        files.emplace_back(argv[i]);
    if (files.empty())
        files.emplace_back(KELVARO_SAYINGS);

    Pieces all;
    std::vector<std::string_view> hanzi; // every ideograph of the text, as often as it is used
    std::vector<std::vector<std::string>> texts;
    for (const auto& file : files) {
        texts.push_back(kelvaro::readLines(file, CodePage("UTF-8")));
        Pieces pieces = cutIntoPieces(texts.back());
        all.lines.insert(all.lines.end(), pieces.lines.begin(), pieces.lines.end());
        all.pages.insert(all.pages.end(), pieces.pages.begin(), pieces.pages.end());
        all.cuts.insert(all.cuts.end(), pieces.cuts.begin(), pieces.cuts.end());
        for (const auto& line : texts.back())
            for (const std::string_view character : charactersOf(line))
                if (isIdeograph(character))
                    hanzi.push_back(character);
        std::printf("input: %s\n", file.c_str());
    }

    std::printf("GBK text read under Code Page=GBK (none may be refused):\n");
    GbkTally lines, pages, cuts, random;
    for (const auto& text : all.lines)
        tallyGbk(lines, text);
    for (const auto& text : all.pages)
        tallyGbk(pages, text);
    for (const auto& text : all.cuts)
        tallyGbk(cuts, text);
    std::mt19937 generator(1);
    std::uniform_int_distribution<std::size_t> pick(0, hanzi.empty() ? 0 : hanzi.size() - 1);
    std::uniform_int_distribution<int> length(1, 8);
    for (std::size_t i = 0; i < randomStrings && !hanzi.empty(); ++i) {
        std::string text;
        for (int n = length(generator); n > 0; --n)
            text += hanzi[pick(generator)];
        tallyGbk(random, text + "\r\n");
    }
    printGbk("lines", lines);
    printGbk("pages", pages);
    std::printf("  (cuts of 1 to %zu characters)\n", longestCut);
    printGbk("cuts", cuts);
    printGbk("random strings of 1-8 hanzi", random);

    std::printf("UTF-8 text read under Code Page=GBK (refused / pieces, by ideographs):\n");
    Utf8Tally utf8;
    for (const auto* list : {&all.lines, &all.pages, &all.cuts})
        for (const auto& text : *list)
            tallyUtf8(utf8, text);
    for (std::size_t row = 1; row <= 10; ++row)
        std::printf("  %2zu%s ideograph%s %9zu / %9zu\n", row, row == 10 ? "+" : " ",
                    row == 1 ? " " : "s", utf8.refused[row], utf8.pieces[row]);

    const bool gbkLoads = lines.refused + pages.refused + cuts.refused + random.refused == 0;
    const bool utf8Refused = utf8.refused[10] == utf8.pieces[10];
    std::printf("%s\n", gbkLoads && utf8Refused ? "both hold" : "NOT HELD");
    return gbkLoads && utf8Refused ? 0 : 1;
}
