// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/text/file_io.h"
#include "core/xml/xml_document.h"
#include "core/xml/xml_read_ahead.h"
#include "support/temp_folder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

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

// The Name of the first Place under the root, which tells placesV1 from placesV2.
std::string placeName(const XmlDocument& document) {
    return document.documentElement().child("Place", 0).attribute("Name");
}

// The message a plain load throws, or "(loaded)" when it succeeds; the parse test compares this
// with what take() throws.
std::string loadError(const std::filesystem::path& path) {
    XmlDocument document;
    try {
        document.load(path);
    } catch (const Error& e) {
        return e.what();
    }
    return "(loaded)";
}

// Gives one of three results, "(taken)", "(nothing)" or the thrown message, so that a single
// string comparison checks take().
std::string takeError(XmlReadAhead& readAhead, const std::filesystem::path& path) {
    try {
        const std::optional<XmlDocument> taken = readAhead.take(path);
        return taken ? "(taken)" : "(nothing)";
    } catch (const Error& e) {
        return e.what();
    }
}

TEST(XmlReadAhead, EachFileIsTakenOnceAsTheFileParses) {
    TempFolder folder;
    const auto places = folder / "PLACES.xml";
    const auto jobs = folder / "JOBS.xml";
    writeBytes(places, placesV1);
    writeBytes(jobs, "<TovinJobs Version=\"1.0\"><Job Caption=\"a\"/></TovinJobs>");
    XmlReadAhead readAhead({places, jobs});

    // Named as the program names it, relative to where it runs, and taken out of order.
    const std::optional<XmlDocument> readJobs = readAhead.take(folder.path() / "." / "JOBS.xml");
    ASSERT_TRUE(readJobs);
    EXPECT_EQ(readJobs->documentElement().name(), "TovinJobs");

    const std::optional<XmlDocument> taken = readAhead.take(places);
    ASSERT_TRUE(taken);
    XmlDocument direct;
    direct.parse(placesV1);
    // A taken document looks freshly loaded: loaded and unchanged, with the same text and
    // declaration as a direct parse.
    EXPECT_TRUE(taken->isLoaded());
    EXPECT_FALSE(taken->isChanged());
    EXPECT_EQ(taken->serialize(), direct.serialize());
    EXPECT_EQ(taken->declaration(), direct.declaration());
    EXPECT_EQ(placeName(*taken), "Bakery");

    // Each file is handed out once; a second take returns nothing, so the caller loads the file
    // itself.
    EXPECT_FALSE(readAhead.take(places));
    EXPECT_FALSE(readAhead.take(jobs));
}

// The file as it is when loaded wins over the one read ahead, whatever changed it.
TEST(XmlReadAhead, AFileChangedSinceIsNotTaken) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*change)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"replaced", [](const std::filesystem::path& p) { writeFileAtomic(p, placesV2); }},
        {"written in place, same size, later time",
         [](const std::filesystem::path& p) {
             const auto before = std::filesystem::last_write_time(p);
             writeBytes(p, placesV2);
             // Same size as before, with the time moved 2 seconds later, so only the time shows
             // the file changed.
             std::filesystem::last_write_time(p, before + std::chrono::seconds(2));
         }},
        {"written in place, other size",
         [](const std::filesystem::path& p) { writeBytes(p, placesV2 + "\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto places = folder / "PLACES.xml";
        writeBytes(places, placesV1);
        XmlReadAhead readAhead({places});
        // Asking for another file waits for the reading; only then does this one change.
        EXPECT_FALSE(readAhead.take(folder / "other.xml"));
        c.change(places);
        // Nothing is handed out, so the caller loads the file as it is now.
        EXPECT_FALSE(readAhead.take(places));
    }
}

TEST(XmlReadAhead, AParseErrorIsThrownAsTheLoadWouldThrowIt) {
    TempFolder folder;
    const auto broken = folder / "PLACES.xml";
    writeBytes(broken, "<TovinPlaces Version=\"1.1\">\r\n<Place Name=\"a\">\r\n");
    const std::string direct = loadError(broken);
    ASSERT_NE(direct, "(loaded)");
    XmlReadAhead readAhead({broken});
    // The read-ahead parse fails with exactly the message a direct load of the same file gives.
    EXPECT_EQ(takeError(readAhead, broken), direct);
    EXPECT_EQ(takeError(readAhead, broken), "(nothing)") << "taken once";
}

TEST(XmlReadAhead, AFileMissingThenIsLeftToItsLoad) {
    TempFolder folder;
    const auto places = folder / "PLACES.xml";
    XmlReadAhead readAhead({places, folder / "missing too"});
    EXPECT_FALSE(readAhead.take(folder / "missing too"));
    writeBytes(places, placesV2);
    // PLACES.xml was missing when the reading started, so writing it later yields nothing and its
    // load reads it.
    EXPECT_FALSE(readAhead.take(places));
}

TEST(XmlReadAhead, NothingIsReadAheadByDefaultAndAMoveKeepsWhatWasRead) {
    TempFolder folder;
    const auto places = folder / "PLACES.xml";
    writeBytes(places, placesV1);
    XmlReadAhead none;
    // A default-constructed read-ahead has read no files, so every take returns nothing.
    EXPECT_FALSE(none.take(places));

    XmlReadAhead started({places});
    XmlReadAhead owner;
    // Move assignment carries over the files already read, so the new owner can still take
    // PLACES.xml.
    owner = std::move(started);
    const std::optional<XmlDocument> taken = owner.take(places);
    ASSERT_TRUE(taken);
    EXPECT_EQ(placeName(*taken), "Bakery");
}

} // namespace
} // namespace kelvaro
