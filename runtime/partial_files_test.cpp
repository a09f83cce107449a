/*
 * Checks that a name PartialFileName makes parses back to this process, and that
 * PartialFileProcess returns 0 for every other form.
 */
#include "runtime/partial_files.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/process.h"

namespace {

// Only names of the form the program writes tell a process; any other is someone
// else's file and names none.
TEST(PartialFiles, OnlyTheirOwnNamingNamesAProcess) {
  String made = PartialFileName("DebugLog_05 KQ3 KD6 2318842.txt");
  EXPECT_EQ(PartialFileProcess(made.View()), ProcessId()) << made.View();
  struct Case {
    const char* name;
    int process;
  };
  // Each rejected case breaks one rule: a field missing, extra or empty; a non-digit; microseconds
  // out of range; process 0 or above INT32_MAX; nothing before the mark; or no mark at all.
  const Case cases[] = {
      {"DebugLog_05 KQ3 KD6 2318842.txt.partial-14424-5-894192", 14424},
      {"a.partial-b.partial-7-0-0", 7},
      {"setup.csv.partial-14424-5", 0},
      {"setup.csv.partial-14424-5-894192-1", 0},
      {"setup.csv.partial-14424-5-", 0},
      {"setup.csv.partial--5-894192", 0},
      {"setup.csv.partial-x4424-5-894192", 0},
      {"setup.csv.partial-14424-5-1000000", 0},
      {"setup.csv.partial-0-5-894192", 0},
      {"setup.csv.partial-99999999999-5-894192", 0},
      {".partial-14424-5-894192", 0},
      {"setup.csv.quarnet-copy-14424", 0},
      {"setup.csv", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PartialFileProcess(c.name), c.process) << c.name;
}

}  // namespace
