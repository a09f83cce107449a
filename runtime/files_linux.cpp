/*
 * Implements the file interface on Linux. Each call is a POSIX system call on the name, with
 * backslashes turned into slashes; a failure is recorded through SetLastOsError(errno), and a call
 * interrupted by a signal is retried. Reading opens only a regular file: the name is checked
 * before the open, opened without waiting, and checked again through the descriptor. CopyFileOnce
 * writes into a temporary file beside the target and renames it over the target, so a failed copy
 * leaves the target as it was.
 */
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/files.h"

namespace {

// Records errno and gives the failure result of the boolean operations.
bool Failed() {
  // Used as `call == 0 || Failed()`, so errno must still hold the failed call's value.
  SetLastOsError(errno);
  return false;
}

// Retries a call that a signal interrupted.
template <typename Call>
auto Uninterrupted(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

// Link can be reached only with a mode from lstat, because stat follows links.
FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISCHR(mode)) return FileKind::CharacterDevice;
  if (S_ISBLK(mode)) return FileKind::BlockDevice;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  if (S_ISLNK(mode)) return FileKind::Link;
  return FileKind::Other;
}

}  // namespace

String ErrorNumberText(int errorNumber) {
  char buffer[256];
  // This strerror_r returns a pointer, which may point at a fixed text rather than at buffer;
  // whichever it points at is copied.
  return String::Copy(strerror_r(errorNumber, buffer, sizeof buffer));
}

bool IsBusyError(int errorNumber) { return errorNumber == EBUSY || errorNumber == ETXTBSY; }

String NativeName(const String& name) {
  // With no backslash, the name is returned as it is and no copy is made.
  if (name.View().find('\\') == std::string_view::npos) return name;
  String native = name;
  char* characters = native.WritableData();
  for (int i = 0; i < native.Length(); ++i) {
    if (characters[i] == '\\') characters[i] = '/';
  }
  return native;
}

FileKind KindOfFile(const String& name, bool followLinks) {
  struct stat status {};
  String native = NativeName(name);
  // When links are not followed, a link reports Link rather than what it points at.
  int result = followLinks ? stat(native.Data(), &status) : lstat(native.Data(), &status);
  if (result == 0) return KindOfMode(status.st_mode);
  SetLastOsError(errno);
  return FileKind::Missing;
}

bool FollowLinks(const String& name, String& target) {
  std::string path(NativeName(name).View());
  // Each hop reads one link; after 40 hops the chain is taken as a loop.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status {};
    // The walk also ends when lstat fails: a name that leads nowhere is the file a write would
    // create.
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      target = String::Copy(path);
      return true;
    }
    char link[PATH_MAX];
    // readlink writes no terminator, so only length bytes are taken.
    ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
    if (length < 0) return Failed();
    std::string next(link, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    // A relative target is resolved against the link's folder: "/a/b/link" pointing at "x" gives
    // "/a/b/x". An absolute target replaces the path.
    path = next.starts_with('/') || slash == std::string::npos ? next : path.substr(0, slash + 1) + next;
  }
  SetLastOsError(ELOOP);
  return false;
}

bool FolderWritable(const String& folder) { return access(NativeName(folder).Data(), W_OK) == 0; }

bool FileExists(const String& name) {
  // An empty name is refused with its own text instead of being passed to access.
  if (name.Empty()) {
    SetLastOsErrorText("Invalid Filename", EINVAL);
    return false;
  }
  return access(NativeName(name).Data(), F_OK) == 0 || Failed();
}

bool MakeFolder(const String& name) { return mkdir(NativeName(name).Data(), 0700) == 0 || Failed(); }

bool DeleteFile(const String& name) { return unlink(NativeName(name).Data()) == 0 || Failed(); }

bool RenameFile(const String& oldName, const String& newName) {
  return rename(NativeName(oldName).Data(), NativeName(newName).Data()) == 0 || Failed();
}

namespace {

// Writes every byte; false with errno on failure.
bool WriteAll(int descriptor, const char* bytes, size_t count) {
  // write may take fewer bytes than it is offered, so the loop moves past what was written until
  // nothing is left.
  while (count > 0) {
    ssize_t written = Uninterrupted([&] { return write(descriptor, bytes, count); });
    if (written < 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

// 0 or the error number of the failed read or write.
int CopyContents(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t got = Uninterrupted([&] { return read(from, buffer, sizeof buffer); });
    if (got == 0) return 0;
    // Returns the errno of whichever call failed, the read or WriteAll's write.
    if (got < 0 || !WriteAll(to, buffer, static_cast<size_t>(got))) return errno;
  }
}

}  // namespace

// Written to a temporary file beside the target and renamed over it at the end: the
// target is always either the old file or the whole copy.
int CopyFileOnce(const String& from, const String& to, bool overwrite) {
  struct stat existing;
  // lstat counts even a link that points nowhere as something under the name, and it is not
  // replaced.
  if (!overwrite && lstat(to.Data(), &existing) == 0) return EEXIST;
  int source = open(from.Data(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return errno;
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so the temporary goes into the
  // current folder. Placed beside the target, the rename stays within one file system.
  std::string temporary(to.View().substr(0, to.View().rfind('/') + 1));
  temporary += ".quarnet-copy-XXXXXX";
  // mkostemp replaces the XXXXXX with a unique suffix and creates the file exclusively.
  int target = mkostemp(temporary.data(), O_CLOEXEC);
  if (target < 0) {
    int error = errno;
    close(source);
    return error;
  }
  int error = CopyContents(source, target);
  close(source);
  // A close error counts only if the copy itself succeeded, so the first error is the one kept.
  if (close(target) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), to.Data()) != 0) error = errno;
  // Any failure removes the temporary, leaving the folder as it was.
  if (error != 0) unlink(temporary.c_str());
  return error;
}

namespace {

int RefuseNotAFile(const String& native, mode_t mode) {
  struct stat status {};
  // lstat on the name itself tells whether the refusal must say "a link to".
  bool linked = lstat(native.Data(), &status) == 0 && S_ISLNK(status.st_mode);
  SetLastOsErrorText(NotAFileText(KindOfMode(mode), linked), NotAFileError);
  return -1;
}

int OpenRegularFile(const String& native) {
  // Looked at before the open: opening a serial device, even to read, raises its lines.
  struct stat status {};
  // A failing stat, such as for a missing name, falls through to the open, which reports the
  // failure with its own errno.
  if (stat(native.Data(), &status) == 0 && !S_ISREG(status.st_mode)) return RefuseNotAFile(native, status.st_mode);
  // O_NONBLOCK: should a FIFO have been put under the name since, the open does not
  // wait for a writer; what was opened decides.
  int descriptor = Uninterrupted([&] { return open(native.Data(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (descriptor < 0) {
    SetLastOsError(errno);
    return -1;
  }
  // The name may have been replaced between the stat and the open; what the descriptor refers to
  // decides.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return RefuseNotAFile(native, status.st_mode);
  }
  // Switches back to blocking reads once the descriptor is known to be a regular file.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

}  // namespace

int OpenDescriptor(const String& name, FileOpening opening, int mode) {
  if (opening == FileOpening::Read) return OpenRegularFile(NativeName(name));
  int flags = O_CLOEXEC;
  switch (opening) {
    case FileOpening::Read: break;  // opened above
    case FileOpening::CreateOrTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case FileOpening::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case FileOpening::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    // O_EXCL with O_NOFOLLOW fails on a link left under the name rather than creating a file
    // through it.
    case FileOpening::CreateHere: flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW; break;
  }
  // mode applies only when the file is created, and the umask narrows it.
  int descriptor = Uninterrupted([&] { return open(NativeName(name).Data(), flags, static_cast<mode_t>(mode)); });
  if (descriptor < 0) SetLastOsError(errno);
  return descriptor;
}

int ReadBytes(int descriptor, void* buffer, int count) {
  ssize_t got = Uninterrupted([&] { return read(descriptor, buffer, static_cast<size_t>(count)); });
  if (got < 0) SetLastOsError(errno);
  return static_cast<int>(got);
}

int WriteBytes(int descriptor, const void* buffer, int count) {
  ssize_t written =
      Uninterrupted([&] { return write(descriptor, buffer, static_cast<size_t>(count)); });
  if (written < 0) SetLastOsError(errno);
  return static_cast<int>(written);
}

void CloseDescriptor(int descriptor) { close(descriptor); }

bool CloseWritten(int descriptor) { return close(descriptor) == 0 || Failed(); }

bool SyncFile(int descriptor) { return fsync(descriptor) == 0 || Failed(); }

void SetFileMode(int descriptor, int mode) { fchmod(descriptor, static_cast<mode_t>(mode)); }

int FileMode(const String& name) {
  struct stat status {};
  if (stat(NativeName(name).Data(), &status) != 0) return -1;
  // 07777 keeps the permission bits along with setuid, setgid and sticky, and drops the file-type
  // bits.
  return static_cast<int>(status.st_mode & 07777);
}

LocalDateTime Now() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so 100 is subtracted to count from 2000; tm_mon counts from 0, so 1
  // is added.
  return LocalDateTime{static_cast<int8_t>(local.tm_year - 100), static_cast<int8_t>(local.tm_mon + 1),
                       static_cast<int8_t>(local.tm_mday),       static_cast<int8_t>(local.tm_hour),
                       static_cast<int8_t>(local.tm_min),        static_cast<int8_t>(local.tm_sec)};
}

String SystemErrorText() {
  String text = "Error: ";
  // Keeps at most 255 characters of the system's text.
  text.Append(ErrorNumberText(errno).View().substr(0, 255));
  return text;
}
