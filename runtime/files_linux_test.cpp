// The file functions as Linux has them: the C library's texts and numbers, file
// modes, links, '\' taken as '/'.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/files_fixture.h"
#include "runtime/program_state.h"
#include "runtime/virtual_clock.h"

namespace {

TEST_F(FilesTest, TheLastErrorInTheCLibrarysWords) {
  EXPECT_FALSE(FileExists(Name("absent")));
  EXPECT_EQ(LastOsError(), "No such file or directory");
  ASSERT_TRUE(MakeFolder(Name("sub")));
  EXPECT_FALSE(MakeFolder(Name("sub")));
  EXPECT_EQ(LastOsError(), "File exists");
}

TEST_F(FilesTest, FolderExistsThroughALink) {
  std::filesystem::create_directory(folder.Path("folder"));
  std::filesystem::create_directory_symlink(folder.Path("folder"), folder.Path("link"));
  EXPECT_TRUE(FolderExists(Name("link")));
}

TEST_F(FilesTest, BackslashNamesOpenOnLinux) {
  std::filesystem::create_directory(folder.Path("LogFiles"));
  folder.Write("LogFiles/run.log", "x");
  EXPECT_EQ(NativeName("a\\b\\c"), "a/b/c");
  EXPECT_TRUE(FileExists(String::Copy(folder.Path() + "\\LogFiles\\run.log")));
  EXPECT_TRUE(RenameFile(String::Copy(folder.Path() + "\\LogFiles\\run.log"),
                         String::Copy(folder.Path() + "\\moved.log")));
  EXPECT_EQ(folder.Read("moved.log"), "x");
}

TEST_F(FilesTest, FoldersAndNewFilesAreTheOwnersAlone) {
  ASSERT_TRUE(MakeFolder(Name("sub")));
  int descriptor = CreateWrite(Name("created"), false);
  ASSERT_GE(descriptor, 0);
  CloseDescriptor(descriptor);
  struct stat status;
  ASSERT_EQ(stat(folder.Path("sub").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(folder.Path("created").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, AFolderInACopysWayIsNamedAsSuch) {
  folder.Write("from", "new");
  std::filesystem::create_directory(folder.Path("folder"));
  EXPECT_FALSE(CopyFile(Name("folder"), Name("to"), true));
  EXPECT_EQ(LastOsErrorNumber(), EISDIR);
  EXPECT_FALSE(CopyFile(Name("from"), Name("folder"), true));
  EXPECT_EQ(LastOsErrorNumber(), EISDIR);
  EXPECT_EQ(folder.Listing(), (std::vector<std::string>{"folder", "from"}));
}

// A program file being written by another (ETXTBSY) is as busy as a device.
TEST(TextFileBusy, WaitsAndTriesOnceMoreAsADeviceBusyDoes) {
  VirtualClock clock;
  InstallClock(&clock);
  int attempts = 0;
  EXPECT_EQ(RetryOnceIfBusy([&] { return ++attempts == 1 ? ETXTBSY : 0; }), 0);
  EXPECT_EQ(attempts, 2);
  InstallClock(nullptr);
}

String traced;

TEST(SystemError, TextGoesToTheCommTraceWhenHooked) {
  errno = ENOENT;
  EXPECT_EQ(SystemErrorText(), "Error: No such file or directory");
  errno = EIO;
  ReportSystemError();  // no hook: nothing happens
  CommTraceHook = [](const String& line) { traced = line; };
  errno = EIO;
  ReportSystemError();
  CommTraceHook = nullptr;
  EXPECT_EQ(traced, "Error: Input/output error");
}

}  // namespace
