/*
 * Tests that SplitCommandLine cuts a line into the global ArgList and ArgCount as a program's
 * arguments, that a line from BuildCommandLine splits back into the same items, and that Read sets
 * the option globals (debug flags, port, job file). The Options fixture's SetUp must run before
 * each Read, because the globals keep whatever the last read left in them. A bad item ends the
 * process, so those cases run as death tests.
 */
#include "runtime/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/ini_file.h"
#include "runtime/command_line_fixture.h"
#include "runtime/program_state.h"
#include "testing/death_output.h"
#include "testing/temporary_folder.h"

namespace {

// Copies the first ArgCount entries of ArgList, so that a whole split can be compared against a
// vector in one expectation.
std::vector<std::string> Items() {
  std::vector<std::string> items;
  for (int i = 0; i < ArgCount; ++i) items.emplace_back(ArgList[i]);
  return items;
}

TEST(SplitCommandLine, Items) {
  using Items_ = std::vector<std::string>;
  struct Case {
    const char* text;
    Items_ expected;
  };
  // Runs of spaces count as one separator, and a tab separates nothing. A quote opens an item only
  // at its start, and its closing quote ends that item, so "a"b gives two items. A quote that is
  // never closed runs to the end of the line.
  const Case cases[] = {
      {"prog", {"prog"}},
      {"prog  a   b", {"prog", "a", "b"}},
      {"prog a   ", {"prog", "a"}},
      {"prog \"with space\" x", {"prog", "with space", "x"}},
      {"prog \"\" x", {"prog", "", "x"}},
      {"prog \"a\"b", {"prog", "a", "b"}},
      {"prog a\"b c", {"prog", "a\"b", "c"}},
      {"prog \"open to end", {"prog", "open to end"}},
      {"prog a\tb", {"prog", "a\tb"}},
  };
  for (const Case& c : cases) {
    SplitCommandLine(c.text);
    EXPECT_EQ(Items(), c.expected) << c.text;
    // After the last item, the list ends with a null entry.
    EXPECT_EQ(ArgList[ArgCount], nullptr);
  }
}

TEST(SplitCommandLine, BuildThenSplitGivesTheArgumentsBack) {
  // argv[0] goes unused: the program path passed in becomes the first item. The empty item and the
  // one with a space both come back whole.
  const char* argv[] = {"ignored", "-d", "a job.ini", "", "COM3"};
  SplitCommandLine(BuildCommandLine("/opt/q/quarnet", 5, argv).c_str());
  EXPECT_EQ(Items(), (std::vector<std::string>{"/opt/q/quarnet", "-d", "a job.ini", "", "COM3"}));
}

TEST(SplitCommandLine, OverlongLinesAreCutInsideTheBuffers) {
  std::string many = "prog";
  for (int i = 0; i < 400; ++i) many += " a";
  SplitCommandLine(many.c_str());
  // 400 items are more than the list holds, so the extra items are dropped.
  EXPECT_EQ(ArgCount, MaxArguments);

  std::string longItem = "prog " + std::string(5000, 'x');
  SplitCommandLine(longItem.c_str());
  EXPECT_EQ(ArgCount, 2);
  // The expected length is CommandLineSize - 1, less the five characters of "prog ".
  EXPECT_EQ(std::string(ArgList[1]).size(), size_t{CommandLineSize - 1 - 5});
}

TEST_F(Options, NoArguments) {
  Read("prog");
  EXPECT_EQ(PortNumber, 0);
  EXPECT_TRUE(JobFile.Empty());
  EXPECT_FALSE(DebugOn);
  EXPECT_FALSE(DetailedDebugOn);
  EXPECT_EQ(BaudRate, 19200u);
  EXPECT_FALSE(EvenParity);
}

TEST_F(Options, Items) {
  struct Case {
    const char* text;
    bool debug, detailed;
    int port;
    const char* job;
  };
  // The port comes from a COM prefix in either case or from a number alone, but "COM" with no
  // digits is taken as a file. When several files are named, the last one wins. The letter d
  // counts in either case after -, / or +: one gives debug, two or more give detailed. "/job.ini"
  // is a file, not an option.
  const Case cases[] = {
      {"prog COM12", false, false, 12, ""},
      {"prog com12", false, false, 12, ""},
      {"prog 12", false, false, 12, ""},
      {"prog COM", false, false, 0, "COM"},
      {"prog job.ini", false, false, 0, "job.ini"},
      {"prog first.ini second.ini", false, false, 0, "second.ini"},
      {"prog -d", true, false, 0, ""},
      {"prog -dd", true, true, 0, ""},
      {"prog /DD", true, true, 0, ""},
      {"prog +dD", true, true, 0, ""},
      {"prog -d -d", true, false, 0, ""},
      {"prog -ddd", true, true, 0, ""},
      {"prog \"\"", false, false, 0, ""},
      {"prog -d /tmp/job.ini 7", true, false, 7, "/tmp/job.ini"},
      {"prog /job.ini", false, false, 0, "/job.ini"},
  };
  for (const Case& c : cases) {
    // Resets the globals for each case, because the fixture does this only once per test.
    SetUp();
    Read(c.text);
    EXPECT_EQ(DebugOn, c.debug) << c.text;
    EXPECT_EQ(DetailedDebugOn, c.detailed) << c.text;
    EXPECT_EQ(PortNumber, c.port) << c.text;
    EXPECT_EQ(JobFile.View(), c.job) << c.text;
  }
}

using OptionsDeathTest = Options;

TEST_F(OptionsDeathTest, BadLetterPrintsUsageAndEnds) {
  // The child's stdout is sent to stderr, which is what EXPECT_EXIT matches. With no job file
  // named, the usage text ends with exit code 1.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Read("prog -x");
      },
      ::testing::ExitedWithCode(1),
      "Usage: Quarnet \\[options\\] \\[Filename\\] \\[\\[COM\\]<port>\\]\r?\n\r?\n"
      "-d           Debug on\r?\n-dd          Detailed Debug on \\(shows com data\\)\r?\n"
      "Fatal Error: Incorrect arguments");

  TemporaryFolder folder("options");
  std::string job = folder.Path("job.ini");
  // Once a job file is named, the same error exits with code 2 and writes its message into the job
  // file's Message entry.
  std::string text = "prog " + job + " -x";
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Read(text.c_str());
      },
      ::testing::ExitedWithCode(2), "Incorrect arguments");
  EXPECT_EQ(ReadIni(String::Copy(job), "Message"), "Incorrect arguments");
}

// The program checks the items before it starts; read without that check, a port that
// is none still ends as a usage error.
TEST_F(OptionsDeathTest, APortThatIsNoneEndsAsAUsageError) {
  // The number is beyond the COM range, so its reason is printed before the usage text.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Read("prog COM65543");
      },
      ::testing::ExitedWithCode(1),
      WritesInOrder({"COM65543 is not a port: ", "\nUsage: Quarnet ", "Fatal Error: Incorrect arguments"}));
}

}  // namespace
