// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/xml/xml_document.h"
#include "support/temp_folder.h"

#include <cctype>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using testing::fixture;
using testing::readBytes;
using testing::TempFolder;

// The fixture's first Place lists Comments before Name, and attributeNames keeps that order.
// attribute returns each value as plain text, including one that holds <, >, & and quotes.
TEST(XmlDocumentEncoding, AttributeOrderOfTheFileIsKept) {
    XmlDocument document;
    document.parse(readBytes(fixture("places/no_declaration.xml")));
    const XmlElement cafe = document.documentElement().child("Place", 0);
    EXPECT_THAT(cafe.attributeNames(), ElementsAre("Comments", "Name"));
    EXPECT_EQ(cafe.attribute("Comments"), "Ünter den Linden");
    EXPECT_EQ(document.documentElement().child("Place", 1).attribute("Comments"),
              "<24h> & \"more\"");
}

// A document with no declaration is read as UTF-8 and saved without gaining one. The new attribute
// is written after the existing ones with one space between them, and its bytes are kept
// unchanged.
TEST(XmlDocumentEncoding, FileWithoutDeclarationIsWrittenAsUtf8WithoutOne) {
    XmlDocument document;
    document.parse("<TovinPlaces Version=\"1.1\"><Place Name=\"Caf\xC3\xA9\"/></TovinPlaces>");
    document.documentElement().child("Place", 0).setAttribute("Comments", "\xE2\x82\xAC");
    EXPECT_EQ(document.serialize(), "<TovinPlaces Version=\"1.1\"><Place Name=\"Caf\xC3\xA9\" "
                                    "Comments=\"\xE2\x82\xAC\"/></TovinPlaces>");
}

// The error text is the parser's reason, CR LF, "Line: " with the line number, CR LF, and the
// start of that line. The failed load leaves the document unloaded, and serialize then throws
// instead of writing anything.
TEST(XmlDocumentLoad, MalformedFileReportsReasonLineAndItsStart) {
    XmlDocument document;
    try {
        document.load(fixture("places/malformed.xml"));
        FAIL() << "no error";
    } catch (const Error& e) {
        const std::string text = e.what();
        const std::string reason = text.substr(0, text.find("\r\n"));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(text, reason + "\r\nLine: 16\r\n    <Open Day=\"1\" OpenHour=\"11\" OpenMinu");
    }
    EXPECT_FALSE(document.isLoaded());
    EXPECT_THROW(document.serialize(), Error);
}

// The kept start of the line is counted in characters, not bytes. Worked example: <TovinPlaces
// Name=" is 19 characters, plus 15 x makes 34, plus 6 of the 12 multi-byte characters makes 40.
// Counting bytes would cut inside a character.
TEST(XmlDocumentLoad, LineStartIsCutAfterFortyCharactersNotBytes) {
    XmlDocument document;
    const std::string line =
        "<TovinPlaces Name=\"" + std::string(15, 'x') + "食堂食堂食堂食堂食堂食堂\" <";
    try {
        document.parse("<?xml version=\"1.0\"?>\n" + line);
        FAIL() << "no error";
    } catch (const Error& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.substr(text.find("\r\n")),
                  "\r\nLine: 2\r\n<TovinPlaces Name=\"" + std::string(15, 'x') + "食堂食堂食堂");
    }
}

// Empty input is an error, not an empty document.
TEST(XmlDocumentLoad, EmptyFileIsNotLoaded) {
    XmlDocument document;
    EXPECT_THROW(document.parse(""), Error);
    EXPECT_FALSE(document.isLoaded());
}

// ---- saving what was loaded

struct UnchangedCase {
    const char* name;
    std::string bytes;
};

class UnchangedDocument : public ::testing::TestWithParam<UnchangedCase> {};

// Every start loads the file and every exit saves it: an unchanged document must come back
// byte for byte, however many times that happens.
TEST_P(UnchangedDocument, SavesAsItWasLoadedAtEveryCycle) {
    // Each cycle parses the previous cycle's output but is always compared with the case's own
    // bytes. A drift of even one byte fails at the cycle where it first appears.
    std::string bytes = GetParam().bytes;
    for (int cycle = 0; cycle < 10; ++cycle) {
        XmlDocument document;
        document.parse(bytes);
        ASSERT_EQ(document.serialize(), GetParam().bytes) << "cycle " << cycle;
        bytes = document.serialize();
    }
}

// The cases cover an indented file, a compact file, text right after the root's start tag, and
// text that only appears before an element one level deeper.
INSTANTIATE_TEST_SUITE_P(
    Files, UnchangedDocument,
    ::testing::Values(UnchangedCase{"Indented", readBytes(fixture("places/indented.xml"))},
                      UnchangedCase{"Compact", readBytes(fixture("places/compact.xml"))},
                      UnchangedCase{"TextAfterTheRootStartTag",
                                    readBytes(fixture("places/stray_text_in_root.xml"))},
                      UnchangedCase{"TextBeforeADeeperElementOnly",
                                    "<R>\n\t<P>x\n\t\t<Q />\n\t</P>\n</R>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OutsideCase {
    const char* name;
    std::string text;
    // The 1-based line number the error must name.
    int line;
};

class TextOutsideTheRoot : public ::testing::TestWithParam<OutsideCase> {};

// Text outside the root element is not well-formed; taking the document would drop it at the
// next save, so it is refused, naming the line, and the file is never written.
TEST_P(TextOutsideTheRoot, IsRefusedWithItsLine) {
    XmlDocument document;
    try {
        document.parse(GetParam().text);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("\r\nLine: " + std::to_string(GetParam().line)));
    }
    EXPECT_FALSE(document.isLoaded());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextOutsideTheRoot,
    ::testing::Values(
        OutsideCase{"LineBeforeTheRoot", "<?xml version=\"1.0\"?>\r\nhello\r\n<R>\r\n</R>\r\n", 2},
        OutsideCase{"LineAfterTheRoot", "<R>\r\n  <P />\r\n</R>\r\ntrailing\r\n", 4},
        OutsideCase{"CdataAfterTheRoot", "<R/><![CDATA[x]]>", 1},
        OutsideCase{"NoRootAtAll", "<?xml version=\"1.0\"?>\r\n<!-- nothing -->\r\n", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike text, comments and processing instructions outside the root are accepted and written back
// by serialize.
TEST(XmlDocumentLoad, CommentsAndInstructionsAroundTheRootAreKept) {
    XmlDocument document;
    document.parse("<?xml version=\"1.0\"?>\n<!-- about -->\n<R />\n<?after x?>\n");
    const std::string saved = document.serialize();
    EXPECT_THAT(saved, ::testing::HasSubstr("<!-- about -->"));
    EXPECT_THAT(saved, ::testing::HasSubstr("<?after x?>"));
}

// ---- encodings that read back

std::string utf16le(std::string_view ascii) {
    // The FF FE mark comes first, then each input byte followed by a zero byte, so each byte
    // becomes one little-endian code unit; byte E9 becomes 00E9.
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

struct EncodingCase {
    const char* name;
    std::string bytes;
};

class DeclaredEncoding : public ::testing::TestWithParam<EncodingCase> {};

// The save writes what the load decoded, whatever the declaration names; the saved file then
// loads again to the same document.
TEST_P(DeclaredEncoding, SavedFileLoadsAgain) {
    // Whatever the declaration names, the saved form must parse again, keep the added attribute,
    // and read Name as Caf followed by the UTF-8 bytes C3 A9. Serializing that second document
    // must give the same bytes, so the form is stable from the first save on.
    XmlDocument document;
    document.parse(GetParam().bytes);
    document.documentElement().setAttribute("Saved", "1");
    const std::string saved = document.serialize();
    XmlDocument again;
    ASSERT_NO_THROW(again.parse(saved));
    EXPECT_EQ(again.documentElement().attribute("Saved"), "1");
    EXPECT_EQ(again.documentElement().attribute("Name"), "Caf\xC3\xA9");
    EXPECT_EQ(again.serialize(), saved);
}

// The UTF-16 cases declare names that do not match their bytes. The last case drops the mark with
// substr(2), so the encoding can only be taken from the first bytes themselves.
INSTANTIATE_TEST_SUITE_P(
    Files, DeclaredEncoding,
    ::testing::Values(
        EncodingCase{"Utf16DeclaringUtf32",
                     utf16le("<?xml version=\"1.0\" encoding=\"UTF-32\"?><R Name=\"Caf\xE9\"/>")},
        EncodingCase{
            "Utf16DeclaringAnUnknownName",
            utf16le("<?xml version=\"1.0\" encoding=\"x-unknown\"?><R Name=\"Caf\xE9\"/>")},
        EncodingCase{"Utf16DeclaringEbcdic",
                     utf16le("<?xml version=\"1.0\" encoding=\"ibm-037\"?><R Name=\"Caf\xE9\"/>")},
        EncodingCase{"Utf16DeclaringUtf16",
                     utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><R Name=\"Caf\xE9\"/>")},
        EncodingCase{"Latin1",
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R Name=\"Caf\xE9\"/>"},
        // Taken for UTF-16 by its first bytes, which are no declaration the parser keeps.
        EncodingCase{"Utf16WithoutAMarkStartingLikeADeclaration",
                     utf16le("<?xml(v?>\r\n<R Name=\"Caf\xE9\"/>").substr(2)}),
    [](const auto& info) { return std::string(info.param.name); });

class UnreadableBackEncoding : public ::testing::TestWithParam<const char*> {};

// A code page that would not write the declaration back as ASCII is refused at the load,
// naming it, instead of being written in a form the next start cannot read.
TEST_P(UnreadableBackEncoding, IsRefusedAtTheLoad) {
    XmlDocument document;
    try {
        // Each name is either one whose declaration would not be written back as ASCII or one that
        // is not known. The error quotes the name.
        document.parse(std::string("<?xml version=\"1.0\" encoding=\"") + GetParam() +
                       "\"?><R Name=\"Cafe\"/>");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(std::string("\"") + GetParam() + "\""));
    }
    EXPECT_FALSE(document.isLoaded());
}

INSTANTIATE_TEST_SUITE_P(Names, UnreadableBackEncoding,
                         ::testing::Values("UTF-7", "SCSU", "HZ", "ISO-2022-JP", "x-unknown"),
                         [](const auto& info) {
                             // gtest names allow only letters, digits and underscores, so every
                             // other character becomes an underscore; ISO-2022-JP becomes
                             // ISO_2022_JP.
                             std::string name;
                             for (const char c : std::string(info.param))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// ---- an edited document written the way its file is written

struct EmptyTagCase {
    const char* name;
    std::string file;
    std::string saved; // after the attribute a="1" is set on the first P
};

class EmptyElementStyle : public ::testing::TestWithParam<EmptyTagCase> {};

// The edited tag is rewritten in the style the file already uses for empty elements, with or
// without a space before />, and end tags are kept where the file has them.
// AsTheFirstEmptyElementDeepDown shows the style comes from the file's first empty element (T, no
// space), not from P itself.
TEST_P(EmptyElementStyle, IsTheFilesOwnAfterAnEdit) {
    XmlDocument document;
    document.parse(GetParam().file);
    document.documentElement().child("P", 0).setAttribute("a", "1");
    EXPECT_EQ(document.serialize(), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(
    Files, EmptyElementStyle,
    ::testing::Values(
        EmptyTagCase{"IndentedWithoutASpace", "<R>\r\n  <P/>\r\n  <Q n=\"x\"/>\r\n</R>\r\n",
                     "<R>\r\n  <P a=\"1\"/>\r\n  <Q n=\"x\"/>\r\n</R>\r\n"},
        EmptyTagCase{"IndentedWithASpace", "<R>\n\t<P />\n\t<Q n=\"x\" />\n</R>\n",
                     "<R>\n\t<P a=\"1\" />\n\t<Q n=\"x\" />\n</R>\n"},
        EmptyTagCase{"OneLineWithASpace", "<R><P /><Q n=\"x\" /></R>",
                     "<R><P a=\"1\" /><Q n=\"x\" /></R>"},
        EmptyTagCase{"OneLineWithoutASpace", "<R><P/><Q n=\"x\"/></R>",
                     "<R><P a=\"1\"/><Q n=\"x\"/></R>"},
        EmptyTagCase{"EndTags", "<R>\n  <P></P>\n  <Q n=\"x\"></Q>\n</R>\n",
                     "<R>\n  <P a=\"1\"></P>\n  <Q n=\"x\"></Q>\n</R>\n"},
        EmptyTagCase{"AsTheFirstEmptyElementDeepDown",
                     "<R>\n  <S>\n    <T/>\n  </S>\n  <P />\n</R>\n",
                     "<R>\n  <S>\n    <T/>\n  </S>\n  <P a=\"1\"/>\n</R>\n"},
        // Only tags are written anew: what a comment, a value or CDATA holds stays as it is.
        EmptyTagCase{
            "SlashesInCommentsValuesAndCdata",
            "<R>\n  <!-- <x /> -->\n  <P v=\"a /> b\"/>\n  <Q><![CDATA[ <y /> ]]></Q>\n</R>\n",
            "<R>\n  <!-- <x /> -->\n  <P v=\"a /> b\" a=\"1\"/>\n  <Q><![CDATA[ <y /> "
            "]]></Q>\n</R>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- whether the document changed

struct EditCase {
    const char* name;
    std::function<void(XmlElement root)> edit;
    bool changes;
};

// A root with attribute a="1", two P children, and a Q inside the second P, so edits can reach two
// levels down.
const std::string editedFile =
    "<R a=\"1\">\n  <P n=\"x\"/>\n  <P n=\"y\">\n    <Q/>\n  </P>\n</R>\n";

class DocumentEdit : public ::testing::TestWithParam<EditCase> {};

// The save of an unchanged document writes nothing, so every edit the program makes must
// say so, the binding's own additions on reading included.
TEST_P(DocumentEdit, MarksTheDocumentChangedUntilItIsSaved) {
    TempFolder folder;
    XmlDocument document;
    document.parse(editedFile);
    EXPECT_FALSE(document.isChanged());
    // Reading a missing attribute counts as a change but reading a present one does not, and the
    // serialize check confirms the output then differs. Setting a value equal to the current one
    // is not a change.
    GetParam().edit(document.documentElement());
    EXPECT_EQ(document.isChanged(), GetParam().changes);
    EXPECT_EQ(document.serialize() != editedFile, GetParam().changes)
        << "what the document says of itself is what it writes";

    // A write that fails keeps the edit to be written.
    EXPECT_THROW(document.save(folder / "missing" / "R.xml"), Error);
    // The save into a folder that does not exist throws and leaves the flag as it was. Only a save
    // that succeeds clears it.
    EXPECT_EQ(document.isChanged(), GetParam().changes);
    document.save(folder / "R.xml");
    EXPECT_FALSE(document.isChanged());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, DocumentEdit,
    ::testing::Values(
        EditCase{"NewAttribute", [](XmlElement r) { r.setAttribute("b", "2"); }, true},
        EditCase{"OtherValue", [](XmlElement r) { r.setAttribute("a", "2"); }, true},
        EditCase{"SameValue", [](XmlElement r) { r.setAttribute("a", "1"); }, false},
        EditCase{"ReadingAMissingAttribute", [](XmlElement r) { (void)r.attribute("b"); }, true},
        EditCase{"ReadingAnAttribute", [](XmlElement r) { (void)r.attribute("a"); }, false},
        EditCase{"Append", [](XmlElement r) { r.appendChild("P"); }, true},
        EditCase{"Insert", [](XmlElement r) { r.insertChild("P", 0); }, true},
        EditCase{"Remove", [](XmlElement r) { r.removeChild(r.child("P", 0)); }, true},
        EditCase{"DetachDeepDown", [](XmlElement r) { r.child("P", 1).child("Q", 0).detach(); },
                 true},
        EditCase{"MoveBefore",
                 [](XmlElement r) { r.insertBefore(r.child("P", 1), r.child("P", 0)); }, true},
        EditCase{"MoveIntoAnother",
                 [](XmlElement r) { r.child("P", 0).prependChild(r.child("P", 1).child("Q", 0)); },
                 true},
        EditCase{"DetachAndPutBackElsewhere",
                 [](XmlElement r) {
                     // Detaching Q and inserting it again still counts as a change, even though
                     // the same element goes back into the tree.
                     const XmlElement q = r.child("P", 1).child("Q", 0);
                     q.detach();
                     r.insertBefore(q, XmlElement());
                 },
                 true},
        EditCase{"ReadingOnly",
                 [](XmlElement r) {
                     (void)r.children("P");
                     (void)r.child("P", 1).indexInParent();
                 },
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// markChanged sets the flag without any edit, and a new parse clears it even on a document that
// was marked.
TEST(DocumentEdit, ANewDocumentIsChangedOnlyWhenSaidSo) {
    XmlDocument document;
    document.parse("<R/>");
    EXPECT_FALSE(document.isChanged());
    document.markChanged();
    EXPECT_TRUE(document.isChanged());
    document.parse("<R/>");
    EXPECT_FALSE(document.isChanged()) << "a new parse is the file as it is";
}

} // namespace
} // namespace kelvaro
