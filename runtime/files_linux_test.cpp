// The file functions as Linux has them: the C library's texts and numbers, file
// modes, links, '\' taken as '/'.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/files_fixture.h"
#include "runtime/program_state.h"
#include "runtime/virtual_clock.h"
#include "testing/idle_terminal.h"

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

// Nothing but a regular file is read, and nothing waits: a FIFO without a writer would
// block the open for ever, one with a writer or a device would hand over whatever comes.
// Each is refused before a byte is read, saying what it is, and is left as it was.
TEST_F(FilesTest, OnlyARegularFileIsReadAndNothingWaits) {
  IdleTerminal terminal;
  ASSERT_FALSE(terminal.Path().empty());
  ASSERT_EQ(mkfifo(folder.Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(folder.Path("fed").c_str(), 0600), 0);
  // A writer that never ends: the FIFO holds bytes and is never at its end.
  int writer = open(folder.Path("fed").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "Velantor", 8), 8);
  std::filesystem::create_directory(folder.Path("folder"));
  std::filesystem::create_symlink(folder.Path("fifo"), folder.Path("to-fifo"));
  std::filesystem::create_symlink("/dev/zero", folder.Path("to-zero"));
  std::filesystem::create_symlink(terminal.Path(), folder.Path("com7"));
  struct Case {
    std::string name;
    const char* why;
  };
  const Case cases[] = {
      {folder.Path("fifo"), "it is a FIFO, not a file"},
      {folder.Path("fed"), "it is a FIFO, not a file"},
      {folder.Path("folder"), "it is a folder, not a file"},
      {folder.Path("to-fifo"), "it is a link to a FIFO, not a file"},
      {folder.Path("to-zero"), "it is a link to a character device, not a file"},
      {folder.Path("com7"), "it is a link to a character device, not a file"},
      {terminal.Path(), "it is a character device, not a file"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadWholeFile(String::Copy(c.name), 1 << 20, bytes), WholeFileRead::NotOpened) << c.name;
    EXPECT_EQ(LastOsError(), c.why) << c.name;
    EXPECT_EQ(LastOsErrorNumber(), NotAFileError) << c.name;
    EXPECT_TRUE(bytes.empty()) << c.name;
  }
  char left[16] = {};
  EXPECT_EQ(read(writer, left, sizeof left), 8) << "the FIFO's bytes were not taken";
  close(writer);
  EXPECT_TRUE(std::filesystem::is_fifo(folder.Path("fifo")));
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
