/*
 * Tests for the log: which dated log names count as old, how a run picks its log name and numbers
 * a copy when that name is taken, when the clean-up runs, and what the log holds line by line.
 * Further tests cover progress dots, version texts, the communication trace, and how FatalError
 * and a log folder that cannot be made end the program. The LogFolder fixture supplies the
 * temporary folder, the console capture, the clock and Touch/Exists.
 */
#include "runtime/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/console_streams.h"
#include "runtime/ini_file.h"
#include "runtime/log_folder_fixture.h"
#include "runtime/program_state.h"
#include "testing/saved_variable.h"

namespace {

namespace fs = std::filesystem;

// A name from another year is old from March on; in the same year the age in months decides, and a
// month after the current one is old too.
TEST(LogNames, OldFilesByMonthRule) {
  struct Case {
    const char* name;
    LocalDateTime now;
    bool old;
  };
  // Traced: 2026-03 seen in 2026-05 is age 2, not above 2, so kept; 2026-02 is age 3, so old;
  // 2026-07 gives age -2, so old.
  const Case cases[] = {
      {"2026-12-30 10-00-00.log", Date(2027, 3, 22), true},
      {"2026-12-30 10-00-00.log", Date(2027, 2, 22), false},
      {"2026-03-01 10-00-00.log", Date(2026, 5, 22), false},
      {"2026-02-28 10-00-00.log", Date(2026, 5, 22), true},
      {"2026-05-01 10-00-00.log", Date(2026, 5, 22), false},
      {"2026-07-01 10-00-00.log", Date(2026, 5, 22), true},  // from the future
      {"2026-01-15 10-00-00.log", Date(2026, 1, 22), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsOldLogName(String::Constant(c.name), c.now), c.old) << c.name;
}

TEST(LogNames, FileNameFromTheStartTime) {
  LocalDateTime now{26, 12, 8, 22, 57, 9};
  // With no copy number given no " (n)" is added, and the two-digit year gets "20" before it.
  EXPECT_EQ(LogFileName("/x/LogFiles", now), "/x/LogFiles/2026-12-08 22-57-09.log");
}

TEST_F(LogFolder, CleanUpOnlyFromDay22AndNotUnderAnotherCopysLock) {
  Touch("2026-01-10 10-00-00.log");
  Touch("2026-05-10 10-00-00.log");
  Touch("notes.txt");
  fs::create_directory(folder.Path("2026-02-01 00-00-00.log"));

  // Day 21 is below the clean-up threshold (day > 21), so even the January log stays.
  PrepareLogAt(String::Copy(folder.Path()), Date(2026, 5, 21));
  CloseLog();
  EXPECT_TRUE(Exists("2026-01-10 10-00-00.log"));

  // An existing lock makes the lock file's creation fail, so the clean-up on day 22 returns
  // without scanning.
  Touch("Cleanup.lck");
  PrepareLogAt(String::Copy(folder.Path()), Date(2026, 5, 22));
  CloseLog();
  EXPECT_TRUE(Exists("2026-01-10 10-00-00.log"));

  fs::remove(folder.Path("Cleanup.lck"));
  // Only the January log goes: May is this month, notes.txt does not match "20*.log", the folder
  // is passed over, and the lock is deleted afterwards.
  PrepareLogAt(String::Copy(folder.Path()), Date(2026, 5, 23));
  CloseLog();
  EXPECT_FALSE(Exists("2026-01-10 10-00-00.log"));
  EXPECT_TRUE(Exists("2026-05-10 10-00-00.log"));
  EXPECT_TRUE(Exists("notes.txt"));
  EXPECT_TRUE(Exists("2026-02-01 00-00-00.log"));
  EXPECT_FALSE(Exists("Cleanup.lck"));
  EXPECT_TRUE(console.Said("Deleting old log file: " + folder.Path("2026-01-10 10-00-00.log") + "\r\n"));
}

TEST_F(LogFolder, HeaderAndLineStamps) {
  const char* items[] = {"/opt/quarnet", "-d", "COM3"};
  ArgCount = 3;
  for (int i = 0; i < 3; ++i) ArgList[i] = items[i];
  SavedVariable computer("COMPUTERNAME", "BENCH-7");
  SavedVariable user("USERNAME", "engineer");
  LocalDateTime now{26, 12, 8, 22, 57, 9};
  PrepareLogAt(String::Copy(folder.Path()), now);
  // After this sleep the stamp reads 004512, the milliseconds since PrepareLogAt.
  clock.Sleep(4'512'000);
  PutText(LogStream, "Disconnected\r\n");
  PutText(DebugStream, "debug\r\n");
  bool debug = DebugOn;
  DebugOn = true;
  PutText(DebugStream, "shown\r\n");
  DebugOn = debug;
  PutText(ReportStream, "report\r\n");
  // Every finished line is on the disk already, for a reader while the program runs
  // or after it crashed.
  std::string beforeClose = folder.Read("2026-12-08 22-57-09.log");
  // Each CR flushes the log, so the finished lines are readable before CloseLog.
  EXPECT_EQ(beforeClose.substr(beforeClose.size() - std::string_view("004512: report\r\n").size()),
            "004512: report\r\n");
  // The stamp's width of six is only a minimum: 1004512 is written whole.
  clock.Sleep(1'000'000'000);
  PutText(LogStream, "late\r\n");
  CloseLog();
  PutText(LogStream, "after close\r\n");
  ArgCount = 0;

  std::string log = folder.Read("2026-12-08 22-57-09.log");
  EXPECT_EQ(log,
            "/opt/quarnet -d COM3 \r\n"
            "000000: COMPUTERNAME=BENCH-7\r\n"
            "000000: USERNAME=engineer\r\n"
            "004512: Disconnected\r\n"  // a stamp tells when its line was written
            "004512: debug\r\n"
            "004512: shown\r\n"
            "004512: report\r\n"
            "1004512: late\r\n"
            "1004512: \r\n");
  EXPECT_TRUE(console.Said("   LogFile         : " + folder.Path()));
  EXPECT_TRUE(console.Said("shown\r\nreport"));
  EXPECT_FALSE(console.Said("debug"));
}

TEST_F(LogFolder, RunsStartedInTheSameSecondKeepTheirOwnLogs) {
  LocalDateTime now{26, 12, 8, 22, 57, 9};
  Touch("2026-12-08 22-57-09.log");
  PrepareLogAt(String::Copy(folder.Path()), now);
  PutText(LogStream, "second run\r\n");
  CloseLog();
  PrepareLogAt(String::Copy(folder.Path()), now);
  PutText(LogStream, "third run\r\n");
  CloseLog();
  // The touched file keeps its content; copy 1 failed with EEXIST, so the second run took "(2)"
  // and the third "(3)".
  EXPECT_EQ(folder.Read("2026-12-08 22-57-09.log"), "x");
  EXPECT_NE(folder.Read("2026-12-08 22-57-09 (2).log").find("second run"), std::string::npos);
  EXPECT_NE(folder.Read("2026-12-08 22-57-09 (3).log").find("third run"), std::string::npos);
  EXPECT_TRUE(console.Said("22-57-09 (3).log")) << "the name shown is the one written";

  // Numbered logs age like the others.
  Touch("2026-09-30 10-00-00 (2).log");
  // On day 22 of December a September log is three months old and goes, whatever copy number it
  // carries.
  PrepareLogAt(String::Copy(folder.Path()), LocalDateTime{26, 12, 22, 8, 0, 0});
  CloseLog();
  EXPECT_FALSE(Exists("2026-09-30 10-00-00 (2).log"));
  EXPECT_TRUE(Exists("2026-12-08 22-57-09 (3).log"));
}

TEST_F(LogFolder, ALongLogNameIsShownWholeOnOneLine) {
  std::string deep = folder.Path(std::string(40, 'd'));
  fs::create_directory(deep);
  PrepareLogAt(String::Copy(deep), LocalDateTime{26, 12, 8, 22, 57, 9});
  CloseLog();
  std::string name = deep + "/2026-12-08 22-57-09.log";
  // More than 58 characters, so the name cannot fit on one line after the label unless it is
  // written without any breaking.
  ASSERT_GT(name.size(), 58u);
  std::string expected = "   LogFile         : " + name + "\r\n";
  EXPECT_EQ(console.Text().substr(0, expected.size()), expected);
}

TEST_F(LogFolder, ProgressDotsAndVersionTexts) {
  ProgressDots(5, 10);
  EXPECT_EQ(console.Text(), std::string(30, '.'));
  ProgressDots(10, 10);
  EXPECT_EQ(console.Text(), std::string(60, '.'));
  // A new total restarts the count: 1 of 3 is 20 dots, added to the 60 already shown.
  ProgressDots(1, 3);
  EXPECT_EQ(console.Text(), std::string(80, '.'));
  // A total of zero is ignored; 9 of 3 is clamped to 3 of 3, so 40 more dots complete the 60.
  ProgressDots(7, 0);
  ProgressDots(9, 3);
  EXPECT_EQ(console.Text(), std::string(120, '.'));
  ProgressDotsEnd();
  PutText(StandardOutput, "x");
  EXPECT_EQ(console.Text(), std::string(120, '.') + "\r\nx");

  EXPECT_EQ(VersionText(610), "6.10");
  EXPECT_EQ(VersionText(1005), "10.05");
  EXPECT_EQ(VersionReleaseText(610, 57), "6.10r57");
  // The version's hundreds give the major part; the remainder and the release are zero-filled to
  // two digits.
  EXPECT_EQ(VersionReleaseText(600, 3), "6.00r03");
}

TEST_F(LogFolder, CommTraceOnlyWhileRaised) {
  PrepareLogAt(String::Copy(folder.Path()), LocalDateTime{26, 12, 8, 22, 57, 9});
  CommTraceWriter("not traced");
  ++CommTraceLevel;
  CommTraceWriter("traced");
  --CommTraceLevel;
  CloseLog();
  std::string log = folder.Read("2026-12-08 22-57-09.log");
  // "traced\r\n" would also match "not traced\r\n", which is why the next check looks for "not
  // traced" separately.
  EXPECT_NE(log.find("traced\r\n"), std::string::npos);
  EXPECT_EQ(log.find("not traced"), std::string::npos);
  EXPECT_FALSE(console.Said("traced\r\n"));  // the console only with -d
}

using LogDeathTest = LogFolder;

TEST_F(LogDeathTest, FatalErrorExitCodesAndJobFile) {
  // Standard output is sent to standard error so that the report text reaches the pattern
  // EXPECT_EXIT matches.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        InstallConsoleSink(nullptr);
        FatalError("No unit found");
      },
      ::testing::ExitedWithCode(1), "Fatal Error: No unit found\r?\n");

  std::string job = folder.Path("job.ini");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        InstallConsoleSink(nullptr);
        JobFile = String::Copy(job);
        FatalError("No unit found");
      },
      ::testing::ExitedWithCode(2), "Fatal Error: No unit found");
  // The child wrote the message before exiting with 2, the code used when a job file is named.
  EXPECT_EQ(FileText(job), "Message=No unit found\r\n");
}

TEST_F(LogDeathTest, AFileWhereTheLogFolderShouldBeEndsTheProgram) {
  Touch("blocked");
  std::string notAFolder = folder.Path("blocked");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        InstallConsoleSink(nullptr);
        PrepareLogAt(String::Copy(notAFolder), LocalDateTime{26, 12, 8, 22, 57, 9});
      },
      ::testing::ExitedWithCode(1), "Cannot create folder: .*blocked\r?\nFatal error: Not a directory");
}

// The reason given is why the folder could not be made, not what followed from it.
TEST_F(LogDeathTest, LogFolderThatCannotBeMadeEndsTheProgramWithItsReason) {
  Touch("blocked");
  // The error number is taken before anything is printed, so the reason shown is the one from the
  // folder's creation.
  std::string folderInAFile = folder.Path("blocked/LogFiles");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        InstallConsoleSink(nullptr);
        PrepareLogAt(String::Copy(folderInAFile), LocalDateTime{26, 12, 8, 22, 57, 9});
      },
      ::testing::ExitedWithCode(1), "Cannot create folder: .*blocked/LogFiles\r?\nFatal error: Not a directory");
}

}  // namespace
