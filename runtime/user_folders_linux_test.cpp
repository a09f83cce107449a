// Where the file forms start the first time on Linux: the operator's documents folder
// as the desktop names it (XDG).
#include "runtime/user_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/saved_variable.h"
#include "testing/temporary_folder.h"

namespace {

// HOME and XDG_CONFIG_HOME point into a fresh temporary folder, so the answer depends only on what
// each step below creates.
TEST(DocumentsFolder, TheDesktopsChoiceElseDocumentsElseHome) {
  TemporaryFolder folder("documents");
  SavedVariable home("HOME", folder.Path("home"));
  SavedVariable config("XDG_CONFIG_HOME", folder.Path("config"));
  std::filesystem::create_directories(folder.Path("home"));
  std::filesystem::create_directories(folder.Path("config"));
  // With neither a user-dirs.dirs file nor home/Documents, home itself is the answer.
  EXPECT_EQ(std::string(DocumentsFolder().View()), folder.Path("home")) << "no documents folder at all";

  std::filesystem::create_directories(folder.Path("home/Documents"));
  EXPECT_EQ(std::string(DocumentsFolder().View()), folder.Path("home/Documents"));

  // user-dirs.dirs names $HOME/Dokumente, but the fallback to home/Documents holds until that
  // folder exists.
  folder.Write("config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(std::string(DocumentsFolder().View()), folder.Path("home/Documents")) << "named, but not there";
  std::filesystem::create_directories(folder.Path("home/Dokumente"));
  EXPECT_EQ(std::string(DocumentsFolder().View()), folder.Path("home/Dokumente"));
}

}  // namespace
