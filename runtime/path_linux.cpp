/*
 * On Linux a colon is ordinary, every name is allowed, and the working folder comes from getcwd,
 * which is empty when the call fails (for example, a path longer than PATH_MAX).
 */
#include <climits>
#include <unistd.h>

#include "runtime/path.h"

const bool ColonEndsDrive = false;

bool PathAllowed(std::string_view) { return true; }

String CurrentDirectory() {
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return {};
  return String::Copy(folder);
}
