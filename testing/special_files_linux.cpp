#include <sys/stat.h>

#include <filesystem>

#include "testing/special_files.h"

bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

bool MakeHidden(const std::string& path) { return std::filesystem::path(path).filename().string().starts_with('.'); }
