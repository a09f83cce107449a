/*
 * Builds partial file names, parses them back, and removes those whose writer has ended.
 * PartialFileName appends the mark, the process number, a count for this run and the microsecond
 * part of the clock. PartialFileProcess reverses that and accepts only names of exactly that form.
 * RemoveStalePartialFiles lists the folder by pattern and deletes a match only when its process
 * has ended and it is a regular file.
 */
#include "runtime/partial_files.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <string>

#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/folder_scan.h"
#include "runtime/log.h"
#include "runtime/path.h"
#include "runtime/process.h"

namespace {

constexpr std::string_view PartialMark = ".partial-";

// Reads the decimal number at the front of `text` up to `end` (or the text's end);
// false unless there is one.
bool TakeNumber(std::string_view& text, char end, uint64_t& number) {
  size_t length = text.find(end);
  if (length == std::string_view::npos) length = text.size();
  // Any 19 digits fit in uint64_t, and an empty field is refused, so "partial--5-894192" names no
  // process.
  if (length == 0 || length > 19) return false;
  auto [stop, error] = std::from_chars(text.data(), text.data() + length, number);
  if (error != std::errc() || stop != text.data() + length) return false;
  // Drops the number and its terminator. The last field has no terminator, and the caller's
  // rest.empty() check ensures that field ends the text.
  text.remove_prefix(length == text.size() ? length : length + 1);
  return true;
}

}  // namespace

String PartialFileName(const String& target) {
  // Atomic, so two threads replacing files at once never take the same count.
  static std::atomic<uint32_t> count{0};
  std::string name(target.View());
  name += PartialMark;
  name += std::to_string(ProcessId()) + "-" + std::to_string(count++) + "-" +
          std::to_string(Microseconds() % 1000000);
  return String::Copy(name);
}

int PartialFileProcess(std::string_view name) {
  // rfind takes the last mark, so "a.partial-b.partial-7-0-0" names process 7; a mark at index 0
  // leaves no target name before it.
  size_t mark = name.rfind(PartialMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  std::string_view rest = name.substr(mark + PartialMark.size());
  uint64_t process = 0, count = 0, microseconds = 0;
  if (!TakeNumber(rest, '-', process) || !TakeNumber(rest, '-', count) || !TakeNumber(rest, '-', microseconds) ||
      !rest.empty() || process == 0 || process > INT32_MAX || microseconds >= 1000000) {
    return 0;
  }
  return static_cast<int>(process);
}

void RemoveStalePartialFiles(const String& folder) {
  String prefix = folder.Empty() ? String() : AddSeparator(folder);
  FolderScan* scan = ScanFirst(Concatenate(prefix, "*.partial-*"));
  if (scan == nullptr) return;
  ScanEntry entry;
  while (ScanNext(scan, entry)) {
    int process = PartialFileProcess(entry.name.View());
    // This process's own files stay because it may be writing them now; a process that is live, or
    // that ProcessEnded cannot vouch for, keeps its file too.
    if (process == 0 || process == ProcessId() || !ProcessEnded(process)) continue;
    String name = Concatenate(prefix, entry.name);
    // Anything else KindOfFile reports, such as the link the Linux test names as a partial file,
    // is left alone.
    if (KindOfFile(name, false) != FileKind::Regular) continue;
    if (DeleteFile(name)) PutLine(DebugStream, "Removed ", name, ", left by process ", process, " that ended");
  }
  ScanClose(scan);
}
