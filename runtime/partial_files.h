// Partial files: while a file is replaced whole (replace_file.h), its new content is
// written beside it under "<name>.partial-<process>-<count>-<microseconds>" and takes
// the name only once it is complete. A run that is killed meanwhile leaves its partial
// file behind; the next run that writes into the folder removes it.
#pragma once

#include <string_view>

#include "runtime/string.h"

// A partial file's name for `target` that no other write uses: the process, a count of
// this run's partial files and the time.
String PartialFileName(const String& target);
// The process that wrote the partial file, from its name; 0 for a name of another
// form, which is no partial file of this program.
int PartialFileProcess(std::string_view name);
// Removes the folder's partial files whose process has ended, and only those: a live
// process's file is still being written, and a name of any other form (a link among
// them) is someone else's. Each removal is written to DebugStream.
void RemoveStalePartialFiles(const String& folder);
