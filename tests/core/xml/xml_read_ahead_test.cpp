// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/text/file_io.h"
#include "core/xml/xml_document.h"
#include "core/xml/xml_read_ahead.h"
#include "support/temp_folder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace kelvaro {
namespace {

using testing::TempFolder;
using testing::writeBytes;

const std::string placesV1 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinPlaces Version=\"1.1\">\r\n"
    "  <Place Name=\"Bakery\" Comments=\"corner\"/>\r\n</TovinPlaces>\r\n";
// The same length as placesV1, so that only the file's times tell them apart.
const std::string placesV2 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinPlaces Version=\"1.1\">\r\n"
    "  <Place Name=\"Market\" Comments=\"square\"/>\r\n</TovinPlaces>\r\n";

std::string placeName(const XmlDocument& document) {
    return document.documentElement().child("Place", 0).attribute("Name");
}

std::string loadError(const std::filesystem::path& path) {
    XmlDocument document;
    try {
        document.load(path);
    } catch (const Error& e) {
        EXPECT_FALSE(document.isLoaded());
        return e.what();
    }
    return "(loaded)";
}

class XmlReadAhead : public ::testing::Test {
protected:
    void TearDown() override { xmlReadAhead::clear(); }
    TempFolder folder_;
};

TEST_F(XmlReadAhead, TheLoadTakesTheDocumentOnceAndReadsTheFileAfterwards) {
    const auto places = folder_ / "PLACES.xml";
    const auto jobs = folder_ / "JOBS.xml";
    writeBytes(places, placesV1);
    writeBytes(jobs, "<TovinJobs Version=\"1.0\"><Job Caption=\"a\"/></TovinJobs>");
    xmlReadAhead::start({places, jobs});

    // Named as the program names it, relative to where it runs, and taken out of order.
    XmlDocument readJobs;
    readJobs.load(folder_.path() / "." / "JOBS.xml");
    EXPECT_EQ(readJobs.documentElement().name(), "TovinJobs");

    XmlDocument taken;
    ASSERT_TRUE(xmlReadAhead::take(places, taken));
    XmlDocument direct;
    direct.parse(placesV1);
    EXPECT_EQ(taken.serialize(), direct.serialize());
    EXPECT_EQ(taken.declaration(), direct.declaration());
    EXPECT_EQ(placeName(taken), "Bakery");

    XmlDocument again;
    EXPECT_FALSE(xmlReadAhead::take(places, again));
    EXPECT_FALSE(again.isLoaded());
}

// The file as it is when loaded wins over the one read ahead, whatever changed it.
TEST_F(XmlReadAhead, AFileChangedSinceIsReadAgain) {
    struct Case {
        const char* name;
        void (*change)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"replaced", [](const std::filesystem::path& p) { writeFileAtomic(p, placesV2); }},
        {"written in place, same size, later time",
         [](const std::filesystem::path& p) {
             const auto before = std::filesystem::last_write_time(p);
             writeBytes(p, placesV2);
             std::filesystem::last_write_time(p, before + std::chrono::seconds(2));
         }},
        {"written in place, other size",
         [](const std::filesystem::path& p) { writeBytes(p, placesV2 + "\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto places = folder_ / "PLACES.xml";
        writeBytes(places, placesV1);
        xmlReadAhead::start({places});
        // Asking for another file waits for the reading; only then does this one change.
        XmlDocument other;
        EXPECT_FALSE(xmlReadAhead::take(folder_ / "other.xml", other));
        c.change(places);
        XmlDocument document;
        document.load(places);
        EXPECT_EQ(placeName(document), "Market");
    }
}

TEST_F(XmlReadAhead, AParseErrorIsTheLoadsOwn) {
    const auto broken = folder_ / "PLACES.xml";
    writeBytes(broken, "<TovinPlaces Version=\"1.1\">\r\n<Place Name=\"a\">\r\n");
    const std::string direct = loadError(broken);
    ASSERT_NE(direct, "(loaded)");
    xmlReadAhead::start({broken});
    EXPECT_EQ(loadError(broken), direct);
    // Taken once: the next load reads the file, and says the same.
    EXPECT_EQ(loadError(broken), direct);
}

TEST_F(XmlReadAhead, AFileMissingThenIsReadWhenItComes) {
    const auto places = folder_ / "PLACES.xml";
    xmlReadAhead::start({places, folder_ / "missing too"});
    XmlDocument probe;
    EXPECT_FALSE(xmlReadAhead::take(places, probe));
    EXPECT_NE(loadError(places).find("Cannot open file"), std::string::npos);
    xmlReadAhead::start({places});
    writeBytes(places, placesV2);
    XmlDocument document;
    document.load(places);
    EXPECT_EQ(placeName(document), "Market");
}

} // namespace
} // namespace kelvaro
