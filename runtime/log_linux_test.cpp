#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/console_streams.h"
#include "runtime/log.h"
#include "runtime/log_folder_fixture.h"
#include "testing/saved_variable.h"

namespace {

namespace fs = std::filesystem;

// Where it was built the log sits beside the program; installed (its data in
// share/quarnet beside bin), the program's folder is nobody's to write in.
TEST_F(LogFolder, TheLogGoesBesideTheProgramUnlessItIsInstalled) {
  SavedVariable stateHome{"XDG_STATE_HOME", folder.Path("state")};
  SavedVariable home{"HOME"};
  fs::create_directories(folder.Path("build"));
  fs::create_directories(folder.Path("usr/bin"));
  fs::create_directories(folder.Path("usr/share/quarnet"));
  EXPECT_EQ(LogFolderFor(String::Copy(folder.Path("build/quarnet"))), folder.Path("build/LogFiles").c_str());
  String installed = LogFolderFor(String::Copy(folder.Path("usr/bin/quarnet")));
  EXPECT_EQ(installed, folder.Path("state/quarnet/LogFiles").c_str());
  PrepareLogAt(installed, LocalDateTime{26, 12, 8, 22, 57, 9});
  CloseLog();
  EXPECT_TRUE(Exists("state/quarnet/LogFiles/2026-12-08 22-57-09.log")) << "the folders above are made too";

  stateHome.Unset();
  home.Set("/home/operator");
  EXPECT_EQ(LogFolderFor(String::Copy(folder.Path("usr/bin/quarnet"))), "/home/operator/.local/state/quarnet/LogFiles");
}

// A file the clean-up may not delete used to make it scan for ever.
TEST_F(LogFolder, CleanUpPassesOverFilesItCannotDelete) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  Touch("2026-01-10 10-00-00.log");
  Touch("2026-01-11 10-00-00.log");
  chmod(folder.Path().c_str(), 01777);  // sticky: another user may add files but not delete ours
  std::string name = folder.Path();
  EXPECT_EXIT(
      {
        dup2(2, 1);
        InstallConsoleSink(nullptr);
        if (setuid(65534) != 0) std::exit(3);
        CleanUpLogs(String::Copy(name), Date(2026, 5, 25));
        FlushStandardStreams();
        std::exit(fs::exists(name + "/Cleanup.lck") ? 4 : 0);
      },
      ::testing::ExitedWithCode(0),
      "Cannot delete old log file: .*Operation not permitted.*"
      "Cannot delete old log file: .*Operation not permitted");
}

}  // namespace
