/*
 * On Windows a colon ends a drive, and PathAllowed refuses any other colon and the characters * ?
 * " < > |. The working folder comes from GetCurrentDirectoryW, converted to UTF-8.
 */
#include <cctype>

#include "runtime/path.h"
#include "runtime/windows_api.h"
#include "runtime/windows_text.h"

const bool ColonEndsDrive = true;

bool PathAllowed(std::string_view path) {
  // \\?\ and \\.\ start names in the system's own namespaces, a drive's after them.
  size_t start = path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\") ? 4 : 0;
  for (size_t i = start; i < path.size(); ++i) {
    char c = path[i];
    // A colon is allowed only as the second character after any prefix, following a letter: "C:\x"
    // passes, while "10:30 setup.csv" and "\\?\C:\a:b" fail.
    bool driveColon = c == ':' && i == start + 1 && std::isalpha(static_cast<unsigned char>(path[start]));
    if ((c == ':' && !driveColon) || std::string_view("*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

String CurrentDirectory() {
  wchar_t folder[32768];
  DWORD length = GetCurrentDirectoryW(sizeof folder / sizeof folder[0], folder);
  // A result at or above the buffer size is the size needed, not a length written, so it is taken
  // as failure.
  if (length == 0 || length >= sizeof folder / sizeof folder[0]) return {};
  return String::Copy(Utf8Text(std::wstring_view(folder, length)));
}
