/*
 * Windows side of the test helpers: no FIFOs or links are made, so both report false, and hiding
 * adds the hidden attribute.
 */
#include "runtime/windows_api.h"
#include "runtime/windows_text.h"
#include "testing/special_files.h"

const bool FileModesKept = false;

bool MakeFifo(const std::string&) { return false; }

bool MakeLink(const std::string&, const std::string&) { return false; }

bool MakeHidden(const std::string& path) {
  std::wstring name = WideText(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  // False when the attributes cannot be read, as for a missing path, or cannot be set.
  return attributes != INVALID_FILE_ATTRIBUTES && SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}
