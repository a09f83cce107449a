// For tests: the special files a write must leave alone, and hidden files. Linux has
// FIFOs and links a test can make; Windows has no FIFOs and lets only administrators
// make links, and the tests that need one skip there.
#pragma once

#include <string>

// False where the system has no FIFOs (or the FIFO could not be made).
bool MakeFifo(const std::string& path);
// A symbolic link at `link` to `target`; false where the test cannot make one.
bool MakeLink(const std::string& target, const std::string& link);
// A file hidden as the system hides files: on Linux by its name, which must start
// with '.', on Windows by its hidden attribute. False when it could not be hidden.
bool MakeHidden(const std::string& path);
// Whether files keep the owner's, group's and others' permission bits a umask
// governs: Windows keeps only whether a file may be written.
extern const bool FileModesKept;
