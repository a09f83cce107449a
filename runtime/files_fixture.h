// A test fixture for the file functions: a folder of its own, and its files named as
// the code under test takes them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/string.h"
#include "testing/temporary_folder.h"

class FilesTest : public ::testing::Test {
 protected:
  String Name(const std::string& relative) const { return String::Copy(folder.Path(relative)); }

  TemporaryFolder folder{"files"};
};
