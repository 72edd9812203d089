// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/jobs/jobs_document.h"
#include "core/jobs/load_job_tree.h"
#include "core/places/places_document.h"
#include "core/places/places_list.h"
#include "core/text/file_io.h"
#include "core/xml/xml_document.h"
#include "core/xml/xml_read_ahead.h"
#include "support/temp_folder.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace kelvaro {
namespace {

using testing::fixture;
using ::testing::HasSubstr;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

ino_t inodeOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return 0;
    return status.st_ino;
}

// ---- an unchanged document is not written

// Every start loads the files the way the program does and every exit saves them: a file
// that nothing changed stays the very file it was (an atomic write would replace it).
struct LoadCase {
    const char* name;
    const char* fixture;
    const char* file;
    std::function<void(const std::filesystem::path&, const std::filesystem::path&)> loadAndSave;
};

class UnchangedDataFile : public ::testing::TestWithParam<LoadCase> {};

TEST_P(UnchangedDataFile, IsLeftAloneBySave) {
    TempFolder folder;
    const std::filesystem::path file = folder / GetParam().file;
    const std::string original = readBytes(fixture(GetParam().fixture));
    ASSERT_FALSE(original.empty());
    writeBytes(file, original);
    writeBytes(folder / "done.lst", "");
    const ino_t before = inodeOf(file);

    for (int start = 0; start < 3; ++start)
        GetParam().loadAndSave(file, folder / "done.lst");

    EXPECT_EQ(readBytes(file), original);
    EXPECT_EQ(inodeOf(file), before) << "the file was written again";
    EXPECT_FALSE(std::filesystem::exists(folder / (std::string(GetParam().file) + ".unsaved")));
}

void loadPlacesAndSave(const std::filesystem::path& file, const std::filesystem::path&) {
    PlacesDocument document(file);
    PlacesList list;
    list.load(document);
    ASSERT_EQ(list.size(), 2u);
    document.save();
}

void loadJobsAndSave(const std::filesystem::path& file, const std::filesystem::path& dayLog) {
    JobsDocument document(file);
    JobTree tree;
    JobTreeEditor editor;
    loadJobTree(document, tree, editor, {"Home", "Office"},
                JobCommitTarget{dayLog, LocalDateTime{2026, 12, 14, 9, 0, 0}, CodePage("UTF-8")});
    ASSERT_TRUE(document.save());
}

INSTANTIATE_TEST_SUITE_P(OlderInstallation, UnchangedDataFile,
                         ::testing::Values(LoadCase{"Places", "places/older_installation.xml",
                                                    "PLACES.xml", loadPlacesAndSave},
                                           LoadCase{"Jobs", "jobs/older_installation.xml",
                                                    "JOBS.xml", loadJobsAndSave}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChangedDataFile, KeepsTheFilesWayOfWritingAnEmptyElement) {
    TempFolder folder;
    const std::filesystem::path file = folder / "PLACES.xml";
    writeBytes(file, readBytes(fixture("places/older_installation.xml")));
    {
        PlacesDocument document(file);
        document.root().place(1).setComments("second floor");
        document.save();
    }
    const std::string saved = readBytes(file);
    EXPECT_THAT(saved, HasSubstr("<Place Name=\"食堂\" Comments=\"second floor\">\r\n"));
    EXPECT_THAT(saved, HasSubstr("<IncPlace Name=\"食堂\"/>\r\n"));
    EXPECT_THAT(saved, HasSubstr("<IncPlaces/>\r\n"));
    EXPECT_EQ(saved.find(" />"), std::string::npos);
}

// A file the program has never written yet is written by the first save, edited or not.
TEST(ChangedDataFile, MissingFileIsCreatedByTheFirstSave) {
    TempFolder folder;
    JobsDocument document(folder / "JOBS.xml");
    document.load();
    EXPECT_TRUE(document.save());
    EXPECT_THAT(readBytes(folder / "JOBS.xml"), HasSubstr("<TovinJobs/>"));
}

// A file removed while the program runs (by hand, or with its folder) holds nothing: the
// document in memory is all there is of it, so the save writes it, changed or not.
TEST(ChangedDataFile, FileRemovedMeanwhileIsWrittenAgain) {
    TempFolder folder;
    const std::filesystem::path file = folder / "PLACES.xml";
    const std::string original = readBytes(fixture("places/older_installation.xml"));
    writeBytes(file, original);
    PlacesDocument document(file);
    document.load();
    std::filesystem::remove(file);
    document.save();
    EXPECT_EQ(readBytes(file), original);
}

// ---- bytes that the declared encoding does not hold

struct BadBytesCase {
    const char* name;
    std::string bytes;
    const char* reason;
};

const std::string placesEnd = "\"/></TovinPlaces>";

class BadBytesInDataFile : public ::testing::TestWithParam<BadBytesCase> {};

// The parser passes any byte on, so such a file would load, and its text would be refused
// later by whatever writes it on (the day log, a save in another encoding). It is a file that
// does not load: reported once with its name and why, never written, additions kept beside it.
TEST_P(BadBytesInDataFile, IsAFailedLoad) {
    TempFolder folder;
    const std::filesystem::path file = folder / "PLACES.xml";
    writeBytes(file, GetParam().bytes);
    PlacesDocument document(file);
    try {
        document.load();
        FAIL() << "loaded";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("\"" + file.string() + "\""));
        EXPECT_THAT(e.what(), HasSubstr(GetParam().reason));
        EXPECT_THAT(e.what(), HasSubstr("PLACES.xml.unsaved"));
    }
    EXPECT_FALSE(document.isLoaded());
    EXPECT_NO_THROW(document.root()) << "reported once";

    document.save();
    EXPECT_FALSE(std::filesystem::exists(LoadGuard::sideFileOf(file))) << "nothing was added";
    document.root().add().setName("Added meanwhile");
    document.save();
    EXPECT_EQ(readBytes(file), GetParam().bytes);
    PlacesDocument side(LoadGuard::sideFileOf(file));
    EXPECT_EQ(side.root().place(0).name(), "Added meanwhile");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadBytesInDataFile,
    ::testing::Values(
        BadBytesCase{"Latin1ByteDeclaredUtf8",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TovinPlaces Version=\"1.1\">\n"
                     "<Place Name=\"Caf\xE9" +
                         placesEnd,
                     "line 3 holds the bytes E9"},
        BadBytesCase{"CutSequenceWithoutDeclaration",
                     "<TovinPlaces Version=\"1.1\"><Place Name=\"\xE5\xAE" + placesEnd,
                     "line 1 holds the bytes E5 AE"},
        BadBytesCase{
            "EncodedSurrogateDeclaredUtf8",
            "<?xml version=\"1.0\"?><TovinPlaces Version=\"1.1\"><Place Name=\"\xED\xA0\x80" +
                placesEnd,
            "line 1 holds the bytes ED"},
        BadBytesCase{"UnpairedSurrogateInUtf16",
                     std::string("\xFF\xFE<\0R\0 \0N\0=\0\"\0\x00\xD8\"\0/\0>\0", 22),
                     "unpaired surrogate"},
        BadBytesCase{"Utf16CutInACharacter", std::string("\xFF\xFE<\0R\0/\0>\0\n", 11),
                     "middle of a character"},
        BadBytesCase{"ByteOutsideGb2312",
                     "<?xml version=\"1.0\" encoding=\"GB2312\"?><TovinPlaces Version=\"1.1\">"
                     "<Place Name=\"\x81\x7F" +
                         placesEnd,
                     "are not valid GBK text"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BadBytesInDataFile, JobsFileIsAFailedLoadToo) {
    TempFolder folder;
    const std::filesystem::path file = folder / "JOBS.xml";
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinJobs>\r\n"
                              "  <Job name=\"\x80\x81\" done=\"True\"/>\r\n</TovinJobs>\r\n";
    writeBytes(file, bytes);
    JobsDocument document(file);
    EXPECT_THROW(document.load(), Error);
    document.root().add().setName("new");
    document.save();
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_TRUE(std::filesystem::exists(LoadGuard::sideFileOf(file)));
}

// ---- the places and the jobs documents: one shape, one rule

template <class Document> struct DataFileOf;
template <> struct DataFileOf<PlacesDocument> {
    static constexpr const char* name = "PLACES.xml";
    static constexpr const char* loads =
        "<TovinPlaces Version=\"1.1\"><Place Name=\"Kept\"/></TovinPlaces>";
};
template <> struct DataFileOf<JobsDocument> {
    static constexpr const char* name = "JOBS.xml";
    static constexpr const char* loads = "<TovinJobs><Job name=\"Kept\"/></TovinJobs>";
};

template <class Document> class DataDocument : public ::testing::Test {
protected:
    using File = DataFileOf<Document>;
    TempFolder folder_;
    const std::filesystem::path file_ = folder_ / File::name;
    const std::filesystem::path side_ = LoadGuard::sideFileOf(file_);
};

using Documents = ::testing::Types<PlacesDocument, JobsDocument>;
TYPED_TEST_SUITE(DataDocument, Documents);

// Whether a save has somewhere to write decides canSave() and what save() returns alike; a
// file that does not load is never written.
TYPED_TEST(DataDocument, SavesWhereverTheLoadLeftAPlaceToWrite) {
    enum class Target { Nowhere, File, Side };
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::optional<std::string> side;
        bool load;
        bool loaded;
        Target target;
    };
    const std::string loads = TestFixture::File::loads;
    const std::string broken = "<Root";
    const Case cases[] = {
        {"never loaded", loads, std::nullopt, false, false, Target::Nowhere},
        {"loaded", loads, std::nullopt, true, true, Target::File},
        {"missing", std::nullopt, std::nullopt, true, false, Target::File},
        {"failed, no side file yet", broken, std::nullopt, true, false, Target::Side},
        {"failed, side file loads", broken, loads, true, false, Target::Side},
        {"failed, side file fails too", broken, broken, true, false, Target::Nowhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(this->file_);
        std::filesystem::remove(this->side_);
        if (c.file)
            writeBytes(this->file_, *c.file);
        if (c.side)
            writeBytes(this->side_, *c.side);
        TypeParam document(this->file_);
        if (c.load) {
            try {
                document.load();
            } catch (const Error&) {
                // the rule's report; what follows is the rule's keeping
            }
            document.root().add().setName("Added");
        }
        EXPECT_EQ(document.isLoaded(), c.loaded);
        EXPECT_EQ(document.canSave(), c.target != Target::Nowhere);
        EXPECT_EQ(document.save(), c.target != Target::Nowhere);

        if (c.target == Target::File) {
            EXPECT_THAT(readBytes(this->file_), HasSubstr("\"Added\""));
        } else if (c.file) {
            EXPECT_EQ(readBytes(this->file_), *c.file);
        }
        if (c.target == Target::Side) {
            EXPECT_THAT(readBytes(this->side_), HasSubstr("\"Added\""));
        } else if (c.side) {
            EXPECT_EQ(readBytes(this->side_), *c.side);
        } else {
            EXPECT_FALSE(std::filesystem::exists(this->side_));
        }
    }
}

// The start reads the files ahead: the first load takes the document from there, and the
// file as it is at the load wins over what was read before it changed.
TYPED_TEST(DataDocument, TheFirstLoadTakesTheFileReadAhead) {
    writeBytes(this->file_, TestFixture::File::loads);
    XmlReadAhead readAhead({this->file_});
    TypeParam document(this->file_, &readAhead);
    document.load();
    EXPECT_TRUE(document.isLoaded());
    EXPECT_THAT(document.document().serialize(), HasSubstr("\"Kept\""));
    EXPECT_FALSE(readAhead.take(this->file_)) << "the load took it";
    EXPECT_TRUE(document.save());
    EXPECT_EQ(readBytes(this->file_), TestFixture::File::loads) << "unchanged, so not written";

    XmlReadAhead stale({this->file_});
    EXPECT_FALSE(stale.take(this->folder_ / "other.xml")); // waits for the reading
    writeFileAtomic(this->file_, "<!-- newer -->" + std::string(TestFixture::File::loads));
    TypeParam later(this->file_, &stale);
    later.load();
    EXPECT_EQ(later.document().serialize().rfind("<!-- newer -->", 0), 0u);
}

// A file read ahead that does not parse fails its load as a file read then would: reported
// with its name and where additions go, and never written.
TYPED_TEST(DataDocument, AFileReadAheadThatDoesNotParseFollowsTheSameRule) {
    const std::string broken = "<Root";
    writeBytes(this->file_, broken);
    std::string direct;
    try {
        TypeParam document(this->file_);
        document.load();
    } catch (const Error& e) {
        direct = e.what();
    }
    ASSERT_THAT(direct, HasSubstr(".unsaved"));

    XmlReadAhead readAhead({this->file_});
    TypeParam document(this->file_, &readAhead);
    try {
        document.load();
        FAIL() << "loaded";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), direct);
    }
    EXPECT_TRUE(document.fileGuard().failed());
    document.root().add().setName("Added");
    EXPECT_TRUE(document.save());
    EXPECT_EQ(readBytes(this->file_), broken);
    EXPECT_THAT(readBytes(this->side_), HasSubstr("\"Added\""));
}

} // namespace
} // namespace kelvaro
