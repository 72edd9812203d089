// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/trivia/day_log.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::fixture;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// Builds a LocalDateTime whose time parts default to zero, so at(2024, 3, 5) is the first second
// of that day, the form most close moments below use.
LocalDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return LocalDateTime{y, mo, d, h, mi, s};
}

// A record is the marker, the date with a four-digit zero-padded year (987 becomes 0987), the
// time, then the text. Slashes inside the text are kept as they are.
TEST(DayRecord, IsMarkerDateSlashTimeSlashText) {
    EXPECT_EQ(formatDayRecord('#', at(2024, 3, 5, 7, 8, 9), "buy milk"),
              "#2024-03-05/07:08:09/buy milk");
    EXPECT_EQ(formatDayRecord('@', at(987, 12, 31, 23, 59, 59), "a/b"), "@0987-12-31/23:59:59/a/b");
}

// Each line-break byte becomes its own space, so "\r\n" turns into two spaces and every record
// stays on one line of the log.
TEST(DayRecord, LineBreakInTheTextBecomesASpace) {
    EXPECT_EQ(formatDayRecord('@', at(2024, 3, 5), "two\r\nlines"),
              "@2024-03-05/00:00:00/two  lines");
}

// Only the first two slashes split the record. Everything after the second one is text, so "a/b to
// c/d" comes back whole.
TEST(DayRecord, ParsesBackWithSlashesInTheText) {
    const auto record = parseDayRecord("#2024-03-05/07:08:09/from a/b to c/d");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->marker, '#');
    EXPECT_EQ(record->moment, at(2024, 3, 5, 7, 8, 9));
    EXPECT_EQ(record->text, "from a/b to c/d");
    // In the record form the time needs seconds, so "07:08" is rejected even though
    // parseRecordDateTime accepts that time on its own.
    EXPECT_FALSE(parseDayRecord("#2024-03-05/07:08/x"));
    EXPECT_FALSE(parseDayRecord("#2024-03-05/no time"));
    EXPECT_FALSE(parseDayRecord(""));
}

// A nullopt moment means the text must be rejected. Any other value is the moment it must parse
// to.
struct DateCase {
    const char* name;
    std::string_view text;
    std::optional<LocalDateTime> moment;
};

class RecordDateText : public ::testing::TestWithParam<DateCase> {};

// Both the padded written form and the short form are accepted: unpadded month and day, and an
// optional space-separated time with or without seconds. Impossible dates, other field orders,
// trailing text, hour 24 and a three-digit month all fail.
TEST_P(RecordDateText, ReadsTheWrittenFormAndTheShortOne) {
    EXPECT_EQ(parseRecordDateTime(GetParam().text), GetParam().moment);
}

// Each case's name field becomes the test name, so a failure shows which text broke.
INSTANTIATE_TEST_SUITE_P(
    Texts, RecordDateText,
    ::testing::Values(DateCase{"Written", "2024-03-05", at(2024, 3, 5)},
                      DateCase{"ShortMonthAndDay", "2024-3-5", at(2024, 3, 5)},
                      DateCase{"WithTime", "2024-3-5 7:08", at(2024, 3, 5, 7, 8)},
                      DateCase{"WithSeconds", "2024-03-05 07:08:09", at(2024, 3, 5, 7, 8, 9)},
                      DateCase{"LeapDay", "2024-02-29", at(2024, 2, 29)},
                      DateCase{"Empty", "", std::nullopt},
                      DateCase{"NoLeapDay", "2023-02-29", std::nullopt},
                      DateCase{"MonthThirteen", "2024-13-01", std::nullopt},
                      DateCase{"OtherOrder", "05.03.2024", std::nullopt},
                      DateCase{"TrailingText", "2024-03-05x", std::nullopt},
                      DateCase{"HourTooLarge", "2024-03-05 24:00", std::nullopt},
                      DateCase{"ThreeDigitMonth", "2024-003-05", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The date text is whatever lies between the marker and the first slash, and the error quotes only
// that part. recordDateText gives an empty string when there is no slash or the date field is
// empty.
TEST(RecordDate, UnreadableDateNamesTheDateText) {
    EXPECT_THROW(
        {
            try {
                recordDate("#05.03.2024/10:00:00/x");
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), "'05.03.2024' is not a valid date and time");
                throw;
            }
        },
        Error);
    EXPECT_EQ(recordDateText("no slash at all"), "");
    EXPECT_EQ(recordDateText("#/x"), "");
}

// With no slash after the date, the whole line is quoted instead. Any quote longer than 60 bytes
// is cut and "..." is appended.
TEST(RecordDate, ARecordCutInsideItsDateNamesTheLine) {
    try {
        recordDate("#2026-12-1");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'#2026-12-1' is not a record of a date and time");
    }
    try {
        // "#" plus 10000 nines is cut to "#" plus 59 nines: exactly 60 bytes before the "...".
        recordDate("#" + std::string(10000, '9'));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "'#" + std::string(59, '9') + "...' is not a record of a date and time");
    }
    // Each character is four bytes, so the cut must fall on a character boundary rather than
    // exactly at byte 60.
    const std::string party = "\xF0\x9F\x8E\x89"; // U+1F389, four bytes
    std::string thirty, fourteen;
    for (int i = 0; i < 30; ++i)
        thirty += party;
    for (int i = 0; i < 14; ++i)
        fourteen += party;
    try {
        recordDate("#" + thirty);
        FAIL() << "no error";
    } catch (const Error& e) {
        // "#" and fourteen of them are 57 bytes: the fifteenth would cross the 60th byte.
        EXPECT_EQ(std::string(e.what()),
                  "'#" + fourteen + "...' is not a record of a date and time");
    }
}

// A fixture with a day log (done.lst) and an archive (alldone.lst) in a fresh folder. close runs
// closeDay with a default-constructed CodePage.
class CloseDayTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path current = folder / "done.lst";
    std::filesystem::path archive = folder / "alldone.lst";
    CodePage utf8;

    CloseDayResult close(const LocalDateTime& now) { return closeDay(current, archive, now, utf8); }
};

// keptAfter and archiveAfter are the exact bytes expected in the day log and the archive after one
// close.
struct CloseCase {
    const char* name;
    std::string current;
    std::string archive;
    LocalDateTime now;
    std::string keptAfter;
    std::string archiveAfter;
};

class CloseDayCases : public CloseDayTest, public ::testing::WithParamInterface<CloseCase> {};

// Records dated on any day other than now's date move. Earlier and later records alike are
// appended to the archive in their log order, while today's records stay.
TEST_P(CloseDayCases, MovesEveryRecordNotOfTodayInOrder) {
    writeBytes(current, GetParam().current);
    writeBytes(archive, GetParam().archive);
    close(GetParam().now);
    EXPECT_EQ(readBytes(current), GetParam().keptAfter);
    EXPECT_EQ(readBytes(archive), GetParam().archiveAfter);
}

// Moved records always end in "\r\n": a line read with "\n" is written back with CRLF. An archive
// lacking a final line ending gets one before the first appended record.
INSTANTIATE_TEST_SUITE_P(
    Logs, CloseDayCases,
    ::testing::Values(
        CloseCase{"EmptyLogChangesNothing", "", "#2024-01-01/10:00:00/old\r\n", at(2024, 3, 5), "",
                  "#2024-01-01/10:00:00/old\r\n"},
        CloseCase{"LastSecondOfYesterdayMovesAtFirstSecondOfToday", "#2024-03-04/23:59:59/late\r\n",
                  "", at(2024, 3, 5, 0, 0, 1), "", "#2024-03-04/23:59:59/late\r\n"},
        CloseCase{"FirstSecondOfTodayStays", "#2024-03-05/00:00:00/early\r\n", "",
                  at(2024, 3, 5, 23, 59, 59), "#2024-03-05/00:00:00/early\r\n", ""},
        CloseCase{"FutureRecordMoves", "#2024-03-06/09:00:00/ahead\r\n", "", at(2024, 3, 5), "",
                  "#2024-03-06/09:00:00/ahead\r\n"},
        CloseCase{"SlashesInTheText", "#2024-03-04/09:00:00/a/b\r\n#2024-03-05/09:00:00/c/d\r\n",
                  "", at(2024, 3, 5), "#2024-03-05/09:00:00/c/d\r\n",
                  "#2024-03-04/09:00:00/a/b\r\n"},
        CloseCase{"InterleavedDaysKeepTheirOrder",
                  "#2024-03-01/01:00:00/a\r\n#2024-03-05/02:00:00/b\r\n@2024-03-02/03:00:00/"
                  "c\r\n#2024-03-05/04:00:00/d\r\n",
                  "#2024-02-01/00:00:00/z\r\n", at(2024, 3, 5),
                  "#2024-03-05/02:00:00/b\r\n#2024-03-05/04:00:00/d\r\n",
                  "#2024-02-01/00:00:00/z\r\n#2024-03-01/01:00:00/a\r\n@2024-03-02/03:00:00/c\r\n"},
        CloseCase{"ShortDateWithTimeIsRead", "#2024-3-4 10:00/x/y\n", "", at(2024, 3, 5), "",
                  "#2024-3-4 10:00/x/y\r\n"},
        CloseCase{"ArchiveWithoutLastLineEnding", "#2024-03-04/09:00:00/new\n",
                  "#2024-03-01/09:00:00/edited by hand", at(2024, 3, 5), "",
                  "#2024-03-01/09:00:00/edited by hand\r\n#2024-03-04/09:00:00/new\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixture mixes a record from late yesterday and one dated in the future with two of today.
// Both the old one and the future one move, giving moved 2 and kept 2.
TEST_F(CloseDayTest, LogAcrossMidnight) {
    writeBytes(current, readBytes(fixture("trivia/done_across_midnight.lst")));
    writeBytes(archive, "");
    const auto result = close(at(2024, 3, 5, 0, 0, 1));
    EXPECT_EQ(result.moved, 2u);
    EXPECT_EQ(result.kept, 2u);
    EXPECT_EQ(readBytes(current), "@2024-03-05/00:00:00/first job of the day\r\n"
                                  "#2024-03-05/08:15:00/paths a/b/c\r\n");
    EXPECT_EQ(readBytes(archive), "#2024-03-04/23:59:59/late errand\r\n"
                                  "#2024-03-09/12:00:00/written with a clock set ahead\r\n");
}

TEST_F(CloseDayTest, UnreadableRecordMovesNothing) {
    const std::string log = readBytes(fixture("trivia/done_unreadable_date.lst"));
    writeBytes(current, log);
    writeBytes(archive, "#2024-01-01/10:00:00/old\r\n");
    try {
        close(at(2024, 3, 6));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  current.string() + ", line 2: '05.03.2024' is not a valid date and time");
    }
    EXPECT_EQ(readBytes(current), log);
    EXPECT_EQ(readBytes(archive), "#2024-01-01/10:00:00/old\r\n");
}

// Running again on the same day finds only today's records, moves none and leaves both files byte
// for byte as they were.
TEST_F(CloseDayTest, SecondRunOnTheSameDayMovesNothing) {
    writeBytes(current, readBytes(fixture("trivia/done_across_midnight.lst")));
    writeBytes(archive, "");
    close(at(2024, 3, 5, 9));
    const std::string keptAfterFirst = readBytes(current);
    const std::string archiveAfterFirst = readBytes(archive);
    const auto second = close(at(2024, 3, 5, 18));
    EXPECT_EQ(second.moved, 0u);
    EXPECT_EQ(readBytes(current), keptAfterFirst);
    EXPECT_EQ(readBytes(archive), archiveAfterFirst);
}

// A run that died after appending to the archive and before replacing the current file
// leaves the moved records in both files.
TEST_F(CloseDayTest, InterruptedRunIsCompletedWithoutAppendingAgain) {
    // The archive already ends with a then c, the exact block this close would append. Both are
    // counted as alreadyArchived (2), none as moved, and only the log is rewritten, down to b.
    const std::string log = "#2024-03-04/10:00:00/a\r\n#2024-03-05/08:00:00/b\r\n"
                            "#2024-03-04/11:00:00/c\r\n";
    writeBytes(current, log);
    writeBytes(archive, "#2024-03-01/10:00:00/older\r\n"
                        "#2024-03-04/10:00:00/a\r\n#2024-03-04/11:00:00/c\r\n");
    const auto result = close(at(2024, 3, 5, 9));
    EXPECT_EQ(result.moved, 0u);
    EXPECT_EQ(result.alreadyArchived, 2u);
    EXPECT_EQ(readBytes(current), "#2024-03-05/08:00:00/b\r\n");
    EXPECT_EQ(readBytes(archive), "#2024-03-01/10:00:00/older\r\n"
                                  "#2024-03-04/10:00:00/a\r\n#2024-03-04/11:00:00/c\r\n");
}

// blockBytesWritten counts bytes of the appended block only; the old archive's size is added to it
// when the limit is set.
struct KilledCloseCase {
    const char* name;
    std::size_t blockBytesWritten; // how far the append got when the process died
};

class KilledCloseDay : public CloseDayTest,
                       public ::testing::WithParamInterface<KilledCloseCase> {};

// The process dies inside the append, as under a SIGKILL: a file size limit lets the
// archive grow by exactly that many bytes and then kills it with SIGXFSZ. The next run
// must end with every record in one of the two files exactly once.
TEST_P(KilledCloseDay, NextRunLeavesEveryRecordExactlyOnce) {
    // One hundred old records make the archive large, so the size limit is the old size plus the
    // bytes of the block the close may write.
    std::string oldArchive;
    for (int i = 0; i < 100; ++i)
        oldArchive += "#2024-02-01/10:00:00/archived long ago\r\n";
    // Each yesterday record is 24 bytes, making a 72-byte block. Cut 6 lands in the first date, 23
    // between CR and LF, 24 after the first record, and 60 inside the third record, which spans
    // bytes 48 to 72.
    const std::string yesterday = "#2024-03-04/10:00:00/a\r\n#2024-03-04/11:00:00/b\r\n"
                                  "@2024-03-04/12:00:00/c\r\n";
    const std::string today = "#2024-03-05/08:00:00/d\r\n";
    writeBytes(current, yesterday + today);
    writeBytes(archive, oldArchive);

    // runCutAtFileSize returns true only when the run was really stopped at the limit; otherwise
    // the test stops here.
    ASSERT_TRUE(testing::runCutAtFileSize(oldArchive.size() + GetParam().blockBytesWritten, [&] {
        close(at(2024, 3, 5, 9));
    })) << "the run was not cut";
    // The cut run left exactly the first blockBytesWritten bytes of the block, so the next close
    // meets a partial record at the archive's tail.
    ASSERT_EQ(readBytes(archive), oldArchive + yesterday.substr(0, GetParam().blockBytesWritten));

    // A later close on the same day must finish the block without duplicating a single byte of it.
    close(at(2024, 3, 5, 9, 30));
    EXPECT_EQ(readBytes(archive), oldArchive + yesterday);
    EXPECT_EQ(readBytes(current), today);
}

INSTANTIATE_TEST_SUITE_P(Cuts, KilledCloseDay,
                         ::testing::Values(KilledCloseCase{"BeforeTheFirstByte", 0},
                                           KilledCloseCase{"InsideTheFirstDate", 6},
                                           KilledCloseCase{"BetweenCrAndLf", 23},
                                           KilledCloseCase{"AfterTheFirstRecord", 24},
                                           KilledCloseCase{"InsideTheLastRecord", 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// On 7 March every record is from another day. a is already the archive's tail (alreadyArchived
// 1), while b and the record written after the restart are moved (2).
TEST_F(CloseDayTest, InterruptedRunResumedOnALaterDayAfterNewRecords) {
    writeBytes(current, "#2024-03-04/10:00:00/a\r\n#2024-03-05/08:00:00/b\r\n"
                        "@2024-03-06/07:00:00/written after the restart\r\n");
    writeBytes(archive, "#2024-03-04/10:00:00/a\r\n");
    const auto result = close(at(2024, 3, 7));
    EXPECT_EQ(result.alreadyArchived, 1u);
    EXPECT_EQ(result.moved, 2u);
    EXPECT_EQ(readBytes(current), "");
    EXPECT_EQ(readBytes(archive), "#2024-03-04/10:00:00/a\r\n#2024-03-05/08:00:00/b\r\n"
                                  "@2024-03-06/07:00:00/written after the restart\r\n");
}

// a sits in the archive but is followed by another record, so it is not the tail and is appended
// again. Only a match at the very end counts as an interrupted run.
TEST_F(CloseDayTest, ArchiveEndingWithOtherRecordsIsNotTakenForAnInterruptedRun) {
    writeBytes(current, "#2024-03-04/10:00:00/a\r\n");
    writeBytes(archive, "#2024-03-04/10:00:00/a\r\n#2024-03-03/10:00:00/later moved\r\n");
    close(at(2024, 3, 5));
    EXPECT_EQ(readBytes(archive), "#2024-03-04/10:00:00/a\r\n#2024-03-03/10:00:00/later moved\r\n"
                                  "#2024-03-04/10:00:00/a\r\n");
}

// The archive's last record equals the log's first, so that one is counted as already archived and
// only b is appended after the 2000 earlier records.
TEST_F(CloseDayTest, LargeArchiveIsOnlyReadAtItsEnd) {
    std::string archived;
    for (int i = 0; i < 2000; ++i)
        archived += "#2024-01-01/10:00:00/record " + std::to_string(i) + "\r\n";
    writeBytes(archive, archived + "#2024-03-04/10:00:00/a\r\n");
    writeBytes(current, "#2024-03-04/10:00:00/a\r\n#2024-03-04/10:00:01/b\r\n");
    close(at(2024, 3, 5));
    EXPECT_EQ(readBytes(archive),
              archived + "#2024-03-04/10:00:00/a\r\n#2024-03-04/10:00:01/b\r\n");
}

// A missing log fails when it is opened. A missing archive fails at the append, which leaves the
// log unchanged and does not create the archive.
TEST_F(CloseDayTest, MissingFilesMoveNothing) {
    writeBytes(archive, "");
    try {
        close(at(2024, 3, 5));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + current.string() + "\". No such file or directory");
    }
    std::filesystem::remove(archive);
    writeBytes(current, "#2024-03-04/10:00:00/a\r\n");
    try {
        close(at(2024, 3, 5));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot append to file \"" + archive.string() + "\". File not found");
    }
    EXPECT_EQ(readBytes(current), "#2024-03-04/10:00:00/a\r\n");
    EXPECT_FALSE(std::filesystem::exists(archive));
}

// The record's bytes cannot be decoded with the default code page, so the close throws and both
// files keep their bytes.
TEST_F(CloseDayTest, UndecodableLogIsLeftAlone) {
    const std::string log = "#2024-03-04/10:00:00/\xC3\x28\r\n";
    writeBytes(current, log);
    writeBytes(archive, "");
    EXPECT_THROW(close(at(2024, 3, 5)), Error);
    EXPECT_EQ(readBytes(current), log);
    EXPECT_EQ(readBytes(archive), "");
}

// Under GBK the record's text reaches the archive with the same bytes it had in the log.
TEST_F(CloseDayTest, GbkRecordsMoveByteForByte) {
    const CodePage gbk("GBK");
    const std::string record = "#2024-03-04/10:00:00/\xD6\xD0\xCE\xC4\r\n"; // 中文
    writeBytes(current, record);
    writeBytes(archive, "");
    closeDay(current, archive, at(2024, 3, 5), gbk);
    EXPECT_EQ(readBytes(archive), record);
    EXPECT_EQ(readBytes(current), "");
}

// Appending needs an existing log and throws without one. Records go in the given order, each
// followed by "\r\n".
TEST(AppendDayRecords, NeedsAnExistingLog) {
    TempFolder folder;
    EXPECT_THROW(appendDayRecords(folder / "done.lst", {"#x"}, CodePage()), Error);
    writeBytes(folder / "done.lst", "");
    appendDayRecords(folder / "done.lst",
                     {formatDayRecord('#', at(2024, 3, 5, 1, 2, 3), "a"),
                      formatDayRecord('#', at(2024, 3, 5, 1, 2, 3), "b")},
                     CodePage());
    EXPECT_EQ(readBytes(folder / "done.lst"),
              "#2024-03-05/01:02:03/a\r\n#2024-03-05/01:02:03/b\r\n");
}

} // namespace
} // namespace kelvaro
