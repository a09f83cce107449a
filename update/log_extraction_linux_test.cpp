// Where saved unit logs go on Linux: beside the program where it was built, in the
// user's XDG data folder where it is installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/program_state.h"
#include "testing/saved_variable.h"
#include "testing/temporary_folder.h"
#include "update/log_extraction.h"

namespace {

TEST(SystemLogFolder, BesideTheBuiltProgramElseInTheUsersDataFolder) {
  TemporaryFolder folder("log-folder");
  std::filesystem::create_directories(folder.Path("build"));
  std::filesystem::create_directories(folder.Path("usr/bin"));
  std::filesystem::create_directories(folder.Path("usr/share/quarnet"));
  SavedVariable data("XDG_DATA_HOME", folder.Path("data"));
  const char* saved = ArgList[0];
  std::string built = folder.Path("build/quarnet");
  std::string installed = folder.Path("usr/bin/quarnet");
  ArgList[0] = built.c_str();
  EXPECT_EQ(std::string(SystemLogFolder().View()), folder.Path("build/VelantorLogFiles"));
  ArgList[0] = installed.c_str();
  EXPECT_EQ(std::string(SystemLogFolder().View()), folder.Path("data/quarnet/VelantorLogFiles"));
  ArgList[0] = saved;
}

}  // namespace
