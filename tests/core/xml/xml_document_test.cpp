#include "core/error.h"
#include "core/xml/xml_document.h"
#include "support/temp_folder.h"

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

} // namespace
} // namespace kelvaro
