#include "core/error.h"
#include "core/text/file_io.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::FileSizeLimit;
using ::testing::HasSubstr;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

constexpr std::string_view kBlock = "#2024-05-01/09:30:00/post the letter\r\n"
                                    "#2024-05-01/09:30:00/water the plants\r\n";

struct CutAppendCase {
    const char* name;
    std::string_view before; // the file's content before the append
    std::size_t room;        // bytes the disk still takes
};

class CutAppend : public ::testing::TestWithParam<CutAppendCase> {};

// A write cut short by a full disk leaves the file as it was, and the retry after space is
// freed adds the block exactly once.
TEST_P(CutAppend, LeavesTheFileAsItWasAndTheRetryAppendsTheBlockOnce) {
    const auto& param = GetParam();
    TempFolder folder;
    const auto path = folder / "done.lst";
    writeBytes(path, param.before);
    try {
        FileSizeLimit limit(param.before.size() + param.room);
        appendToFileOnNewLine(path, kBlock);
        FAIL() << "the append did not fail";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Cannot write file"));
    }
    EXPECT_EQ(readBytes(path), param.before);

    appendToFileOnNewLine(path, kBlock);
    const bool ended = param.before.empty() || param.before.back() == '\n';
    EXPECT_EQ(readBytes(path),
              std::string(param.before) + (ended ? "" : "\r\n") + std::string(kBlock));
}

INSTANTIATE_TEST_SUITE_P(
    FullDisk, CutAppend,
    ::testing::Values(CutAppendCase{"NoRoomAtAll", "#2024-04-30/08:00:00/old\r\n", 0},
                      CutAppendCase{"CutInsideTheDate", "#2024-04-30/08:00:00/old\r\n", 8},
                      CutAppendCase{"CutBetweenCrAndLf", "#2024-04-30/08:00:00/old\r\n", 37},
                      CutAppendCase{"CutInsideTheSecondRecord", "", 50},
                      CutAppendCase{"CutAfterTheAddedLineEnding", "no ending", 2},
                      CutAppendCase{"OneByteShort", "", kBlock.size() - 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppendToFile, AppendsToTheEndOfAnExistingFileOnly) {
    TempFolder folder;
    EXPECT_THROW(appendToFile(folder / "missing.lst", "x"), Error);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.lst"));
    writeBytes(folder / "done.lst", "a");
    appendToFile(folder / "done.lst", "b\r\n");
    EXPECT_EQ(readBytes(folder / "done.lst"), "ab\r\n");
}

} // namespace
} // namespace kelvaro
