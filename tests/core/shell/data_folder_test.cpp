// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/shell/data_folder.h"
#include "core/shell/data_folder_lock.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

using Outcome = DataFolderLock::Outcome;

// How the folder went away while the program ran.
struct Loss {
    const char* name;
    void (*happen)(const fs::path& root);
    // Which folder is said to be lost: the root (true) or its "dat".
    bool rootLost;
};

const Loss losses[] = {
    {"TheWholeFolderDeleted", [](const fs::path& root) { fs::remove_all(root); }, true},
    {"TheWholeFolderMovedAway",
     [](const fs::path& root) { fs::rename(root, root.string() + "-moved"); }, true},
    {"DatDeleted", [](const fs::path& root) { fs::remove_all(root / "dat"); }, false},
    // What a diary page stored meanwhile does: the folders it needs, and nothing else.
    {"DatDeletedAndPartlyMadeAgainByAnotherWrite",
     [](const fs::path& root) {
         fs::remove_all(root / "dat");
         fs::create_directories(root / "dat" / "diary" / "2026" / "12");
     },
     false},
};

class LostFolder : public ::testing::TestWithParam<Loss> {
protected:
    void SetUp() override {
        fs::create_directories(root() / "dat");
        writeBytes(root() / "dat" / "done.lst", "#2026-12-13/09:00:00/record\r\n");
        writeBytes(root() / "dat" / "todo.lst", "errand\r\n");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root().string() + "-moved", ignored);
    }
    fs::path root() const { return folder_ / "home"; }
    TempFolder folder_;
};

TEST_P(LostFolder, IsNoticedAndMadeAgainWithEmptyDayLogsAndItsLock) {
    DataFolder data(root());
    EXPECT_TRUE(data.intact());
    GetParam().happen(root());
    EXPECT_FALSE(data.intact());

    const auto lost = data.restore();
    ASSERT_TRUE(lost.has_value());
    EXPECT_EQ(*lost, GetParam().rootLost ? root() : root() / "dat");
    EXPECT_TRUE(data.intact());
    EXPECT_TRUE(fs::is_directory(root() / "dat"));
    // Only appended to, so they must exist; what they held went with the folder.
    EXPECT_EQ(readBytes(root() / "dat" / "done.lst"), "");
    EXPECT_EQ(readBytes(root() / "dat" / "alldone.lst"), "");
    // No content is guessed for the rest.
    EXPECT_FALSE(fs::exists(root() / "dat" / "todo.lst"));
    DataFolderLock another(root() / "dat" / "kelvaro.lock");
    EXPECT_EQ(another.tryLock(), Outcome::TakenElsewhere);
    // Said once: the next save finds the folder as it left it.
    EXPECT_EQ(data.restore(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, LostFolder, ::testing::ValuesIn(losses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataFolderTest, AnIntactFolderIsLeftAlone) {
    TempFolder folder;
    fs::create_directories(folder / "dat");
    DataFolder data(folder.path());
    EXPECT_EQ(data.restore(), std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "dat" / "done.lst"));
    EXPECT_FALSE(fs::exists(folder / "dat" / "kelvaro.lock"));
}

TEST(DataFolderTest, ADatMissingFromTheStartIsNotMissed) {
    TempFolder folder;
    DataFolder data(folder.path());
    EXPECT_TRUE(data.intact());
    EXPECT_EQ(data.restore(), std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "dat"));
}

TEST(DataFolderTest, AFolderThatCannotBeMadeAgainIsNamed) {
    TempFolder folder;
    const fs::path root = folder / "home";
    fs::create_directories(root / "dat");
    DataFolder data(root);
    fs::remove_all(root);
    // A file where the folder was: no folder can be made there, not even by root.
    writeBytes(root, "not a folder");
    try {
        data.restore();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("\"" + (root / "dat").string() + "\""));
    }
    EXPECT_FALSE(data.intact());
}

TEST(DataFolderTest, AFolderMadeAgainByAnotherInstanceIsNotWrittenInto) {
    TempFolder folder;
    const fs::path root = folder / "home";
    fs::create_directories(root / "dat");
    DataFolder data(root);
    fs::remove_all(root);
    fs::create_directories(root / "dat");
    DataFolderLock other(root / "dat" / "kelvaro.lock");
    ASSERT_EQ(other.tryLock(), Outcome::Held);
    try {
        data.restore();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("another Kelvaro"));
    }
    EXPECT_FALSE(fs::exists(root / "dat" / "done.lst"));
    EXPECT_FALSE(data.intact());
}

// The program addresses its files relative to the working directory, which stays the deleted
// folder: it is taken to the folder made again.
TEST(DataFolderTest, TheWorkingDirectoryFollowsTheFolderMadeAgain) {
    TempFolder folder;
    const fs::path root = folder / "home";
    fs::create_directories(root / "dat");
    const fs::path before = fs::current_path();
    fs::current_path(root);
    DataFolder data;
    fs::remove_all(root);
    EXPECT_FALSE(data.intact());
    const auto lost = data.restore();
    writeBytes("dat/todo.lst", "errand\r\n");
    const bool wentThere = readBytes(root / "dat" / "todo.lst") == "errand\r\n";
    fs::current_path(before);
    EXPECT_EQ(lost, root);
    EXPECT_TRUE(wentThere);
}

} // namespace
} // namespace kelvaro
