// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// The character set of the text files ("Code Page" setting). Inside the program all
// text is UTF-8; bytes are converted at the file boundary only.
class CodePage final {
public:
    // Throws Error when the converter does not know the name.
    explicit CodePage(std::string name = "UTF-8");

    const std::string& name() const { return name_; }
    // Whether it is UTF-8, under any of the names it goes by.
    bool isUtf8() const { return utf8_; }
    // Whether every character is one byte (windows-1252, KOI8-R), unlike GBK or Big5.
    bool isSingleByte() const { return singleByte_; }

    // Bytes in this code page to UTF-8. Bytes that cannot be decoded throw Error: a
    // silent replacement would destroy them at the next save.
    std::string decode(std::string_view bytes) const;
    // UTF-8 to bytes in this code page; a character without a mapping throws Error, even one
    // that Unicode calls ignorable (a soft hyphen, a zero-width or direction mark, a variation
    // selector): dropping it would change the text without a word.
    std::string encode(std::string_view utf8) const;

    // Whether the code page can be the one of the line files ("Code Page" setting): a line
    // file is split at its CR and LF bytes and appended to, so every ASCII character,
    // CR LF included, must be the same single byte in it, and no byte may depend on a
    // state carried from earlier text (UTF-16, UTF-7, EBCDIC or ISO-2022 would be cut
    // in the middle of characters). Throws Error saying why when it cannot.
    static void checkLineFileCodePage(const std::string& name);

    // The character set of the user's locale (nl_langinfo), "UTF-8" when unknown.
    static std::string localeDefault();

private:
    std::string name_;
    // Well-formed text in it is its own conversion, and most files are such text.
    bool utf8_ = false;
    bool singleByte_ = false;
};

// Whether the bytes are well-formed UTF-8: no overlong form, no surrogate, nothing beyond
// U+10FFFF, no sequence cut short.
bool isWellFormedUtf8(std::string_view bytes);

} // namespace kelvaro
