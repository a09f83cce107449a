// For tests: the special files a write must leave alone, and hidden files. Linux has
// FIFOs a test can make; Windows has none, and the tests that need one skip there.
#pragma once

#include <string>

// False where the system has no FIFOs (or the FIFO could not be made).
bool MakeFifo(const std::string& path);
// A file hidden as the system hides files: on Linux by its name, which must start
// with '.', on Windows by its hidden attribute. False when it could not be hidden.
bool MakeHidden(const std::string& path);
