// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/places_document.h"
#include "core/places/places_list.h"
#include "core/xml/xml_document.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using test::fixture;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// Each case names a fixture and what loading it must report: the declaration exactly as written
// (empty when the file has none), the form the bytes were detected in, and the place captions in
// file order.
struct RoundTripCase {
    const char* file;
    const char* declaration;
    XmlDocument::Form form;
    std::vector<std::string> captions;
};

// Prints only the fixture name, so a failing case is reported by its file instead of by the raw
// bytes googletest shows for a struct it cannot print.
std::ostream& operator<<(std::ostream& out, const RoundTripCase& c) {
    return out << c.file;
}

class PlacesFileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Loading and saving without an edit gives back the same bytes: declaration, encoding, byte
// order mark, layout and attribute order are kept.
TEST_P(PlacesFileRoundTrip, SavesTheFileItRead) {
    const RoundTripCase& c = GetParam();
    TempDir dir;
    const std::string original = readBytes(fixture(c.file));
    // The fixture is copied into a fresh folder as PLACES.xml, so the save below rewrites the copy
    // and never the shared fixture.
    writeBytes(dir / "PLACES.xml", original);

    PlacesDocument document(dir / "PLACES.xml");
    PlacesList list;
    list.load(document);
    // The captions, declaration and form are checked before the save, so the byte comparison after
    // it runs on a file that was decoded as expected.
    EXPECT_EQ(list.captions(), c.captions);
    EXPECT_EQ(document.document().declaration(), c.declaration);
    EXPECT_EQ(document.document().form(), c.form);

    document.save();
    EXPECT_EQ(readBytes(dir / "PLACES.xml"), original);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PlacesFileRoundTrip,
    ::testing::Values(RoundTripCase{"indented.xml",
                                    R"(<?xml version="1.0" encoding="UTF-8"?>)",
                                    XmlDocument::Form::Utf8,
                                    {"Office", "Canteen"}},
                      RoundTripCase{"compact.xml",
                                    R"(<?xml version="1.0" encoding="UTF-8"?>)",
                                    XmlDocument::Form::Utf8,
                                    {"Office", "Canteen"}},
                      RoundTripCase{"empty_incplaces.xml",
                                    R"(<?xml version="1.0" encoding="UTF-8"?>)",
                                    XmlDocument::Form::Utf8,
                                    {"Office", "Canteen"}},
                      RoundTripCase{
                          "no_declaration.xml", "", XmlDocument::Form::Utf8, {"Café", "Kiosk"}},
                      RoundTripCase{"gb2312.xml",
                                    R"(<?xml version="1.0" encoding="GB2312"?>)",
                                    XmlDocument::Form::CodePage,
                                    {"办公室", "食堂"}},
                      RoundTripCase{"utf16.xml",
                                    R"(<?xml version="1.0" encoding="UTF-16"?>)",
                                    XmlDocument::Form::Utf16LittleEndian,
                                    {"办公室", "食堂"}}),
    [](const auto& info) {
        // Names each instance after its file up to the first dot, so no_declaration.xml runs as
        // no_declaration; googletest accepts only letters, digits and underscores in these names.
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

TEST(PlacesFileEncoding, EditedChineseNamesAreWrittenInTheDeclaredCodePage) {
    TempDir dir;
    writeBytes(dir / "PLACES.xml", readBytes(fixture("gb2312.xml")));
    {
        PlacesDocument document(dir / "PLACES.xml");
        document.root().place(1).setComments("一楼");
        document.save();
    }
    const std::string bytes = readBytes(dir / "PLACES.xml");
    // Finding the code-page bytes, and not the UTF-8 form of the text, shows that the edit was
    // converted to the declared encoding on save.
    EXPECT_NE(bytes.find("\xD2\xBB\xC2\xA5"), std::string::npos) << "一楼 in GB2312";
    PlacesDocument again(dir / "PLACES.xml");
    // Reopening converts back, so the comments compare equal to the UTF-8 string that was set.
    EXPECT_EQ(again.root().place(1).comments(), "一楼");
}

// A character that the declared code page cannot hold must neither fail the save (which
// would stop every later file of the save) nor be lost.
TEST(PlacesFileEncoding, CharacterOutsideTheCodePageSurvivesAsReference) {
    TempDir dir;
    writeBytes(dir / "PLACES.xml", readBytes(fixture("gb2312.xml")));
    {
        PlacesDocument document(dir / "PLACES.xml");
        document.root().place(0).setComments("三楼 😀 Ω");
        document.save();
    }
    // The character the code page lacks is written as a hexadecimal character reference to its
    // code point, which reading turns back into the character.
    EXPECT_NE(readBytes(dir / "PLACES.xml").find("&#x1F600;"), std::string::npos);
    PlacesDocument again(dir / "PLACES.xml");
    EXPECT_EQ(again.root().place(0).comments(), "三楼 😀 Ω");
}

TEST(PlacesFileEncoding, Utf16FileStaysUtf16WithItsByteOrderMark) {
    TempDir dir;
    writeBytes(dir / "PLACES.xml", readBytes(fixture("utf16.xml")));
    {
        PlacesDocument document(dir / "PLACES.xml");
        // add appends a new place after the two in the fixture, which is why it is read back as
        // place 2.
        document.root().add().setName("新地方");
        document.save();
    }
    const std::string bytes = readBytes(dir / "PLACES.xml");
    ASSERT_GE(bytes.size(), 4u);
    // The file must still start with the little-endian byte order mark FF FE, then '<' as two
    // bytes, its low byte and a zero; the length 4 is given because the literal holds a NUL, where
    // the plain char pointer constructor would stop.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    PlacesDocument again(dir / "PLACES.xml");
    EXPECT_EQ(again.root().place(2).name(), "新地方");
}

} // namespace
} // namespace kelvaro
