// The file functions as Windows has them: the system's own texts (whatever its
// language), errors numbered as the C library numbers them, '/' taken as '\'.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "runtime/files_fixture.h"
#include "runtime/path.h"
#include "runtime/program_state.h"
#include "runtime/windows_api.h"
#include "runtime/windows_text.h"

namespace {

TEST_F(FilesTest, TheLastErrorInTheSystemsWords) {
  EXPECT_FALSE(FileExists(Name("absent")));
  EXPECT_EQ(LastOsError(), WindowsErrorText(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(MakeFolder(Name("sub")));
  EXPECT_FALSE(MakeFolder(Name("sub")));
  EXPECT_EQ(LastOsError(), WindowsErrorText(ERROR_ALREADY_EXISTS));
}

TEST_F(FilesTest, SlashNamesOpenOnWindows) {
  std::filesystem::create_directory(folder.Path("LogFiles"));
  folder.Write("LogFiles/run.log", "x");
  EXPECT_EQ(NativeName("a/b/c"), "a\\b\\c");
  EXPECT_TRUE(FileExists(String::Copy(folder.Path() + "/LogFiles/run.log")));
  EXPECT_TRUE(RenameFile(String::Copy(folder.Path() + "/LogFiles/run.log"), String::Copy(folder.Path() + "/moved.log")));
  EXPECT_EQ(folder.Read("moved.log"), "x");
}

// The devices every folder has are no files to read: refused before a byte is read.
// CON's read would wait for the keyboard; a process without a console (Wine's) cannot
// even open it.
TEST_F(FilesTest, DeviceNamesAreNoFilesToRead) {
  std::vector<uint8_t> bytes;
  for (const char* name : {"NUL", "\\\\.\\NUL"}) {
    EXPECT_EQ(ReadWholeFile(String::Constant(name), 1 << 20, bytes), WholeFileRead::NotOpened) << name;
    EXPECT_EQ(LastOsError(), "it is a character device, not a file") << name;
    EXPECT_EQ(LastOsErrorNumber(), NotAFileError) << name;
  }
  EXPECT_EQ(ReadWholeFile("CON", 1 << 20, bytes), WholeFileRead::NotOpened);
}

// A colon beyond a drive's would name a hidden stream of another file: no file is
// made, and the reason is the one an empty name gets.
TEST_F(FilesTest, AColonBeyondTheDriveIsNoName) {
  EXPECT_EQ(CreateWrite(Name("10:30 table.csv"), false), -1);
  EXPECT_EQ(LastOsError(), "Invalid Filename");
  EXPECT_TRUE(folder.Listing().empty());
  struct Case {
    const char* path;
    bool allowed;
  };
  for (const Case& c : {Case{"C:\\setups\\a.csv", true}, Case{"c:a.csv", true}, Case{"\\\\?\\C:\\a.csv", true},
                        Case{"\\\\.\\COM7", true}, Case{"10:30.csv", false}, Case{"C:\\x\\10:30.csv", false},
                        Case{"a*.csv", false}, Case{"a?.csv", false}, Case{"a|b", false}, Case{"\"a\"", false}}) {
    EXPECT_EQ(PathAllowed(c.path), c.allowed) << c.path;
  }
}

// Windows refuses to open a folder as a file: access denied.
TEST_F(FilesTest, AFolderInACopysWayIsRefused) {
  folder.Write("from", "new");
  std::filesystem::create_directory(folder.Path("folder"));
  EXPECT_FALSE(CopyFile(Name("folder"), Name("to"), true));
  EXPECT_EQ(LastOsErrorNumber(), EACCES);
  EXPECT_FALSE(CopyFile(Name("from"), Name("folder"), true));
  EXPECT_EQ(LastOsErrorNumber(), EACCES);
  EXPECT_EQ(folder.Listing(), (std::vector<std::string>{"folder", "from"}));
}

// The comm trace gets the thread's last Windows error, not errno.
TEST(SystemError, TheLastWindowsErrorGoesToTheCommTrace) {
  static String traced;
  CommTraceHook = [](const String& line) { traced = line; };
  SetLastError(ERROR_ACCESS_DENIED);
  ReportSystemError();
  CommTraceHook = nullptr;
  EXPECT_EQ(traced.View(), "Error: " + std::string(WindowsErrorText(ERROR_ACCESS_DENIED).View()));
}

}  // namespace
