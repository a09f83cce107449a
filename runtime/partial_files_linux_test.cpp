// What a killed run left goes, and only that: the partial files of a process that has
// ended. A live process's partial file (being written), another program's file and a
// link named as a partial file stay.
#include "runtime/partial_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/process.h"
#include "runtime/replace_file.h"
#include "testing/temporary_folder.h"

namespace {

// The number of a process that has just ended.
int EndedProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return static_cast<int>(child);
}

std::string Partial(const std::string& target, int process) {
  return target + ".partial-" + std::to_string(process) + "-5-894192";
}

TEST(StalePartialFiles, ThoseOfEndedProcessesGoWhenTheFolderIsNextWritten) {
  TemporaryFolder folder{"partial"};
  int ended = EndedProcess();
  ASSERT_TRUE(ProcessEnded(ended));
  EXPECT_FALSE(ProcessEnded(ProcessId()));
  EXPECT_FALSE(ProcessEnded(1)) << "a process the program may not signal still runs";
  const std::string log = "DebugLog_05 KQ3 KD6 2318842.txt";
  folder.Write(Partial(log, ended), "half a log");
  folder.Write(Partial("setup.csv", ended), "half a setup");
  folder.Write(Partial(log, static_cast<int>(getppid())), "being written");
  folder.Write(Partial(log, 1), "another account's");
  folder.Write(log + ".partial-" + std::to_string(ended) + "-5", "other naming");
  folder.Write("kept.txt", "the operator's");
  std::filesystem::create_symlink(folder.Path("kept.txt"), folder.Path(Partial("link.txt", ended)));

  String fault;
  ASSERT_TRUE(ReplaceFile(String::Copy(folder.Path(log)), reinterpret_cast<const uint8_t*>("whole"), 5,
                          PrivateMode, fault))
      << fault.View();
  std::vector<std::string> expected = {log, log + ".partial-" + std::to_string(ended) + "-5",
                                       Partial(log, 1),  Partial(log, static_cast<int>(getppid())),
                                       "kept.txt",       Partial("link.txt", ended)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.Listing(), expected);
  EXPECT_EQ(folder.Read("kept.txt"), "the operator's");
  EXPECT_EQ(folder.Read(log), "whole");
}

}  // namespace
