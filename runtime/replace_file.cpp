/*
 * Replaces a file in three calls that must come in order. BeginReplacement follows links, refuses
 * non-regular targets, clears stale partial files and creates a new partial file; WriteReplacement
 * fills it; FinishReplacement syncs it, closes it and renames it over the target.
 * AbandonReplacement undoes a begun replacement. FileReplacement carries the target, the
 * temporary's name and the open descriptor between calls, and ReplaceFile runs the sequence for
 * content held in memory.
 */
#include "runtime/replace_file.h"

#include <algorithm>
#include <cerrno>

#include "runtime/files.h"
#include "runtime/partial_files.h"
#include "runtime/path.h"

namespace {

String Failure(const char* what, const String& name, const String& reason) {
  String fault = Concatenate(what, name);
  fault.Append(": ");
  fault.Append(reason);
  return fault;
}

}  // namespace

bool BeginReplacement(const String& name, int mode, FileReplacement& file, String& fault) {
  // Reset first, so a failed begin leaves no temporary and descriptor -1, and a later
  // AbandonReplacement then does nothing.
  file = FileReplacement{};
  String target;
  if (!FollowLinks(name, target)) {
    fault = Failure("Cannot write file ", name, LastOsError());
    return false;
  }
  if (NoRegularFile(target)) {
    fault = Concatenate("Cannot write file ", name);
    fault.Append(": it is not a regular file (a device, a FIFO, a socket or a folder) and was left as it is");
    return false;
  }
  // What a killed run left in the folder goes before this write adds its own.
  RemoveStalePartialFiles(DirectoryPart(target));
  // Only EEXIST retries, and each retry's name has a new count; any other error ends the loop at
  // once, and 100 taken names end it too.
  for (int attempt = 0; attempt < 100; ++attempt) {
    String temporary = PartialFileName(target);
    int descriptor = OpenDescriptor(temporary, FileOpening::CreateHere, mode);
    if (descriptor >= 0) {
      file.target = target;
      file.temporary = temporary;
      file.descriptor = descriptor;
      return true;
    }
    if (LastOsErrorNumber() != EEXIST) break;
  }
  fault = Failure("Cannot create file ", name, LastOsError());
  return false;
}

bool WriteReplacement(FileReplacement& file, const void* data, size_t length, String& fault) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t written = 0;
  while (written < length) {
    // Chunks of at most 1 MiB keep the count within the int that WriteBytes takes.
    int count = WriteBytes(file.descriptor, bytes + written, static_cast<int>(std::min<size_t>(length - written, 1u << 20)));
    if (count <= 0) {
      // A write of 0 bytes sets no error of its own, so it is reported as a full disk (ENOSPC).
      fault = Failure("Cannot write file ", file.target, count < 0 ? LastOsError() : ErrorNumberText(ENOSPC));
      return false;
    }
    written += static_cast<size_t>(count);
  }
  return true;
}

bool FinishReplacement(FileReplacement& file, String& fault) {
  // On the disk before it takes the target's name: a power cut then leaves the old file
  // or the new one, never an empty one.
  bool good = SyncFile(file.descriptor);
  // The sync's error is kept now, before close and rename can replace the last OS error.
  String reason = good ? String() : LastOsError();
  // Closed even when the sync failed, and the descriptor is cleared before the rename, so a later
  // AbandonReplacement does not close it again.
  good = CloseWritten(file.descriptor) && good;
  file.descriptor = -1;
  if (good) good = RenameFile(file.temporary, file.target);
  if (good) return true;
  fault = Failure("Cannot write file ", file.target, reason.Empty() ? LastOsError() : reason);
  // The target keeps its old content; only the temporary is removed.
  DeleteFile(file.temporary);
  return false;
}

void AbandonReplacement(FileReplacement& file) {
  if (file.descriptor >= 0) CloseDescriptor(file.descriptor);
  file.descriptor = -1;
  if (!file.temporary.Empty()) DeleteFile(file.temporary);
}

bool ReplaceFile(const String& name, const uint8_t* data, size_t length, int mode, String& fault) {
  FileReplacement file;
  if (!BeginReplacement(name, mode, file, fault)) return false;
  if (!WriteReplacement(file, data, length, fault)) {
    AbandonReplacement(file);
    return false;
  }
  // FinishReplacement removes the temporary itself on failure, so no AbandonReplacement is needed
  // here.
  return FinishReplacement(file, fault);
}
