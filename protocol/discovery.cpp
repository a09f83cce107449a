/*
 * Finds a unit on a serial port by trying three probes in a fixed order: the LPC boot ROM
 * handshake at 115200, a boot loader version query at 9600 then 115200, and a ping at
 * UnknownUnitAddress cycling five speeds over ten attempts. FindUnitOnPort runs the probes, and
 * OpenAndProbe wraps it with opening the port and closing it again when nothing answers. The three
 * Search functions only choose the port numbers: from an environment list, from the device path,
 * or the saved setting followed by ports 1 to 99. A found unit leaves its mode and address in the
 * UnitInfo, and the speed is kept through SaveConnectionBaudRate; PortNumber and LocalUnitAddress
 * are globals shared by every step.
 */
#include "protocol/discovery.h"

#include <algorithm>
#include <cstring>

#include "generic/string_utility.h"
#include "link/link_speed.h"
#include "link/packet.h"
#include "link/port_control.h"
#include "protocol/identification.h"
#include "protocol/remote_call.h"
#include "protocol/speed_negotiation.h"
#include "protocol/unit_procedures.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/operator_stop.h"
#include "runtime/program_state.h"
#include "runtime/user_settings.h"

namespace {

// Attempt n uses entry n % 5, so the ten attempts try each speed twice: attempts 0 and 5 both run
// at 19200.
constexpr uint32_t SoftwareProbeSpeeds[5] = {19200, 9600, 115200, 57600, 38400};
constexpr int SoftwareProbeAttempts = 10;
constexpr int RawBlockSize = 80;

// Callers get no result back; a failed change goes to FatalError instead of being returned.
void ChangeSpeedOrEnd(uint32_t speed, uint16_t timeout) {
  if (!ChangePacketBaudRate(speed, false, timeout, false)) FatalError("Unable to change baudrate");
}

// Raises the comm trace level for the raw boot ROM exchange and lowers it on every way out.
struct CommTraceRaised {
  CommTraceRaised() { ++CommTraceLevel; }
  ~CommTraceRaised() { --CommTraceLevel; }
};

enum class ProbeResult { Found, NotFound, PortError };

// The extra array slot lets text[got] be written even when a full 80-byte block arrives; the
// memset means a zero byte inside the reply still ends the text that strstr searches.
bool ReadRawText(char (&text)[RawBlockSize + 1], int& got) {
  std::memset(text, 0, sizeof text);
  // ReadRawBlock waits until 80 bytes or PacketTimeout, so a short reply comes back only after the
  // timeout, with fewer bytes.
  got = ReadRawBlock(reinterpret_cast<uint8_t*>(text), RawBlockSize);
  if (got < 0) {
    // The port's own failure: on Windows the thread's last system error may be another's.
    PutLine(DebugStream, "[ERROR]", PortErrorText());
    return false;
  }
  text[got] = '\0';
  return true;
}

// The in-system-programming handshake of an LPC MCU's boot ROM.
ProbeResult ProbeBootRom(UnitInfo& unit) {
  PutLine(DebugStream, "Checking for LPC chip firmware (blank chip or started with boot button pressed)");
  ChangeSpeedOrEnd(115200, MediumPacketTimeout);
  // Raised only after the speed change, so only the raw exchange is traced at the higher level.
  CommTraceRaised traced;
  const uint8_t question = '?';
  if (WriteCommPortOverlapped(LinkPort, &question, 1) <= 0) {
    PutLine(DebugStream, "<ERROR> ", PortErrorText());
    return ProbeResult::PortError;
  }
  char text[RawBlockSize + 1];
  int got = 0;
  if (!ReadRawText(text, got)) return ProbeResult::PortError;
  if (got == 0) {
    PutLine(DebugStream, "[NO DATA]");
    return ProbeResult::NotFound;
  }
  // Any bytes before the marker, such as an echo of the '?', do not stop the match.
  if (std::strstr(text, "Synchronized\r\n") == nullptr) return ProbeResult::NotFound;
  PutLine(ReportStream, "-- LPC chip firmware found");
  const char* echo = "Synchronized\r\n";
  // 14 is the length of "Synchronized\r\n": 12 letters plus CR and LF.
  WriteCommPortOverlapped(LinkPort, reinterpret_cast<const uint8_t*>(echo), 14);
  if (!ReadRawText(text, got)) return ProbeResult::PortError;
  if (std::strstr(text, "OK\r\n") == nullptr) {
    PutLine(ReportStream, "-- synchronization failed");
    return ProbeResult::NotFound;
  }
  PutLine(DebugStream, "-- synchronization succeeded");
  // Keeps the 115200 set above as the connection speed.
  SaveConnectionBaudRate();
  unit.unitmode = ModeBootRom;
  return ProbeResult::Found;
}

bool ProbeBootLoader(UnitInfo& unit) {
  AnnounceCall("ReadBootLoaderVersion");
  for (uint32_t speed : {9600u, 115200u}) {
    ChangeSpeedOrEnd(speed, ShortPacketTimeout);
    if (ReadBootLoaderVersion(unit)) {
      CallComplete();
      SaveConnectionBaudRate();
      // LoaderAddress was set to 1 by FindUnitOnPort just before the probes ran.
      unit.SlaveAddress = LocalUnitAddress = LoaderAddress;
      unit.unitmode = ModeBootLoader;
      PutLine(DebugStream, "-- found unit (velantor boot loader)");
      return true;
    }
  }
  return false;
}

bool ProbeSoftware(UnitInfo& unit) {
  PutLine(DebugStream, "Searching for unit ID...");
  // Ping uses LocalUnitAddress, so it must hold the unknown address before the loop starts.
  unit.SlaveAddress = LocalUnitAddress = UnknownUnitAddress;
  PutLine(DebugStream, "Unit ID=", Hex{LocalUnitAddress, 2});
  for (int attempt = 0; attempt < SoftwareProbeAttempts; ++attempt) {
    if (ExitRequested) FatalError("Aborted");
    ChangeSpeedOrEnd(SoftwareProbeSpeeds[attempt % 5], ShortPacketTimeout);
    // A ping with no answer moves on to the next attempt and the next speed in the table.
    if (!Ping(LocalUnitAddress)) continue;
    PutLine(DebugStream, "-- found unit ($F0)");
    SaveConnectionBaudRate();
    unit.SlaveAddress = LocalUnitAddress;
    unit.unitmode = ModeSoftware;
    GetModbusAddress(unit);
    // Copied again because GetModbusAddress runs between the two copies; SlaveAddress ends up
    // equal to whatever LocalUnitAddress holds afterwards.
    unit.SlaveAddress = LocalUnitAddress;
    return true;
  }
  PutLine(DebugStream, "-- unable to find unit");
  return false;
}

void ReportProgrammerSpeed() {
  PutLine(DebugStream, "-- programmer baud rate = ", ProgrammerBaudRate);
}

// Opens PortNumber and probes it; a port without a unit is closed again.
bool OpenAndProbe(UnitInfo& unit, bool reportEveryFailure) {
  if (OpenPort()) {
    PutLine(ReportStream, PortName(PortNumber), " opened");
    if (FindUnitOnPort(unit)) return true;
    ClosePort();
    return false;
  }
  // During a quiet scan only the in-use, access-denied and invalid-parameter failures are
  // reported; any other open error passes silently.
  PortError error = LastPortError();
  if (!reportEveryFailure && error != PortInUse && error != PortAccessDenied &&
      error != PortInvalidParameter) {
    return false;
  }
  std::string_view failure = PortOpenFailureText(error);
  if (!failure.empty()) {
    PutPieces(ReportStream, PortName(PortNumber), failure);
  } else {
    PutLine(ReportStream, PortName(PortNumber), " ERROR: ", PortErrorText());
  }
  return false;
}

}  // namespace

// Returns -1 if the port is closed or a read fails; otherwise the byte count, which is below count
// when PacketTimeout runs out or an exit is requested. Unsigned subtraction keeps elapsed right
// across tick wraparound: start 0xFFFFFFF0 and now 0x10 give 32.
int ReadRawBlock(uint8_t* buffer, int count) {
  if (!IsPortOpen()) return -1;
  uint32_t start = TickMilliseconds();
  int total = 0;
  while (total < count) {
    uint32_t elapsed = TickMilliseconds() - start;
    if (elapsed >= PacketTimeout || ExitRequested) break;
    // Whatever arrives is taken at once; nothing arriving ends the read as its time is up.
    LinkPort.device->WaitForInput(std::min<uint32_t>(PacketTimeout - elapsed, StopPollMs));
    int got = ReadCommPortOverlapped(LinkPort, buffer + total, count - total);
    if (got < 0) return -1;
    total += got;
  }
  return total;
}

// Resets the mode and LoaderAddress on every call. A port error from the boot ROM probe ends the
// search on this port, while NotFound goes on to the boot loader and then the software probe.
bool FindUnitOnPort(UnitInfo& unit) {
  unit.unitmode = ModeUnknown;
  LoaderAddress = 1;
  ProbeResult bootRom = ProbeBootRom(unit);
  if (bootRom == ProbeResult::Found) return true;
  if (bootRom == ProbeResult::PortError) return false;
  if (ProbeBootLoader(unit)) return true;
  return ProbeSoftware(unit);
}

bool SearchEnvironmentPorts(UnitInfo& unit) {
  PutLine(DebugStream, "Searching environment ports");
  // VELANTORPORTLIST takes precedence; VELANTORPORT is read only when the list is empty.
  String list = GetEnvironment("VELANTORPORTLIST");
  if (!list.Empty()) {
    PutLine(DebugStream, "   VELANTORPORTLIST: ", list);
  } else {
    list = GetEnvironment("VELANTORPORT");
    if (!list.Empty()) {
      PutLine(DebugStream, "   VELANTORPORT    : ", list);
    }
  }
  ReportProgrammerSpeed();
  while (!list.Empty()) {
    // The prefix is dropped in any letter case, and only when something follows it.
    if (list.Length() > 3 && UpperCase(Left(list, 3).View()) == "COM") list = From(list, 3);
    PortNumber = static_cast<int16_t>(ReadInt(list));
    // A zero ends the whole search, and any later entries go untried.
    if (PortNumber == 0) return false;
    if (OpenAndProbe(unit, true)) return true;
    // "COM3,COM5": after "COM" is dropped the list is "3,COM5", the separator is found at index 1,
    // and From(list, 2) leaves "COM5".
    int separator = -1;
    for (int i = 0; i < list.Length() && separator < 0; ++i) {
      if (list[i] == ',' || list[i] == ';' || list[i] == ' ') separator = i;
    }
    list = separator < 0 ? String() : From(list, separator + 1);
    // "COM3; COM5": the blank after the separator separates too.
    while (!list.Empty() && (list[0] == ',' || list[0] == ';' || list[0] == ' ')) list = From(list, 1);
  }
  return false;
}

bool SearchPathPort(UnitInfo& unit) {
  // PortNumber is set even when no path is given.
  PortNumber = PathPortNumber;
  return !PortPath.Empty() && OpenAndProbe(unit, true);
}

bool SearchAllPorts(UnitInfo& unit) {
  PutLine(DebugStream, "Searching all ports");
  // The saved port is tried first with every failure reported, and the scan then skips it.
  int saved = static_cast<int>(ReadInt(ReadUserSetting(CommPortSetting)));
  ReportProgrammerSpeed();
  if (saved != 0) {
    PortNumber = static_cast<int16_t>(saved);
    PutLine(DebugStream, PortName(PortNumber), " loaded from registry");
    if (OpenAndProbe(unit, true)) return true;
  }
  for (int port = 1; port <= 99; ++port) {
    if (port == saved) continue;
    PortNumber = static_cast<int16_t>(port);
    // The scan runs quietly, and the port that answers is stored as decimal text for the next run.
    if (OpenAndProbe(unit, false)) {
      String text;
      StringStream out(text);
      PutInt(out, port);
      WriteUserSetting(CommPortSetting, text);
      return true;
    }
  }
  return false;
}
