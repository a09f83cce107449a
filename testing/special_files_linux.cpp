/*
 * Linux side of the test helpers: FIFOs made with owner read-write mode, symbolic links, and
 * hidden names.
 */
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "testing/special_files.h"

const bool FileModesKept = true;

bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

bool MakeLink(const std::string& target, const std::string& link) {
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  return !error;
}

// Changes nothing on disk: the name alone hides the file, so this only checks its leading dot.
bool MakeHidden(const std::string& path) { return std::filesystem::path(path).filename().string().starts_with('.'); }
