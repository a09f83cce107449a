#include "link/port_control.h"

#include <cerrno>
#include <vector>

#include "link/packet.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/path.h"
#include "runtime/program_state.h"

OverlappedPort LinkPort;
String LockFileName;

namespace {

constexpr int OpenAttempts = 100;
constexpr uint32_t OpenRetryMs = 100;
constexpr int ReopenAttempts = 20;
constexpr uint32_t ReopenRetryMs = 25;
// Two stop bits; the port never waits itself: packet framing does its own waiting.
constexpr int StopBitCode = 2;
constexpr int16_t PortTimeoutMs = 0;

// Whether the lock file was made by this program rather than found: one found belongs
// to the program that holds the port (or to one that crashed), and a failed open must
// leave it where it is.
bool lockFileCreated = false;

// The first refusal for want of permission, and the first port held by another
// program, since they were last forgotten.
PortOpenFailure permissionRefusal;
PortOpenFailure busyPort;

bool OpenLink() {
  return OpenCommPortOverlapped(LinkPort, PortNumber, BaudRate, StopBitCode, EvenParity, EvenParity,
                                false, PortTimeoutMs);
}

void TraceStep(const char* operation, const char* step) {
  PutText(DetailStream, operation);
  PutText(DetailStream, step);
  if (PortNumber == PathPortNumber) {
    PutString(DetailStream, PortPath);
  } else {
    PutInt(DetailStream, PortNumber);
  }
}

// "lockVelantorCommPort<n>" for COM port n, as the cooperating tools look for it; a
// port named by its path has its full path in the name, '/' written as '_'
// ("lockVelantorCommPort_dev_pts_5"), so that two ports never share a lock file.
String LockFileLeaf() {
  String leaf = "lockVelantorCommPort";
  if (PortNumber != PathPortNumber) {
    StringStream name(leaf);
    PutInt(name, PortNumber);
    return leaf;
  }
  String path = FullPath(PortPath);
  for (char c : path.View()) leaf += c == '/' ? '_' : c;
  return leaf;
}

// "COM<port>:<err>:<syserr>", and on Linux the way to get access when the user may
// not open serial ports at all.
void ReportOtherOpenError() {
  PutLine(DebugStream, PortName(PortNumber), ":", LastPortErrorNumber(), ":", PortErrorText());
  if (LastPortError() == PortPermissionDenied) {
    PutText(ReportStream,
        "Serial ports need membership of the dialout group: sudo usermod -aG dialout $USER, then log in "
        "again\r\n");
  }
}

void DeleteLockFile() {
  if (!DeleteFile(LockFileName)) {
    PutLine(DebugStream, "Cannot delete lock file ", LockFileName);
    PutLine(DebugStream, LastOsError());
  }
  LockFileName.Clear();
}

// What a lock file found under the name is: an empty regular file, as every
// cooperating tool makes it, is a lock another run left (held or crashed); anything
// else, a link above all, is not one. Looked at without following links.
const char* NotALock(const String& name) {
  FileKind kind = KindOfFile(name, false);
  if (kind == FileKind::Missing) return nullptr;
  if (kind != FileKind::Regular) return FileKindText(kind);
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(name, 0, bytes) == WholeFileRead::TooLarge) return "a file with content";
  return nullptr;
}

// Made exclusively and never through a link: a name planted in the lock folder must
// never have the file it leads to truncated, nor be removed itself.
void CreateLockFile() {
  String directory = GetEnvironment("VELANTORLOCKDIR");
  if (directory.Empty()) {
    LockFileName.Clear();
    return;
  }
  PutLine(DetailStream, "OpenPort creating lock file: ", directory);
  LockFileName = Concatenate(AddSeparator(directory), LockFileLeaf());
  int descriptor = OpenDescriptor(LockFileName, FileOpening::CreateHere, 0600);
  lockFileCreated = descriptor >= 0;
  if (descriptor >= 0) {
    CloseDescriptor(descriptor);
    return;
  }
  int error = LastOsErrorNumber();
  String reason = LastOsError();
  if (error == EEXIST || error == ELOOP) {
    const char* found = NotALock(LockFileName);
    if (found == nullptr) return;
    PutLine(ReportStream, "The lock folder holds ", LockFileName, ", which is ", found,
            ", not a lock file: it is left as it is, and the port is used without a lock file");
  } else {
    PutLine(DebugStream, "Cannot create lock file ", LockFileName);
    PutLine(DebugStream, "Error: ", reason);
  }
  LockFileName.Clear();
}

}  // namespace

bool OpenPort() {
  DropLinkBytes();
  CreateLockFile();
  bool dots = false;
  for (int attempt = 1; attempt <= OpenAttempts && !ExitRequested; ++attempt) {
    TraceStep("OpenPort", " opening comm port: ");
    PutLine(DetailStream, " ", BaudRate);
    if (OpenLink()) break;
    PortError error = LastPortError();
    if (error == PortPermissionDenied && permissionRefusal.port == 0) {
      permissionRefusal = PortOpenFailure{PortNumber, error, LastPortErrorNumber(), PortSystemText()};
    }
    if (error == PortInUse || error == PortAccessDenied) {
      PutText(ReportStream, ".");
      dots = true;
      if (attempt < OpenAttempts) {
        SleepMilliseconds(OpenRetryMs);
      } else if (busyPort.port == 0) {
        busyPort = PortOpenFailure{PortNumber, error, LastPortErrorNumber(), PortSystemText()};
      }
      continue;
    }
    if (error == PortNotPresent) {
      PutLine(DebugStream, PortName(PortNumber), " is not present on this computer");
    } else if (error == PortInvalidParameter) {
      PutLine(DebugStream, PortName(PortNumber), " does not support requested baud rate");
    } else {
      ReportOtherOpenError();
    }
    break;
  }
  if (dots) PutText(ReportStream, "\r\n");
  if (!IsPortOpen() && !LockFileName.Empty() && !lockFileCreated) LockFileName.Clear();
  if (!IsPortOpen() && !LockFileName.Empty()) {
    PutLine(DetailStream, "OpenPort deleting lock file: ", LockFileName);
    DeleteLockFile();
  }
  return IsPortOpen();
}

void ClosePort() {
  if (IsPortOpen()) {
    TraceStep("ClosePort", " closing comm port: ");
    PutText(DetailStream, "\r\n");
    CloseCommPortOverlapped(LinkPort);
  }
  DropLinkBytes();
  if (!LockFileName.Empty()) {
    PutLine(DetailStream, "ClosePort deleting lock file: ", LockFileName);
    DeleteLockFile();
  }
}

bool ChangeBaudRate() {
  if (IsPortOpen()) {
    TraceStep("ChangeBaudRate", " closing comm port: ");
    PutText(DetailStream, "\r\n");
    CloseCommPortOverlapped(LinkPort);
  }
  for (int attempt = 1; attempt <= ReopenAttempts; ++attempt) {
    TraceStep("ChangeBaudRate", " opening comm port: ");
    PutLine(DetailStream, " ", BaudRate);
    if (OpenLink()) return true;
    PutText(DebugStream, "Error re-opening port: ");
    switch (LastPortError()) {
      case PortNotPresent:
        PutLine(DebugStream, PortName(PortNumber), " is not present on this computer");
        break;
      case PortAccessDenied:
      case PortInUse:
        PutLine(DebugStream, PortName(PortNumber), " is being used by another application");
        break;
      case PortInvalidParameter:
        PutLine(DebugStream, PortName(PortNumber), " does not support requested baud rate");
        return false;
      default:
        ReportOtherOpenError();
        break;
    }
    if (attempt == ReopenAttempts) {
      // The cause alone ("Error: No such file or directory") does not tell the
      // operator which port went away, nor what to do.
      FatalError(TextOf(PortName(PortNumber), " could not be opened again: ",
                        PortErrorText().View().substr(std::string_view("Error: ").size()),
                        ". Check the cable or the USB adapter, then connect again."));
    }
    SleepMilliseconds(ReopenRetryMs);
  }
  return false;
}

bool IsPortOpen() { return IsOpen(LinkPort); }

PortOpenFailure FirstPermissionRefusal() { return permissionRefusal; }

PortOpenFailure FirstBusyPort() { return busyPort; }

void ForgetRefusedPorts() {
  permissionRefusal = PortOpenFailure{};
  busyPort = PortOpenFailure{};
}

bool LinkVanished() { return IsPortOpen() && LinkPort.vanished; }

std::string_view PortOpenFailureText(PortError error) {
  switch (error) {
    case PortNotPresent: return " is not present on this computer\r\n";
    case PortAccessDenied:
    case PortInUse: return " is being used by another application\r\n";
    case PortInvalidParameter: return " does not support requested baud rate\r\n";
    default: return "";
  }
}

String PortOpenFailureMessage(const PortOpenFailure& failure) {
  std::string_view text = PortOpenFailureText(failure.error);
  if (text.size() >= 2) return TextOf(PortName(failure.port), text.substr(0, text.size() - 2));
  return TextOf(PortName(failure.port), " could not be opened: ", failure.systemText);
}

const char* PortErrorName(PortError error) {
  switch (error) {
    case PortNotPresent: return "not present";
    case PortAccessDenied:
    case PortInUse: return "in use";
    case PortPermissionDenied: return "permission denied";
    case PortInvalidParameter: return "unsupported speed";
    default: return "error";
  }
}
