/*
 * Holds the parts of the file interface that are the same on every system, built on the per-system
 * primitives KindOfFile, OpenDescriptor, ReadBytes, CopyFileOnce and IsBusyError. Each failure
 * goes into one process-wide last-error record, text and number together under a mutex;
 * LastOsError and LastOsErrorNumber read it back. ReadWholeFile gathers a file in 64 KiB chunks
 * against a size limit. CopyFile converts its names once and retries a busy copy once.
 */
#include "runtime/files.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "runtime/clock.h"
#include "runtime/program_state.h"

namespace {

// Any thread may fail; the text belongs to whichever failed last.
std::mutex lastErrorLock;
// Read and written only with lastErrorLock held, so a text and its number always come from the
// same failure.
String lastErrorText;
int lastErrorNumber = 0;

}  // namespace

void SetLastOsErrorText(const String& text, int errorNumber) {
  std::lock_guard guard(lastErrorLock);
  lastErrorText = text;
  lastErrorNumber = errorNumber;
}

String LastOsError() {
  std::lock_guard guard(lastErrorLock);
  return lastErrorText;
}

int LastOsErrorNumber() {
  std::lock_guard guard(lastErrorLock);
  return lastErrorNumber;
}

void SetLastOsError(int errorNumber) { SetLastOsErrorText(ErrorNumberText(errorNumber), errorNumber); }

const char* FileKindText(FileKind kind) {
  switch (kind) {
    case FileKind::CharacterDevice: return "a character device";
    case FileKind::BlockDevice: return "a block device";
    case FileKind::Fifo: return "a FIFO";
    case FileKind::Socket: return "a socket";
    case FileKind::Folder: return "a folder";
    case FileKind::Link: return "a link";
    // Regular, Missing and Other all land here.
    default: return "no plain file";
  }
}

// FileKind::Fifo with linked set gives "it is a link to a FIFO, not a file". Other gets its own
// words, "something else".
String NotAFileText(FileKind kind, bool linked) {
  String text = String::Constant(linked ? "it is a link to " : "it is ");
  text.Append(kind == FileKind::Other ? "something else" : FileKindText(kind));
  text.Append(", not a file");
  return text;
}

bool FolderExists(const String& name) { return KindOfFile(name) == FileKind::Folder; }

bool NoRegularFile(const String& name) {
  FileKind kind = KindOfFile(name);
  // A missing name counts as false, since nothing is there for a write to leave alone.
  return kind != FileKind::Missing && kind != FileKind::Regular;
}

int OpenRead(const String& name) { return OpenDescriptor(name, FileOpening::Read); }

WholeFileRead ReadWholeFile(const String& name, size_t limit, std::vector<uint8_t>& bytes) {
  bytes.clear();
  int descriptor = OpenRead(name);
  if (descriptor < 0) return WholeFileRead::NotOpened;
  // 64 KiB taken from the stack for each call.
  uint8_t chunk[65536];
  int got = 0;
  // One byte beyond the limit tells a file that holds it exactly from a larger one.
  while (bytes.size() <= limit && (got = ReadBytes(descriptor, chunk, sizeof chunk)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  CloseDescriptor(descriptor);
  // This is checked first, because leaving the loop over the limit leaves got positive. Example: a
  // 70,000-byte file with limit 69,999 reads chunks of 65,536 and 4,464; 70,000 > 69,999, so the
  // result is TooLarge with no bytes.
  if (bytes.size() > limit) {
    bytes.clear();
    return WholeFileRead::TooLarge;
  }
  // ReadBytes has already recorded the failed read's error.
  if (got < 0) {
    bytes.clear();
    return WholeFileRead::NotRead;
  }
  return WholeFileRead::Read;
}

int CreateWrite(const String& name, bool overwrite) {
  return OpenDescriptor(name, overwrite ? FileOpening::CreateOrTruncate : FileOpening::CreateNew);
}

int RetryOnceIfBusy(const std::function<int()>& attempt) {
  int error = attempt();
  if (IsBusyError(error)) {
    // The wait goes through the program clock, so a test's virtual clock advances instead of the
    // thread sleeping.
    SleepMilliseconds(1000);
    error = attempt();
  }
  return error;
}

bool CopyFile(const String& from, const String& to, bool overwrite) {
  String source = NativeName(from);
  String target = NativeName(to);
  // The names are converted once, so both attempts copy between the same native names.
  int error = RetryOnceIfBusy([&] { return CopyFileOnce(source, target, overwrite); });
  if (error == 0) return true;
  SetLastOsError(error);
  return false;
}

String GetEnvironment(const String& name) {
  const char* value = std::getenv(name.Data());
  return value == nullptr ? String() : String::Copy(value);
}

void ReportSystemError() {
  if (CommTraceHook != nullptr) CommTraceHook(SystemErrorText());
}
