/*
 * Moves a unit's files between the PC's disk and the tool's buffers. ReadPcFile loads a whole file
 * into a caller's buffer of fixed capacity and refuses a file that cannot be opened or read, is
 * too large or is empty. WritePcFile hands the bytes to ReplaceFile in DocumentMode. Both return
 * false on failure and leave the operator's text in `fault`.
 */
#include "ops/pc_files.h"

#include <algorithm>
#include <vector>

#include "generic/string_utility.h"
#include "runtime/files.h"
#include "runtime/replace_file.h"

namespace {

// Builds "<what><name>: <reason>", e.g. "Cannot open file " and the file name, then ": " and the
// OS error text.
String Fault(const char* what, const String& name, std::string_view reason) {
  String fault = Concatenate(what, name);
  fault.Append(": ");
  fault.Append(reason);
  return fault;
}

}  // namespace

bool ReadPcFile(const String& name, uint8_t* buffer, uint32_t capacity, uint32_t& length, String& fault) {
  // Zeroed first, so a failed read leaves the caller no stale length.
  length = 0;
  std::vector<uint8_t> bytes;
  switch (ReadWholeFile(name, capacity, bytes)) {
    case WholeFileRead::NotOpened:
      fault = Fault("Cannot open file ", name, LastOsError().View());
      return false;
    case WholeFileRead::NotRead:
      fault = Fault("Cannot read file ", name, LastOsError().View());
      return false;
    case WholeFileRead::TooLarge:
      // Nothing was sent: a setup cut short would load as a different one.
      fault = Fault("Cannot load file ", name, "it is larger than the ");
      fault.Append(IntText(capacity).View());
      fault.Append(" bytes a unit takes");
      return false;
    case WholeFileRead::Read: break;
  }
  if (bytes.empty()) {
    fault = Fault("Cannot load file ", name, "it is empty");
    return false;
  }
  // The copy is bounded only because ReadWholeFile returns TooLarge for anything over `capacity`,
  // so `buffer` must hold at least `capacity` bytes.
  std::copy(bytes.begin(), bytes.end(), buffer);
  length = static_cast<uint32_t>(bytes.size());
  return true;
}

bool WritePcFile(const String& name, const uint8_t* data, uint32_t length, String& fault) {
  return ReplaceFile(name, data, length, DocumentMode, fault);
}
