// The user's folders on Windows: the documents folder the file forms start in, and
// where the program writes when it may not write beside itself.
#include "runtime/user_folders.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/files.h"
#include "runtime/path.h"
#include "testing/temporary_folder.h"

namespace {

TEST(DocumentsFolder, TheUsersDocumentsFolderWhenItExists) {
  String documents = DocumentsFolder();
  ASSERT_FALSE(documents.Empty());
  EXPECT_TRUE(FolderExists(documents)) << documents.View();
}

// Unzipped where it may write, the program keeps its files beside itself; otherwise
// (Program Files) in the user's local application data.
TEST(WritableFolder, BesideTheProgramElseInTheLocalApplicationData) {
  TemporaryFolder folder("beside");
  EXPECT_EQ(std::string(WritableFolderFor(String::Copy(folder.Path("quarnet.exe")), "LogFiles", "", "").View()),
            folder.Path("LogFiles"));
  String elsewhere = WritableFolderFor(String::Copy(folder.Path("absent/quarnet.exe")), "LogFiles", "", "");
  EXPECT_TRUE(elsewhere.View().ends_with("/Quarnet/LogFiles")) << elsewhere.View();
  String local = GetEnvironment("LOCALAPPDATA");
  ASSERT_FALSE(local.Empty());
  EXPECT_TRUE(elsewhere.View().starts_with(FullPath(local).View()))
      << elsewhere.View() << " is not in " << local.View();
}

}  // namespace
