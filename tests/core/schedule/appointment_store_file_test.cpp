// SPDX-License-Identifier: GPL-3.0-or-later
#include "appointment_store_test_support.h"
#include "core/base/error.h"
#include "core/schedule/appointment_store.h"

#include <cerrno>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using testing::appointment;
using testing::AppointmentStoreTest;
using testing::at;
using testing::everyField;
using testing::filesIn;
using ::testing::HasSubstr;
using testing::readBytes;
using testing::writeBytes;

// The folder does not exist, so opening the file fails. The store must report it and then refuse
// every change.
TEST_F(AppointmentStoreTest, AFileThatCannotBeCreatedIsReportedAndNothingCanBeAdded) {
    AppointmentStore store(folder_ / "no-such-folder" / "sched.db");
    try {
        store.load();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Cannot create file \""));
        // SQLite's reason ends its own sentence.
        EXPECT_THAT(e.what(), HasSubstr("open database file. Appointments cannot be added"));
    }
    // `save` reports the failure with false instead of throwing.
    EXPECT_FALSE(store.save());
    EXPECT_THROW(store.add(everyField()[1]), Error);
}

// Each case spoils a written store in its own way and gives a part of the message that must name
// why it cannot be read.
struct BadFile {
    const char* name;
    // Turns the written store into the bad file.
    void (*spoil)(const fs::path& file, std::string& bytes);
    const char* reason;
};

// Writes the value big-endian into four bytes at `offset`, the way SQLite stores the integers of
// its file header.
void setHeaderWord(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

class UnreadableFile : public AppointmentStoreTest,
                       public ::testing::WithParamInterface<BadFile> {};

// A store that cannot be read must leave the file exactly as it was and refuse every change, so
// nothing can overwrite what might still be recovered.
TEST_P(UnreadableFile, IsReportedLeftByteForByteAndNeverWritten) {
    writeStore();
    std::string bytes = readBytes(file());
    GetParam().spoil(file(), bytes);
    writeBytes(file(), bytes);
    // The folder's listing before opening, to show that loading leaves no extra files behind.
    const auto before = filesIn(folder_.path());

    AppointmentStore store(file());
    try {
        store.load();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Cannot read file \"" + file().string() + "\". "));
        EXPECT_THAT(e.what(), HasSubstr(GetParam().reason));
        // The same text is kept by the store, so it can be shown again after the exception is
        // gone.
        EXPECT_EQ(store.failure(), e.what());
    }
    EXPECT_EQ(store.state(), AppointmentStore::State::ReadOnly);
    EXPECT_FALSE(store.save());
    EXPECT_THROW(store.add(everyField()[1]), Error);
    EXPECT_THROW(store.remove("holiday"), Error);
    EXPECT_THROW(store.importAppointments(everyField()), Error);
    EXPECT_EQ(readBytes(file()), bytes);
    // No journal, no write-ahead log, nothing beside it.
    EXPECT_EQ(filesIn(folder_.path()), before);
}

// `FromANewerVersion` sets the header word at offset 60, SQLite's user version, which the store
// reads as its schema number. `AnotherProgramsDatabase` changes the word at 68, SQLite's
// application id.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableFile,
    ::testing::Values(
        BadFile{"NotADatabase",
                [](const fs::path&, std::string& bytes) {
                    // Plain text from the first byte, so there is no SQLite header to read at all.
                    bytes = std::string(8192, 'x') + "\nThis is a letter, not appointments.\n";
                },
                "It is not a SQLite database."},
        BadFile{"DamagedPages",
                [](const fs::path&, std::string& bytes) {
                    // Every page after the schema's is overwritten: the tables' b-trees are
                    // no more.
                    const std::size_t page =
                        (std::size_t(std::uint8_t(bytes[16])) << 8) | std::uint8_t(bytes[17]);
                    // Bytes 16 and 17 hold the page size, so the loop starts exactly where the
                    // second page begins.
                    for (std::size_t i = page; i < bytes.size(); ++i)
                        bytes[i] = static_cast<char>(0xA5);
                },
                "It is damaged"},
        BadFile{"FromANewerVersion",
                [](const fs::path&, std::string& bytes) { setHeaderWord(bytes, 60, 4); },
                "newer version of Kelvaro (schema 4; this version reads up to 3)"},
        BadFile{"AnotherProgramsDatabase",
                [](const fs::path&, std::string& bytes) { setHeaderWord(bytes, 68, 0x12345678); },
                "another kind"}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes the right to write the file away, root's too. Root writes whatever a mode says, so
// this thread's file checks are made as another user (its file system user; a user who is
// not root keeps its own), to whom the file may be read but not written, and the folder
// open. The store's checks of its folder ask as the process, which may write it.
class Unwritable final {
public:
    // The user id the thread's file checks switch to while the object lives.
    static constexpr uid_t nobody = 65534;

    // Makes the file readable by all and writable by none, and lets group and others read and
    // search the folder. It then switches the file system user and tries to open the file both
    // ways.
    explicit Unwritable(const fs::path& file) {
        fs::permissions(file,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(file.parent_path(),
                        fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec,
                        fs::perm_options::add);
        // After the changes of mode, which only the owner may make.
        previous_ = ::setfsuid(nobody);
        const int reading = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const int writing = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        // Set only if reading worked and writing was refused for lack of permission, so a test can
        // tell whether the setup took effect before relying on it.
        done_ = reading >= 0 && writing < 0 && errno == EACCES;
        for (const int fd : {reading, writing})
            if (fd >= 0)
                ::close(fd);
    }
    // `setfsuid` returned the previous user, which is restored here so that later cleanup runs
    // with the rights it had before.
    ~Unwritable() { ::setfsuid(previous_); }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;
    bool done() const { return done_; }

private:
    uid_t previous_ = 0;
    bool done_ = false;
};

// The file opens read-only: loading reports that it cannot be written but still delivers every
// appointment. Changes are then refused, and the file's bytes stay untouched.
TEST_F(AppointmentStoreTest, AFileThatMayNotBeWrittenIsShownButCannotBeChanged) {
    writeStore();
    const std::string bytes = readBytes(file());
    // Declared before the store, so the store is destroyed first and the file system user is
    // restored only afterwards.
    const Unwritable unwritable(file());
    ASSERT_TRUE(unwritable.done()) << "the file's right to be written could not be taken away";
    AppointmentStore store(file());
    try {
        store.load();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Cannot write file \"" + file().string() + "\". "));
    }
    EXPECT_EQ(store.appointments(), everyField());
    EXPECT_FALSE(store.writable());
    EXPECT_THROW(store.add(everyField()[1]), Error);
    EXPECT_EQ(readBytes(file()), bytes);
}

// The data folder deleted (or moved away) while the store has its file open.
class LostFolderTest : public AppointmentStoreTest {
protected:
    // The store's file lives in a subfolder, so that folder can be deleted while the test folder
    // stays.
    fs::path dat() const { return folder_ / "dat"; }
    fs::path file() const { return dat() / "sched.db"; }

    // Fills the store and then deletes its folder while the store still holds the file open.
    void SetUp() override {
        fs::create_directories(dat());
        store_.load();
        for (const Appointment& a : everyField())
            store_.add(a);
        fs::remove_all(dat());
    }

    // Opens a separate store on the path, so the check sees what is on disk rather than in the
    // open store's memory.
    static std::vector<Appointment> inFile(const fs::path& path) {
        AppointmentStore reopened(path);
        reopened.load();
        return reopened.appointments();
    }

    // Declared after the base's folder exists, since `file()` builds its path inside it.
    AppointmentStore store_{file()};
    const Appointment later = appointment("later", "Later", at(2024, 9, 3, 9), at(2024, 9, 3, 10));
};

// Without a lost-file handler, a change fails with a message naming the missing folder in quotes
// rather than SQLite's own wording. The in-memory list stays as it was, and the folder is not made
// again.
TEST_F(LostFolderTest, AChangeNamesTheFolderThatIsGoneAndLeavesTheStoreAsItWas) {
    try {
        store_.add(later);
        FAIL() << "no error";
    } catch (const Error& e) {
        const std::string text = e.what();
        EXPECT_THAT(text, HasSubstr("\"" + dat().string() + "\""));
        EXPECT_THAT(text, HasSubstr("deleted or moved"));
        EXPECT_THAT(text, ::testing::Not(HasSubstr("readonly")));
    }
    EXPECT_EQ(store_.appointments(), everyField());
    EXPECT_FALSE(fs::exists(dat()));
}

// Once the folder is made again, `restoreFile` writes the open store's appointments into a new
// file there, and later changes are written to that file.
TEST_F(LostFolderTest, ItsAppointmentsAreCopiedIntoTheFolderMadeAgainAndLaterChangesGoThere) {
    fs::create_directories(dat());
    store_.restoreFile();
    EXPECT_EQ(inFile(file()), everyField());
    store_.add(later);
    std::vector<Appointment> expected = everyField();
    expected.push_back(later);
    EXPECT_EQ(inFile(file()), expected);
    // Nothing of the copy is left beside it.
    EXPECT_EQ(filesIn(dat()), std::vector<fs::path>{"sched.db"});
}

// The handler is asked once when the change finds the folder gone. Since it makes the folder
// again, restores the file and returns true, the change is then applied and written.
TEST_F(LostFolderTest, AChangeThatFindsTheFolderGoneIsWrittenOnceTheFolderIsBack) {
    int asked = 0;
    store_.setLostFileHandler([&] {
        ++asked;
        fs::create_directories(dat());
        store_.restoreFile();
        return true;
    });
    store_.add(later);
    EXPECT_EQ(asked, 1);
    std::vector<Appointment> expected = everyField();
    expected.push_back(later);
    EXPECT_EQ(store_.appointments(), expected);
    EXPECT_EQ(inFile(file()), expected);
}

// A handler that returns false lets the change fail and leaves the store's appointments unchanged.
TEST_F(LostFolderTest, AFolderThatCannotComeBackStillFailsTheChangeInPlainWords) {
    store_.setLostFileHandler([] { return false; });
    EXPECT_THROW(store_.add(later), Error);
    EXPECT_EQ(store_.appointments(), everyField());
}

// Only the file is removed here, its folder stays; `restoreFile` writes it again from what the
// open store holds.
TEST_F(AppointmentStoreTest, AFileDeletedOnItsOwnIsWrittenAgainFromTheOpenStore) {
    AppointmentStore store(file());
    store.load();
    for (const Appointment& a : everyField())
        store.add(a);
    fs::remove(file());
    store.restoreFile();
    AppointmentStore reopened(file());
    reopened.load();
    EXPECT_EQ(reopened.appointments(), everyField());
}

// A file that is still there must not be replaced: the same inode and modification time show it
// was neither copied over nor written.
TEST_F(AppointmentStoreTest, AFileStillInPlaceIsNotCopied) {
    writeStore();
    AppointmentStore store(file());
    store.load();
    const auto before = fs::last_write_time(file());
    // Reads the file's inode number, so a file replaced at the same path shows up as a different
    // one.
    const auto inode = [&] {
        struct stat status {};
        ::stat(file().c_str(), &status);
        return status.st_ino;
    };
    const auto inodeBefore = inode();
    store.restoreFile();
    EXPECT_EQ(inode(), inodeBefore);
    EXPECT_EQ(fs::last_write_time(file()), before);
}
} // namespace
} // namespace kelvaro
