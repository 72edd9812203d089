// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/code_page.h"

#include "core/base/error.h"

#include <array>
#include <cstdio>
#include <langinfo.h>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <utility>

namespace kelvaro {

namespace {

// Lets a std::unique_ptr close the ICU converter on every way out of a scope, including the Error
// throws below, so no path leaks one.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's own stop callback lets a character without a mapping pass, dropped from the bytes,
// when Unicode calls it default-ignorable (the soft hyphen, the zero-width and direction
// marks, the variation selectors, the tags: thousands of them). This one leaves the error
// the converter reported, so the conversion stops at every character it cannot write.
void stopAtEveryUnmappable(const void* /*context*/, UConverterFromUnicodeArgs* /*arguments*/,
                           const UChar* /*units*/, int32_t /*length*/, UChar32 /*code*/,
                           UConverterCallbackReason /*reason*/, UErrorCode* /*status*/) {}

// A converter that stops at the first byte or character it cannot convert, in both
// directions: nothing is ever replaced by a substitute or left out.
Converter openStrict(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !converter)
        throw Error("Unknown code page \"" + name + "\"");
    // With the stop callback, a byte sequence that is illegal or has no mapping ends
    // ucnv_toUnicode with an error status instead of a substitute character.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    ucnv_setFromUCallBack(converter.get(), stopAtEveryUnmappable, nullptr, nullptr, nullptr,
                          &status);
    // ICU calls return at once when the status they get already holds a failure, so this single
    // check covers both setters.
    if (U_FAILURE(status))
        throw Error("Unknown code page \"" + name + "\"");
    return converter;
}

// Two passes: the first, with no buffer, only measures, and U_BUFFER_OVERFLOW_ERROR is its
// expected answer; any other failure means a malformed sequence. For example, "é" (C3 A9) measures
// 1 unit.
std::u16string utf8ToUtf16(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        throw Error("The text is not valid UTF-8");
    // Sized exactly, so the second pass reports only the not-terminated warning, which U_FAILURE
    // does not count; std::u16string keeps its own terminator.
    std::u16string result(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(result.data(), length, &length, utf8.data(), static_cast<int32_t>(utf8.size()),
                  &status);
    if (U_FAILURE(status))
        throw Error("The text is not valid UTF-8");
    return result;
}

// Same two passes in the other direction; a lone surrogate is the failure ICU reports here.
std::string utf16ToUtf8(std::u16string_view utf16) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, utf16.data(), static_cast<int32_t>(utf16.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        throw Error("The text holds an unpaired surrogate");
    std::string result(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(result.data(), length, &length, utf16.data(), static_cast<int32_t>(utf16.size()),
                &status);
    if (U_FAILURE(status))
        throw Error("The text holds an unpaired surrogate");
    return result;
}

// Writes the bytes as spaced upper-case hex, for example {0x81, 0x7F} becomes "81 7F"; four chars
// hold a space, two digits and the terminator.
std::string hexBytes(const char* bytes, int8_t length) {
    std::string text;
    for (int8_t i = 0; i < length; ++i) {
        char buffer[4];
        std::snprintf(buffer, sizeof buffer, "%s%02X", i ? " " : "",
                      static_cast<unsigned char>(bytes[i]));
        text += buffer;
    }
    return text;
}

} // namespace

// Checks well-formed UTF-8 without converting: a lone continuation byte (80 to BF), C0, C1 and F5
// to FF as a lead all fail in the else branch below.
bool isWellFormedUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    for (std::size_t at = 0; at < size;) {
        const unsigned char lead = data[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The second byte's range narrows after E0, ED, F0 and F4: that excludes the overlong
        // forms, the surrogates and what lies beyond U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : low;
            high = lead == 0xED ? 0x9F : high;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : low;
            high = lead == 0xF4 ? 0x8F : high;
        } else {
            return false;
        }
        // The length test comes first, so no byte past the end is read: text ending in E2 82
        // leaves 2 bytes where 3 are needed. ED A0 80 (a surrogate) fails because A0 is above 9F.
        if (size - at < length || data[at + 1] < low || data[at + 1] > high)
            return false;
        for (std::size_t next = 2; next < length; ++next)
            if (data[at + next] < 0x80 || data[at + next] > 0xBF)
                return false;
        at += length;
    }
    return true;
}

// Opens a converter once, only to reject an unknown name with Error and record the two flags; it
// closes at the end of the constructor, and each decode or encode opens its own.
CodePage::CodePage(std::string name) : name_(std::move(name)) {
    const Converter converter = openStrict(name_);
    utf8_ = ucnv_getType(converter.get()) == UCNV_UTF8;
    singleByte_ = ucnv_getMaxCharSize(converter.get()) == 1;
}

// Well-formed UTF-8 under a UTF-8 code page returns unchanged; malformed UTF-8 falls through to
// ICU, which stops at the first bad byte and so yields an Error with its offset.
std::string CodePage::decode(std::string_view bytes) const {
    if (bytes.empty())
        return {};
    if (utf8_ && isWellFormedUtf8(bytes))
        return std::string(bytes);
    // A fresh converter per call carries no state from an earlier text and keeps the method const.
    Converter converter = openStrict(name_);
    std::u16string utf16;
    utf16.reserve(bytes.size());
    // A fixed chunk, refilled as often as needed: no buffer of the whole size to clear.
    std::array<UChar, 16384> buffer;
    const char* source = bytes.data();
    const char* const sourceEnd = bytes.data() + bytes.size();
    // With flush set, each call converts as much as fits; overflow only means the chunk is full,
    // with source already advanced, so the loop appends it and calls again.
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        UChar* target = buffer.data();
        ucnv_toUnicode(converter.get(), &target, buffer.data() + buffer.size(), &source, sourceEnd,
                       nullptr, true, &status);
        utf16.append(buffer.data(), target);
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(status)) {
            char invalid[32];
            // In and out: the buffer's capacity goes in, the count of bytes written comes back.
            int8_t invalidLength = sizeof invalid;
            UErrorCode ignored = U_ZERO_ERROR;
            ucnv_getInvalidChars(converter.get(), invalid, &invalidLength, &ignored);
            if (U_FAILURE(ignored))
                invalidLength = 0;
            // The source pointer has already passed the failing bytes, so their count is taken
            // off: in "AB" followed by an unmapped 0x81, source stops at 3, one byte is invalid,
            // offset 2.
            const auto offset = (source - bytes.data()) - invalidLength;
            throw Error("The bytes " + hexBytes(invalid, invalidLength) + " at offset " +
                        std::to_string(offset) + " are not valid " + name_ + " text");
        }
        break;
    }
    return utf16ToUtf8(utf16);
}

// The UTF-8 text becomes UTF-16 first, so malformed input throws there before any converter opens;
// the loop then mirrors decode's chunked refill.
std::string CodePage::encode(std::string_view utf8) const {
    if (utf8.empty())
        return {};
    if (utf8_ && isWellFormedUtf8(utf8))
        return std::string(utf8);
    const std::u16string utf16 = utf8ToUtf16(utf8);
    Converter converter = openStrict(name_);
    std::string bytes;
    bytes.reserve(utf8.size());
    std::array<char, 32768> buffer;
    const UChar* source = utf16.data();
    const UChar* const sourceEnd = utf16.data() + utf16.size();
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        char* target = buffer.data();
        ucnv_fromUnicode(converter.get(), &target, buffer.data() + buffer.size(), &source,
                         sourceEnd, nullptr, true, &status);
        bytes.append(buffer.data(), target);
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(status)) {
            UChar invalid[4];
            int8_t invalidLength = 4;
            UErrorCode ignored = U_ZERO_ERROR;
            // A character beyond U+FFFF comes back as a surrogate pair and is joined into one code
            // point, for example D83D DE00 gives U+1F600.
            ucnv_getInvalidUChars(converter.get(), invalid, &invalidLength, &ignored);
            std::string character = "a character";
            if (U_SUCCESS(ignored) && invalidLength > 0) {
                UChar32 code = invalid[0];
                if (invalidLength > 1 && U16_IS_LEAD(invalid[0]) && U16_IS_TRAIL(invalid[1]))
                    code = U16_GET_SUPPLEMENTARY(invalid[0], invalid[1]);
                char buffer[16];
                // Pads to at least four hex digits, giving U+00E9 but U+1F600.
                std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code));
                character = std::string("the character ") + buffer;
            }
            throw Error("The code page " + name_ + " has no mapping for " + character);
        }
        break;
    }
    return bytes;
}

// Throws unless the code page writes the ASCII the line files rely on as those same single bytes;
// three checks follow: the converter type, the shortest character, and a round of sample
// characters.
void CodePage::checkLineFileCodePage(const std::string& name) {
    const Converter converter = openStrict(name);
    const auto refuse = [&name] {
        throw Error("The code page \"" + name +
                    "\" cannot be used for the text files: it must write every ASCII "
                    "character, line endings included, as the same single byte (as UTF-8, GBK "
                    "or windows-1252 do)");
    };
    // These types shift state with escape or mode bytes, so a byte on its own cannot be read as a
    // line ending.
    switch (ucnv_getType(converter.get())) {
    case UCNV_ISO_2022:
    case UCNV_HZ:
    case UCNV_SCSU:
    case UCNV_BOCU1:
    case UCNV_UTF7:
    case UCNV_IMAP_MAILBOX:
    case UCNV_LMBCS_1:
    case UCNV_EBCDIC_STATEFUL:
        refuse();
        break;
    default:
        break;
    }
    // A shortest character of more than one byte (UTF-16, UTF-32) writes even ASCII as several
    // bytes.
    if (ucnv_getMinCharSize(converter.get()) != 1)
        refuse();
    // Line endings, blanks, digits and letters; national variants may give the backslash or
    // the tilde another glyph (Shift_JIS), which harms no line.
    const std::string_view expected =
        "\r\n\t 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#/:-";
    const std::u16string ascii(expected.begin(), expected.end());
    // A code page that passes writes one byte per sample character, well under 256; longer output
    // overflows, the status fails and the code page is refused.
    char bytes[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter.get(), bytes, sizeof bytes, ascii.data(),
                                           static_cast<int32_t>(ascii.size()), &status);
    if (U_FAILURE(status) || std::string_view(bytes, static_cast<std::size_t>(length)) != expected)
        refuse();
}

// Reads the codeset of the current C locale; it falls back to UTF-8 when the codeset is empty,
// plain ASCII, or a name ICU cannot open.
std::string CodePage::localeDefault() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0')
        return "UTF-8";
    const std::string name = codeset;
    // The C locale reports plain ASCII; UTF-8 reads every ASCII file the same and does not
    // refuse the rest.
    if (name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII")
        return "UTF-8";
    UErrorCode status = U_ZERO_ERROR;
    // Opened only to test that ICU knows the name and closed at once; the name is returned as the
    // locale wrote it.
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status) || converter == nullptr)
        return "UTF-8";
    ucnv_close(converter);
    return name;
}

} // namespace kelvaro
