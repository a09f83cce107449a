/*
 * Tests the folder scan. ScanFirst opens a pattern, ScanNext gives one entry per call, and
 * ScanClose ends the scan and clears the caller's pointer. The fixture fills a temporary folder
 * with entries of known sizes and attributes: a read-only file, a hidden file, a folder, and a
 * FIFO where the system can make one. Each test compares the name-sorted entries a pattern brings
 * back.
 */
#include "runtime/folder_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "runtime/files.h"
#include "testing/special_files.h"
#include "testing/temporary_folder.h"

namespace {

struct Found {
  std::string name;
  uint64_t size;
  // Attribute bits as the scan reports them, with the archive bit already masked off by Scan.
  uint8_t attributes;
  bool operator==(const Found&) const = default;
};

// Lets gtest print a mismatched entry as its name, size and attribute number.
void PrintTo(const Found& found, std::ostream* out) {
  *out << found.name << " " << found.size << " " << int{found.attributes};
}

class FolderScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Write("a.log", "0123456789");
    folder.Write("b.log", "");
    // Owner read only, so the scan must report b.log with AttributeReadOnly.
    chmod(folder.Path("b.log").c_str(), 0400);
    folder.Write(".hidden.log", "x");
    EXPECT_TRUE(MakeHidden(folder.Path(".hidden.log")));
    folder.Write("c.txt", "abc");
    folder.Write("cc.txt", "");
    folder.Write("README", "");
    std::filesystem::create_directory(folder.Path("sub.log"));
    fifo = MakeFifo(folder.Path("pipe.log"));
  }

  // Every entry of a scan, sorted by name (the system gives no order). Folder sizes
  // depend on the file system and count as 0. Windows marks every file written for
  // the next backup (the archive attribute), which says nothing of the entry itself.
  static std::vector<Found> Scan(const std::string& pattern) {
    FolderScan* scan = ScanFirst(String::Copy(pattern));
    EXPECT_NE(scan, nullptr) << pattern;
    std::vector<Found> found;
    ScanEntry entry;
    while (scan != nullptr && ScanNext(scan, entry)) {
      // Reassembles the 64-bit size: sizeHigh 5 and sizeLow 7 give (5 << 32) + 7, the size
      // LargeSizesSplitIntoTwoWords sets.
      uint64_t size = (uint64_t{entry.sizeHigh} << 32) | entry.sizeLow;
      if (entry.attributes & AttributeFolder) size = 0;
      found.push_back({std::string(entry.name.View()), size, static_cast<uint8_t>(entry.attributes & ~AttributeArchive)});
    }
    ScanClose(scan);
    // The check expects ScanClose to set the caller's pointer to nullptr.
    EXPECT_EQ(scan, nullptr);
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
    return found;
  }

  TemporaryFolder folder{"scan"};
  bool fifo = false;  // Windows has none
};

TEST_F(FolderScanTest, EntriesCarrySizesAndAttributes) {
  std::vector<Found> expected{
      {".hidden.log", 1, AttributeHidden},
      {"a.log", 10, 0},
      {"b.log", 0, AttributeReadOnly},
      {"sub.log", 0, AttributeFolder},
  };
  // By name, pipe.log sorts between b.log and sub.log, hence position 3.
  if (fifo) expected.insert(expected.begin() + 3, {"pipe.log", 0, AttributeSystem});
  EXPECT_EQ(Scan(folder.Path("*.log")), expected);
}

TEST_F(FolderScanTest, WildcardsMatchOnlyInTheLastSegment) {
  auto names = [](const std::vector<Found>& found) {
    std::vector<std::string> result;
    for (const Found& entry : found) result.push_back(entry.name);
    return result;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(Scan(folder.Path("?.txt"))), Names{"c.txt"});
  EXPECT_EQ(names(Scan(folder.Path() + "\\c*.txt")), (Names{"c.txt", "cc.txt"}));
  EXPECT_EQ(names(Scan(folder.Path("README"))), Names{"README"});
  EXPECT_EQ(names(Scan(folder.Path(".*"))), Names{".hidden.log"});
  // Seven is every entry SetUp makes without a FIFO: README has no dot yet matches *.*, and no "."
  // or ".." entry is counted.
  EXPECT_EQ(Scan(folder.Path("*.*")).size(), fifo ? 8u : 7u);
}

TEST_F(FolderScanTest, NoMatchIsAFinishedScanAndAMissingFolderNone) {
  FolderScan* scan = ScanFirst(String::Copy(folder.Path("*.bin")));
  ASSERT_NE(scan, nullptr);
  ScanEntry entry;
  // A scan that has ended keeps returning false on later calls.
  EXPECT_FALSE(ScanNext(scan, entry));
  EXPECT_FALSE(ScanNext(scan, entry));
  ScanClose(scan);

  // A missing folder gives no scan at all, with ENOENT left as the last error.
  EXPECT_EQ(ScanFirst(String::Copy(folder.Path("missing/*.log"))), nullptr);
  EXPECT_EQ(LastOsErrorNumber(), ENOENT);
}

TEST_F(FolderScanTest, APatternWithoutFolderScansTheWorkingFolder) {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  std::vector<Found> found = Scan("*.txt");
  // Put back before any check, so the tests that follow run in the folder they started in.
  std::filesystem::current_path(previous);
  EXPECT_EQ(found, (std::vector<Found>{{"c.txt", 3, 0}, {"cc.txt", 0, 0}}));
}

// Sizes above 4 GiB split into the high and low words (a sparse file takes no space).
TEST_F(FolderScanTest, LargeSizesSplitIntoTwoWords) {
  std::filesystem::resize_file(folder.Path("a.log"), (uint64_t{5} << 32) + 7);
  EXPECT_EQ(Scan(folder.Path("a.log")), (std::vector<Found>{{"a.log", (uint64_t{5} << 32) + 7, 0}}));
}

}  // namespace
