#include "core/error.h"
#include "core/xml/xml_document.h"
#include "support/temp_folder.h"

#include <cctype>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using testing::fixture;
using testing::readBytes;

TEST(XmlDocumentEncoding, AttributeOrderOfTheFileIsKept) {
    XmlDocument document;
    document.parse(readBytes(fixture("places/no_declaration.xml")));
    const XmlElement cafe = document.documentElement().child("Place", 0);
    EXPECT_THAT(cafe.attributeNames(), ElementsAre("Comments", "Name"));
    EXPECT_EQ(cafe.attribute("Comments"), "Ünter den Linden");
    EXPECT_EQ(document.documentElement().child("Place", 1).attribute("Comments"),
              "<24h> & \"more\"");
}

TEST(XmlDocumentEncoding, FileWithoutDeclarationIsWrittenAsUtf8WithoutOne) {
    XmlDocument document;
    document.parse("<TovinPlaces Version=\"1.1\"><Place Name=\"Caf\xC3\xA9\"/></TovinPlaces>");
    document.documentElement().child("Place", 0).setAttribute("Comments", "\xE2\x82\xAC");
    EXPECT_EQ(document.serialize(), "<TovinPlaces Version=\"1.1\"><Place Name=\"Caf\xC3\xA9\" "
                                    "Comments=\"\xE2\x82\xAC\"/></TovinPlaces>");
}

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
    std::string bytes = GetParam().bytes;
    for (int cycle = 0; cycle < 10; ++cycle) {
        XmlDocument document;
        document.parse(bytes);
        ASSERT_EQ(document.serialize(), GetParam().bytes) << "cycle " << cycle;
        bytes = document.serialize();
    }
}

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

TEST(XmlDocumentLoad, CommentsAndInstructionsAroundTheRootAreKept) {
    XmlDocument document;
    document.parse("<?xml version=\"1.0\"?>\n<!-- about -->\n<R />\n<?after x?>\n");
    const std::string saved = document.serialize();
    EXPECT_THAT(saved, ::testing::HasSubstr("<!-- about -->"));
    EXPECT_THAT(saved, ::testing::HasSubstr("<?after x?>"));
}

// ---- encodings that read back

std::string utf16le(std::string_view ascii) {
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
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R Name=\"Caf\xE9\"/>"}),
    [](const auto& info) { return std::string(info.param.name); });

class UnreadableBackEncoding : public ::testing::TestWithParam<const char*> {};

// A code page that would not write the declaration back as ASCII is refused at the load,
// naming it, instead of being written in a form the next start cannot read.
TEST_P(UnreadableBackEncoding, IsRefusedAtTheLoad) {
    XmlDocument document;
    try {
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
                             std::string name;
                             for (const char c : std::string(info.param))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
} // namespace kelvaro
