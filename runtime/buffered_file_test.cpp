/*
 * Tests BufferedFile creation, appending, reading, closing and file modes against a temporary
 * folder, with console output captured to check which failures are reported and which stay silent.
 * The fixture gives each test a fresh folder and capture, and Name turns a relative name into a
 * full path String. ReadAll reads through FileReader the way other readers consume a file.
 */
#include "runtime/buffered_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "runtime/path.h"
#include "testing/console_capture.h"
#include "testing/special_files.h"
#include "testing/temporary_folder.h"

namespace {

class BufferedFileTest : public ::testing::Test {
 protected:
  String Name(const std::string& relative) const { return String::Copy(folder.Path(relative)); }
  // Every byte up to the end, the end-of-file flag checked after each get.
  static std::string ReadAll(BufferedFile* file) {
    // A byte fetched once the end is reached is not added, because FileEnd is checked before
    // appending; the loop ends only through FileEnd.
    std::string content;
    FileReader reader(file);
    for (;;) {
      uint8_t c = GetByte(reader);
      if (FileEnd(file)) return content;
      content += static_cast<char>(c);
    }
  }

  TemporaryFolder folder{"buffered"};
  ConsoleCapture console;
};

// Over two buffer boundaries, zero bytes included, and through a '\' name.
TEST_F(BufferedFileTest, WhatIsWrittenReadsBackByteForByte) {
  // Twice the buffer size plus 100 crosses two buffer boundaries; i % 251 puts zero bytes at 0,
  // 251, 502 and so on.
  std::string content(2 * FileBufferSize + 100, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
  String name = Concatenate(AddSeparator(String::Copy(folder.Path())), "data.bin");
  BufferedFile* file = nullptr;
  ASSERT_EQ(FileCreate(file, name), 0);
  FileStream stream(file);
  PutRaw(stream, content);
  EXPECT_TRUE(FileClose(file));
  // A successful close also clears the caller's pointer.
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(folder.Read("data.bin"), content);

  ASSERT_EQ(FileOpen(file, name), 0);
  EXPECT_FALSE(file->writing);
  EXPECT_EQ(ReadAll(file), content);
  // A read past the end gives 0 and leaves the end flag set.
  EXPECT_EQ(FileGetByte(file), 0);
  EXPECT_TRUE(FileEnd(file));
  EXPECT_TRUE(FileClose(file));
  EXPECT_TRUE(console.Text().empty()) << console.Text();
}

TEST_F(BufferedFileTest, CreateTruncatesAppendAddsAndAnEmptyFileEndsAtOnce) {
  BufferedFile* file = nullptr;
  // The first append creates the file, and the second adds to it instead of truncating.
  ASSERT_EQ(FileAppend(file, Name("log")), 0);
  FilePutByte(file, 'a');
  EXPECT_TRUE(FileClose(file));
  ASSERT_EQ(FileAppend(file, Name("log")), 0);
  FilePutByte(file, 'b');
  EXPECT_TRUE(FileClose(file));
  EXPECT_EQ(folder.Read("log"), "ab");

  ASSERT_EQ(FileCreate(file, Name("log")), 0);
  EXPECT_TRUE(FileClose(file));
  EXPECT_EQ(folder.Read("log"), "");
  ASSERT_EQ(FileOpen(file, Name("log")), 0);
  EXPECT_TRUE(FileEnd(file));
  EXPECT_EQ(FileGetByte(file), 0);
  EXPECT_TRUE(FileClose(file));
}

TEST_F(BufferedFileTest, OpenFailuresAreWrittenAndGiveTheErrorNumber) {
  struct Case {
    int (*opener)(BufferedFile*&, const String&);
    const char* text;
  };
  for (auto [opener, text] : {Case{FileCreate, "Cannot create file: "},
                              Case{FileAppend, "Cannot open file for append: "},
                              Case{FileOpen, "Cannot open file: "}}) {
    console.Clear();
    // A non-null stale pointer shows that a failed open sets it to nullptr rather than leaving the
    // old value; being static, it stays valid across every case.
    static BufferedFile stale{};
    BufferedFile* file = &stale;
    // ENOENT because the folder "missing" was never made.
    EXPECT_EQ(opener(file, Name("missing/x.txt")), ENOENT) << text;
    EXPECT_EQ(file, nullptr);
    EXPECT_TRUE(console.Said(text + folder.Path("missing/x.txt"))) << console.Text();
  }
  console.Clear();
  BufferedFile* file = nullptr;
  // The quiet variants return the same error number but write nothing.
  EXPECT_EQ(FileCreateQuietly(file, Name("missing/x.txt")), ENOENT);
  EXPECT_EQ(FileOpenQuietly(file, Name("missing/x.txt")), ENOENT);
  EXPECT_EQ(file, nullptr);
  EXPECT_TRUE(console.Text().empty()) << console.Text();
}

// Documents are for others to read as the umask allows; the program's own files
// stay with their owner whatever the umask.
TEST_F(BufferedFileTest, DocumentsFollowTheUmaskOwnFilesStayPrivate) {
  if (!FileModesKept) GTEST_SKIP() << "no file modes on this system";
  struct Case {
    int (*opener)(BufferedFile*&, const String&);
    mode_t umask;
    mode_t mode;
  };
  // umask returns the previous mask, which is put back after the loop.
  mode_t saved = umask(022);
  // Documents get 0666 with the mask bits cleared: 022 gives 0644, 002 gives 0664 and 077 gives
  // 0600; FileCreateQuietly and FileCreate give 0600 even under loose masks.
  for (auto [opener, mask, mode] : {Case{FileCreateDocument, 022, 0644}, Case{FileCreateDocument, 002, 0664},
                                    Case{FileCreateDocument, 077, 0600}, Case{FileCreateQuietly, 002, 0600},
                                    Case{FileCreate, 0, 0600}}) {
    umask(mask);
    // Removed first because the mode is set only when a file is created, not when an existing one
    // is reopened.
    std::filesystem::remove(folder.Path("file"));
    BufferedFile* file = nullptr;
    ASSERT_EQ(opener(file, Name("file")), 0);
    EXPECT_TRUE(FileClose(file));
    struct stat status;
    ASSERT_EQ(stat(folder.Path("file").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, mode) << std::oct << mask;
  }
  umask(saved);
  EXPECT_TRUE(console.Text().empty()) << console.Text();
}

// A full disk: the close must not report the file as good, whether the failure
// came with a full buffer or only with the final flush.
TEST_F(BufferedFileTest, AFailedWriteMakesTheCloseFail) {
  // 100 bytes fail only at the final flush, while three buffers' worth fails on the writes made
  // when the buffer fills.
  for (size_t size : {size_t{100}, size_t{3 * FileBufferSize}}) {
    BufferedFile* file = nullptr;
    // Opening /dev/full succeeds, but every write to it fails with ENOSPC.
    ASSERT_EQ(FileCreate(file, "/dev/full"), 0);
    FileStream stream(file);
    PutRaw(stream, std::string(size, 'x'));
    EXPECT_FALSE(FileClose(file)) << size;
    EXPECT_EQ(file, nullptr);
  }
}

// The record keeps 1023 characters of a longer name; the file itself gets its whole name.
TEST_F(BufferedFileTest, ALongNameIsCutInTheRecordOnly) {
  std::string deep = folder.Path();
  for (int i = 0; i < 5; ++i) {
    // Five levels of 1 + 200 characters add 1005 characters, and "/file.txt" adds 9 more, on top
    // of the folder path; the ASSERT below confirms the total is over 1023.
    deep += "/" + std::string(200, static_cast<char>('a' + i));
    std::filesystem::create_directory(deep);
  }
  std::string name = deep + "/file.txt";
  ASSERT_GT(name.size(), 1023u);
  BufferedFile* file = nullptr;
  ASSERT_EQ(FileCreate(file, String::Copy(name)), 0);
  EXPECT_EQ(std::strlen(file->name), 1023u);
  EXPECT_EQ(std::string(file->name), name.substr(0, 1023));
  FilePutByte(file, 'z');
  EXPECT_TRUE(FileClose(file));
  EXPECT_TRUE(std::filesystem::exists(name));
}

}  // namespace
