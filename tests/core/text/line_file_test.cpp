// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/text/code_page.h"
#include "core/text/file_io.h"
#include "core/text/line_file.h"
#include "core/text/strings.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using testing::FileSizeLimit;
using testing::fixture;
using ::testing::HasSubstr;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;
using Lines = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string_view text;
    Lines lines;
};

class SplitLines : public ::testing::TestWithParam<SplitCase> {};

// Each of CR, LF and CRLF ends a line, and a final ending adds no empty entry. In "b\r\r\n" the
// lone CR ends "b" and the CRLF ends an empty line. "\n\r" counts as two endings because only CR
// followed by LF pairs up. Text after the last ending is still a line, spaces included.
TEST_P(SplitLines, EndsLinesAtCrLfOrCrLfAndTrimsNothing) {
    EXPECT_EQ(splitLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SplitLines,
    ::testing::Values(SplitCase{"EmptyText", "", {}},
                      SplitCase{"LastLineWithoutEnding", "a", {"a"}},
                      SplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                      SplitCase{"LfOnly", "a\nb\n", {"a", "b"}},
                      SplitCase{"CrOnly", "a\rb\r", {"a", "b"}},
                      SplitCase{"MixedEndings", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                      SplitCase{"EmptyLinesAreEntries", "\r\na\n\nb\r\r\n", {"", "a", "", "b", ""}},
                      SplitCase{"LfThenCrIsTwoEndings", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"SpacesKept", "  a \t\r\n ", {"  a \t", " "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadLines, ReadsAFileWithEveryKindOfEnding) {
    EXPECT_THAT(readLines(fixture("text/mixed_endings.lst"), CodePage("UTF-8")),
                ElementsAre("crlf", "lf", "cr", "", "  spaced  ", "last without ending"));
}

// The default code page is used, and the message must match exactly: the quoted path, a full stop,
// then the system's reason.
TEST(ReadLines, MissingFileNamesTheFileAndTheReason) {
    TempFolder folder;
    const auto path = folder / "missing.lst";
    try {
        readLines(path, CodePage());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + path.string() + "\". No such file or directory");
    }
}

TEST(GbkFile, ReadsAsUnicodeAndWritesBackByteForByte) {
    const CodePage gbk("GBK");
    // GBK bytes come back as UTF-8 text.
    const Lines lines = readLines(fixture("text/gbk_lines.lst"), gbk);
    EXPECT_THAT(lines, ElementsAre("中文", "你好，世界", "", "日志/记录"));

    TempFolder folder;
    // The copy must equal the fixture byte for byte, so writeLines has to reproduce both its
    // encoding and its line endings.
    writeLines(folder / "copy.lst", lines, gbk);
    EXPECT_EQ(readBytes(folder / "copy.lst"), readBytes(fixture("text/gbk_lines.lst")));
}

struct UndecodableCase {
    const char* name;
    const char* codePage;
    const char* file;
};

class UndecodableFile : public ::testing::TestWithParam<UndecodableCase> {};

// The message must quote the path and name the code page that failed.
TEST_P(UndecodableFile, FailsWithAnErrorNamingTheFile) {
    const auto path = fixture(GetParam().file);
    try {
        readLines(path, CodePage(GetParam().codePage));
        FAIL() << "undecodable bytes were accepted";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Cannot read file \"" + path + "\""));
        EXPECT_THAT(e.what(), HasSubstr(GetParam().codePage));
    }
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, UndecodableFile,
    ::testing::Values(UndecodableCase{"BrokenUtf8", "UTF-8", "text/invalid_utf8.lst"},
                      UndecodableCase{"BrokenGbk", "GBK", "text/invalid_gbk.lst"},
                      UndecodableCase{"GbkReadAsUtf8", "UTF-8", "text/gbk_lines.lst"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file in the wrong code page must not load into nonsense that the next save would write
// back in a second encoding: it fails, naming the file and the code page it is probably in.
struct WrongCodePageCase {
    const char* name;
    const char* codePage;
    std::string bytes;
    const char* named; // the code page the message suggests
};

class WrongCodePage : public ::testing::TestWithParam<WrongCodePageCase> {};

// Besides the quoted path, the message must contain "Code Page=" followed by the code page the
// bytes probably use.
TEST_P(WrongCodePage, FailsAndNamesTheProbableCodePage) {
    TempFolder folder;
    const auto path = folder / "todo.lst";
    writeBytes(path, GetParam().bytes);
    try {
        readLines(path, CodePage(GetParam().codePage));
        FAIL() << "read without a warning";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Cannot read file \"" + path.string() + "\""));
        EXPECT_THAT(e.what(), HasSubstr(std::string("Code Page=") + GetParam().named));
    }
}

// UTF-8 text, even a byte order mark before plain ASCII, is refused under GBK or windows-1252 with
// UTF-8 suggested. The GBK fixture read as UTF-8 must suggest GBK.
INSTANTIATE_TEST_SUITE_P(
    Files, WrongCodePage,
    ::testing::Values(
        WrongCodePageCase{"Utf8ReadAsGbk", "GBK", "buy milk\r\n\xE4\xB8\xAD\xE7\xA7\x8B\r\n",
                          "UTF-8"},
        WrongCodePageCase{"Utf8ReadAsWindows1252", "windows-1252", "caf\xC3\xA9\r\n", "UTF-8"},
        WrongCodePageCase{"ByteOrderMarkReadAsGbk", "GBK", "\xEF\xBB\xBFplain\r\n", "UTF-8"},
        WrongCodePageCase{"GbkReadAsUtf8", "UTF-8", readBytes(fixture("text/gbk_lines.lst")),
                          "GBK"}),
    [](const auto& info) { return std::string(info.param.name); });

// The check is no blanket refusal: pure ASCII loads under GBK, and so does real GBK.
TEST(WrongCodePage, PlainAsciiAndRealGbkStillLoad) {
    TempFolder folder;
    const auto path = folder / "todo.lst";
    writeBytes(path, "plain\r\n");
    EXPECT_EQ(readLines(path, CodePage("GBK")), std::vector<std::string>{"plain"});
    EXPECT_NO_THROW(readLines(fixture("text/gbk_lines.lst"), CodePage("GBK")));
}

// UTF-8 goes by other names too; a UTF-8 file is read in any of them, and not refused as if
// the setting were an 8-bit code page.
TEST(WrongCodePage, Utf8UnderAnotherNameReadsUtf8) {
    TempFolder folder;
    const auto path = folder / "todo.lst";
    writeBytes(path, "caf\xC3\xA9 \xE5\x86\x9C\r\n");
    const std::vector<std::string> expected{"caf\xC3\xA9 \xE5\x86\x9C"};
    // Each alias must read the bytes unchanged, and isUtf8 must be false for GBK.
    for (const char* name : {"utf8", "UTF_8", "ibm-1208"})
        EXPECT_EQ(readLines(path, CodePage(name)), expected) << name;
    EXPECT_FALSE(CodePage("GBK").isUtf8());
}

TEST(CodePage, ReportsTheOffsetOfTheFirstBadByte) {
    try {
        // "abc" fills offsets 0 to 2, so the bad byte is reported in hex at offset 3.
        CodePage("UTF-8").decode("abc\xff");
        FAIL();
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("FF at offset 3"));
    }
}

// What ICU's own UTF-8 converter takes and refuses, the check takes and refuses: text it takes
// is read and written as it stands, text it refuses goes through the converter, which says why.
struct Utf8Case {
    const char* name;
    std::string bytes;
    bool wellFormed;
};

class Utf8Bytes : public ::testing::TestWithParam<Utf8Case> {};

// Well-formed bytes pass unchanged through both decode and encode, NUL and a leading byte order
// mark included; nothing is stripped. Ill-formed bytes make both calls throw.
TEST_P(Utf8Bytes, AreCheckedAsTheConverterChecksThem) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(isWellFormedUtf8(c.bytes), c.wellFormed);
    const CodePage utf8("utf8");
    if (c.wellFormed) {
        EXPECT_EQ(utf8.decode(c.bytes), c.bytes);
        EXPECT_EQ(utf8.encode(c.bytes), c.bytes);
    } else {
        EXPECT_THROW(utf8.decode(c.bytes), Error);
        EXPECT_THROW(utf8.encode(c.bytes), Error);
    }
}

// The refused cases cover overlong forms of two, three and four bytes, a surrogate, values past
// the last scalar, a byte that cannot lead, a lone trail byte, a cut sequence, a missing trail
// byte, and a Latin-1 byte. A noncharacter is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Bytes,
    ::testing::Values(
        Utf8Case{"Ascii", "plain text\r\n", true}, Utf8Case{"Nul", std::string("a\0b", 3), true},
        Utf8Case{"ByteOrderMarkKept",
                 "\xEF\xBB\xBF"
                 "abc",
                 true},
        Utf8Case{"TwoThreeAndFourBytes", "\xC3\xA9 \xE5\x86\x9C \xF0\x9F\x94\xA7", true},
        Utf8Case{"LastScalarValues", "\xED\x9F\xBF \xEE\x80\x80 \xF4\x8F\xBF\xBF", true},
        Utf8Case{"Noncharacter", "\xEF\xBF\xBE", true}, Utf8Case{"OverlongTwo", "\xC0\x80", false},
        Utf8Case{"OverlongThree", "\xE0\x9F\xBF", false},
        Utf8Case{"OverlongFour", "\xF0\x8F\xBF\xBF", false},
        Utf8Case{"Surrogate", "\xED\xA0\x80", false},
        Utf8Case{"BeyondLastScalar", "\xF4\x90\x80\x80", false},
        Utf8Case{"NoSuchLead", "\xF5\x80\x80\x80", false}, Utf8Case{"LoneTrail", "a\x80", false},
        Utf8Case{"CutShort", "ok \xE5\x86", false},
        Utf8Case{"TrailMissingInside", "\xE5\x41\x9C", false},
        Utf8Case{"Latin1Byte", "caf\xE9", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, UnknownNameIsRefused) {
    // An unknown name fails when the CodePage is constructed, not later on use.
    EXPECT_THROW(CodePage("NO-SUCH-CHARSET-9"), Error);
}

TEST(CodePage, CharacterWithoutMappingIsRefusedNotReplaced) {
    try {
        // An unmappable character must throw, naming its code point, rather than be replaced by a
        // substitute.
        CodePage("GBK").encode("ok \xF0\x9F\x98\x80");
        FAIL();
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("U+1F600"));
    }
}

TEST(WriteLines, EndsEveryLineWithCrLfTheLastOneToo) {
    TempFolder folder;
    // Every line, the last one and empty ones included, ends in CRLF: three lines give 2 + 2 + 5 =
    // 9 bytes.
    writeLines(folder / "out.lst", {"a", "", " b "}, CodePage());
    EXPECT_EQ(readBytes(folder / "out.lst"), "a\r\n\r\n b \r\n");
    // No lines give an empty file, with no line ending at all.
    writeLines(folder / "out.lst", {}, CodePage());
    EXPECT_EQ(readBytes(folder / "out.lst"), "");
}

TEST(WriteLines, UnmappableTextLeavesTheOldFileIntact) {
    TempFolder folder;
    writeBytes(folder / "todo.lst", "old\r\n");
    // Only the second line cannot be encoded, yet nothing is written: the whole text fails before
    // the old file is replaced.
    EXPECT_THROW(writeLines(folder / "todo.lst", {"new", "\xF0\x9F\x98\x80"}, CodePage("GBK")),
                 Error);
    EXPECT_EQ(readBytes(folder / "todo.lst"), "old\r\n");
}

TEST(WriteFileAtomic, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempFolder folder;
    writeBytes(folder / "todo.lst", "old content\r\n");
    try {
        // With the size limit at 16 bytes, the 1000-byte temporary cannot be written.
        FileSizeLimit limit(16);
        writeFileAtomic(folder / "todo.lst", std::string(1000, 'x'));
        FAIL() << "the write did not fail";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Cannot create file"));
    }
    EXPECT_EQ(readBytes(folder / "todo.lst"), "old content\r\n");
    // One directory entry, the old file, proves the temporary was removed after the failure.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(WriteFileAtomic, ReplacesTheFileBehindASymbolicLinkAndKeepsItsPermissions) {
    TempFolder folder;
    writeBytes(folder / "real.lst", "old");
    // Owner read and write plus group read, mode 0640, which the replacement must keep.
    std::filesystem::permissions(folder / "real.lst", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_write |
                                                          std::filesystem::perms::group_read);
    std::filesystem::create_symlink(folder / "real.lst", folder / "link.lst");
    // The write goes through the link: the link stays a link, and the file it points to gets the
    // new bytes.
    writeFileAtomic(folder / "link.lst", "new");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.lst"));
    EXPECT_EQ(readBytes(folder / "real.lst"), "new");
    EXPECT_EQ(std::filesystem::status(folder / "real.lst").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

TEST(AppendLines, MissingFileIsNotCreated) {
    TempFolder folder;
    try {
        appendLines(folder / "done.lst", {"x"}, CodePage());
        FAIL();
    } catch (const Error& e) {
        // The whole message is fixed: the quoted path, then "File not found".
        EXPECT_EQ(std::string(e.what()), "Cannot append to file \"" +
                                             (folder / "done.lst").string() + "\". File not found");
    }
    // A failed append must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(folder / "done.lst"));
}

TEST(AppendLines, AddsLinesAfterTheExistingOnes) {
    TempFolder folder;
    writeBytes(folder / "done.lst", "first\r\n");
    // Each appended line gets its own CRLF after the existing content.
    appendLines(folder / "done.lst", {"second", "third"}, CodePage());
    EXPECT_EQ(readBytes(folder / "done.lst"), "first\r\nsecond\r\nthird\r\n");
}

TEST(AppendLines, EndsAnUnterminatedLastLineFirst) {
    TempFolder folder;
    writeBytes(folder / "done.lst", "hand edited");
    // An unterminated last line is ended with CRLF first, so the new line does not join it.
    appendLines(folder / "done.lst", {"new"}, CodePage());
    EXPECT_EQ(readBytes(folder / "done.lst"), "hand edited\r\nnew\r\n");
}

TEST(AppendLines, WritesInTheCodePage) {
    TempFolder folder;
    writeBytes(folder / "done.lst", "");
    appendLines(folder / "done.lst", {"中文"}, CodePage("GBK"));
    // Lines are encoded in the code page before being appended: two characters become four GBK
    // bytes, then CRLF.
    EXPECT_EQ(readBytes(folder / "done.lst"), "\xD6\xD0\xCE\xC4\r\n");
}

struct TrimCase {
    const char* name;
    std::string_view text;
    std::string_view trimmed;
};

class Trim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Trim, RemovesControlsAndSpacesAtBothEndsOnly) {
    // Spaces, tabs, line endings and other ASCII controls such as 0x01 go from both ends.
    // Whitespace inside and non-ASCII bytes stay, and all-blank text trims to empty.
    EXPECT_EQ(trim(GetParam().text), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(Texts, Trim,
                         ::testing::Values(TrimCase{"Empty", "", ""},
                                           TrimCase{"AllBlank", " \t\r\n\x01", ""},
                                           TrimCase{"Inner", " a  b\t", "a  b"},
                                           TrimCase{"NonAscii", " \xE4\xB8\xAD ", "\xE4\xB8\xAD"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvaro
