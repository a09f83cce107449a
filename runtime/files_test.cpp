/*
 * Tests the parts of the file interface that hold on every system, each in the temporary folder of
 * the FilesTest fixture. They cover existence checks and the last error they leave, deleting,
 * creating and reading through descriptors, ReadWholeFile's limit, CopyFile leaving the target
 * whole, and the busy retry. The retry cases install a virtual clock, so the one-second wait costs
 * no real time and can be measured.
 */
#include "runtime/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/files_fixture.h"
#include "runtime/program_state.h"
#include "runtime/virtual_clock.h"
#include "testing/saved_variable.h"

namespace {

// The system's own texts for the failures are the Linux and Windows tests' to pin.
TEST_F(FilesTest, ExistenceFoldersAndTheLastError) {
  folder.Write("present", "x");
  EXPECT_TRUE(FileExists(Name("present")));
  EXPECT_FALSE(FileExists(Name("absent")));
  EXPECT_EQ(LastOsErrorNumber(), ENOENT);
  // An empty name gets the "Invalid Filename" text instead of a system one.
  EXPECT_FALSE(FileExists(""));
  EXPECT_EQ(LastOsError(), "Invalid Filename");

  ASSERT_TRUE(MakeFolder(Name("sub")));
  EXPECT_TRUE(FolderExists(Name("sub")));
  EXPECT_FALSE(FolderExists(Name("present")));
  EXPECT_FALSE(FolderExists(Name("absent")));
  // An empty name stands for nothing, so it is no folder.
  EXPECT_FALSE(FolderExists(""));
  EXPECT_FALSE(MakeFolder(Name("sub")));
  EXPECT_EQ(LastOsErrorNumber(), EEXIST);
}

TEST_F(FilesTest, DeleteTakesReadOnlyFilesAndReportsMissingOnes) {
  folder.Write("locked", "x");
  // Only owner read is left on the file, and the delete still succeeds.
  std::filesystem::permissions(folder.Path("locked"), std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  EXPECT_TRUE(DeleteFile(Name("locked")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("locked")));
  // A second delete, and a rename of the file that is gone, both leave ENOENT.
  EXPECT_FALSE(DeleteFile(Name("locked")));
  EXPECT_EQ(LastOsErrorNumber(), ENOENT);
  EXPECT_FALSE(RenameFile(Name("locked"), Name("other")));
  EXPECT_EQ(LastOsErrorNumber(), ENOENT);
}

TEST_F(FilesTest, CreateWriteOverwritesOrRefuses) {
  folder.Write("old", "previous content");
  // Truncation drops the old 16 bytes, so writing three bytes leaves exactly "new".
  int descriptor = CreateWrite(Name("old"), true);
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(WriteBytes(descriptor, "new", 3), 3);
  CloseDescriptor(descriptor);
  EXPECT_EQ(folder.Read("old"), "new");

  descriptor = CreateWrite(Name("created"), false);
  ASSERT_GE(descriptor, 0);
  CloseDescriptor(descriptor);

  // Without overwrite, an existing file is refused with EEXIST and left untouched.
  EXPECT_EQ(CreateWrite(Name("old"), false), -1);
  EXPECT_EQ(LastOsErrorNumber(), EEXIST);
  EXPECT_EQ(folder.Read("old"), "new");

  descriptor = OpenRead(Name("old"));
  ASSERT_GE(descriptor, 0);
  char buffer[8] = {};
  EXPECT_EQ(ReadBytes(descriptor, buffer, sizeof buffer), 3);
  // The second read is at the end of the file and gives 0, not an error.
  EXPECT_EQ(ReadBytes(descriptor, buffer, sizeof buffer), 0);
  CloseDescriptor(descriptor);
  // A read on the closed descriptor fails with EBADF.
  EXPECT_EQ(ReadBytes(descriptor, buffer, sizeof buffer), -1);
  EXPECT_EQ(LastOsErrorNumber(), EBADF);
  EXPECT_EQ(OpenRead(Name("absent")), -1);
}

// A whole file up to its limit, and not a byte of one that is larger; a folder is no
// file to read.
TEST_F(FilesTest, WholeFilesAreReadUpToTheirLimit) {
  // 70,000 bytes take two 65,536-byte chunks, so the limit is tested across a chunk boundary.
  std::string content(70'000, 'q');
  folder.Write("image", content);
  folder.Write("empty", "");
  std::filesystem::create_directory(folder.Path("folder"));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(ReadWholeFile(Name("image"), content.size(), bytes), WholeFileRead::Read);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
  // With a limit one byte under the size, the result is TooLarge and the vector is emptied.
  EXPECT_EQ(ReadWholeFile(Name("image"), content.size() - 1, bytes), WholeFileRead::TooLarge);
  EXPECT_TRUE(bytes.empty());
  // An empty file fits within a zero limit.
  EXPECT_EQ(ReadWholeFile(Name("empty"), 0, bytes), WholeFileRead::Read);
  EXPECT_EQ(ReadWholeFile(Name("absent"), 10, bytes), WholeFileRead::NotOpened);
  EXPECT_EQ(LastOsErrorNumber(), ENOENT);
  EXPECT_EQ(ReadWholeFile(Name("folder"), 10, bytes), WholeFileRead::NotOpened);
  EXPECT_EQ(LastOsError(), "it is a folder, not a file");
}

TEST_F(FilesTest, CopyWritesTheWholeFileAndLeavesNoTemporaryFile) {
  std::string content(100'000, '\0');
  // 7 is odd, so i * 7 modulo 256 runs through all 256 byte values, zero included.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  folder.Write("from", content);
  folder.Write("to", "old");
  EXPECT_TRUE(CopyFile(Name("from"), Name("to"), true));
  EXPECT_EQ(folder.Read("to"), content);
  EXPECT_TRUE(CopyFile(Name("from"), Name("fresh"), false));
  EXPECT_EQ(folder.Read("fresh"), content);
  // The listing shows that no temporary copy was left behind.
  EXPECT_EQ(folder.Listing(), (std::vector<std::string>{"fresh", "from", "to"}));
}

// Every failure is reported, and the target stays as it was. A folder in the way is
// the Linux and Windows tests' (each system words it its own way).
TEST_F(FilesTest, CopyFailuresLeaveTheTargetWhole) {
  folder.Write("from", "new");
  folder.Write("to", "old");
  struct Case {
    const char* from;
    const char* to;
    bool overwrite;
    int error;
  };
  // The three cases are an existing target without overwrite, a missing source, and a missing
  // target folder; in each, "to" keeps "old".
  for (auto [from, to, overwrite, error] : {Case{"from", "to", false, EEXIST}, Case{"absent", "to", true, ENOENT},
                                            Case{"from", "missing/to", true, ENOENT}}) {
    EXPECT_FALSE(CopyFile(Name(from), Name(to), overwrite)) << from << " to " << to;
    EXPECT_EQ(LastOsErrorNumber(), error) << from << " to " << to;
    EXPECT_EQ(folder.Read("to"), "old");
  }
  EXPECT_EQ(folder.Listing(), (std::vector<std::string>{"from", "to"}));
}

class BusyRetry : public ::testing::Test {
 protected:
  // Installed for each test and removed after it, so the retry's wait moves this clock.
  void SetUp() override { InstallClock(&clock); }
  void TearDown() override { InstallClock(nullptr); }
  VirtualClock clock;
};

TEST_F(BusyRetry, OnlyABusyFailureWaitsASecondAndTriesOnceMore) {
  struct Case {
    std::vector<int> results;  // of the attempts in turn
    int expected;
    size_t attempts;
    uint64_t waited;
  };
  // The cases are busy then success, busy then another error, a plain error, and plain success.
  // Only EBUSY leads to a second attempt and a wait of 1,000,000 on the clock.
  for (const Case& test : {Case{{EBUSY, 0}, 0, 2, 1'000'000},
                           Case{{EBUSY, ENOENT}, ENOENT, 2, 1'000'000},
                           Case{{ENOENT}, ENOENT, 1, 0},
                           Case{{0}, 0, 1, 0}}) {
    size_t attempts = 0;
    uint64_t start = clock.Now();
    // at() throws if more attempts are made than the case lists.
    int result = RetryOnceIfBusy([&] { return test.results.at(attempts++); });
    EXPECT_EQ(result, test.expected);
    EXPECT_EQ(attempts, test.attempts);
    EXPECT_EQ(clock.Now() - start, test.waited);
  }
}

TEST(Environment, SetAndUnsetVariables) {
  SavedVariable variable("QUARNET_TEST_VARIABLE", "COM3");
  EXPECT_EQ(GetEnvironment("QUARNET_TEST_VARIABLE"), "COM3");
  // After Unset, the lookup gives an empty String.
  variable.Unset();
  EXPECT_TRUE(GetEnvironment("QUARNET_TEST_VARIABLE").Empty());
}

}  // namespace
