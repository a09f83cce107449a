#include "ops/connect_unit.h"

#include <cstring>

#include "platform/port_names.h"
#include "protocol/connection.h"
#include "protocol/discovery.h"
#include "protocol/identification.h"
#include "runtime/console_streams.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/message_box.h"
#include "runtime/program_state.h"

namespace {

// Without the right to open serial ports no unit is ever found.
String PermissionRefusalText(const PortOpenFailure& refusal) {
  String text = "Cannot open ";
  text += DevicePathForPort(refusal.port).View();
  text += ": ";
  text += std::strerror(refusal.systemErrorNumber);
  text += ". Add your user to the dialout group (sudo usermod -aG dialout $USER), then log in again.";
  return text;
}

// The console's lines pass unseen: a box names the device and what the operator can
// do about it.
void ShowPermissionRefusal() {
  PortOpenFailure refusal = FirstPermissionRefusal();
  if (refusal.port != 0) ShowMessage(PermissionRefusalText(refusal), "Error", MessageIconError);
}

// Where cooperating tools look for the port's lock file.
void ReportLockFolder() {
  String folder = GetEnvironment("VELANTORLOCKDIR");
  if (folder.Empty()) return;
  PutLine(ReportStream, "   VELANTORLOCKDIR : ", folder);
}

void ReportOpenFailure() {
  std::string_view failure = PortOpenFailureText(LastPortError());
  if (!failure.empty()) {
    PutPieces(ReportStream, PortName(PortNumber), failure);
  } else {
    PutLine(ReportStream, PortName(PortNumber), " ERROR:", PortSystemText());
  }
}

// The unit found on the open port becomes the connected unit, its full description read.
ConnectOutcome ConnectFoundUnit(UnitInfo& unit) {
  if (!Connect(unit)) return LinkVanished() ? ConnectOutcome::LinkVanished : ConnectOutcome::NotConnected;
  ReadExtendedInfo(unit);
  ReadAdvancedInfo(unit);
  return LinkVanished() ? ConnectOutcome::LinkVanished : ConnectOutcome::Connected;
}

// A search that found a unit and then lost the link ends there: the next search would
// find the same adapter gone.
bool Ends(ConnectOutcome outcome) { return outcome == ConnectOutcome::Connected || outcome == ConnectOutcome::LinkVanished; }

// Why a search may have missed a unit: a port it could not open.
PortOpenFailure RefusedPort() {
  PortOpenFailure refusal = FirstPermissionRefusal();
  return refusal.port != 0 ? refusal : FirstBusyPort();
}

ConnectOutcome SearchWith(UnitInfo& unit, bool (*search)(UnitInfo& unit)) {
  // A unit found but not connected leaves its port open; the next search opens its own.
  if (IsPortOpen()) ClosePort();
  if (!search(unit)) return ConnectOutcome::NoUnit;
  return ConnectFoundUnit(unit);
}

}  // namespace

ConnectResult ConnectOnPort(UnitInfo& unit) {
  ReportLockFolder();
  ForgetRefusedPorts();
  if (!OpenPort()) {
    PortOpenFailure failure{PortNumber, LastPortError(), LastPortErrorNumber(), PortSystemText()};
    ReportOpenFailure();
    ShowPermissionRefusal();
    return ConnectResult{ConnectOutcome::PortNotOpened, failure};
  }
  PutLine(ReportStream, PortName(PortNumber), " opened");
  if (!FindUnitOnPort(unit)) return ConnectResult{ConnectOutcome::NoUnit, PortOpenFailure{}};
  return ConnectResult{ConnectFoundUnit(unit), PortOpenFailure{}};
}

ConnectResult SearchAndConnect(UnitInfo& unit) {
  ReportLockFolder();
  ForgetRefusedPorts();
  ConnectOutcome outcome = ConnectOutcome::NoUnit;
  if (PortNumber == PathPortNumber) outcome = SearchWith(unit, SearchPathPort);
  if (!Ends(outcome)) outcome = SearchWith(unit, SearchEnvironmentPorts);
  if (!Ends(outcome)) outcome = SearchWith(unit, SearchAllPorts);
  return ConnectResult{outcome, outcome == ConnectOutcome::NoUnit ? RefusedPort() : PortOpenFailure{}};
}

String ConnectFailureText(const ConnectResult& result) {
  const PortOpenFailure& port = result.port;
  if (port.port != 0 && port.error == PortPermissionDenied) return PermissionRefusalText(port);
  switch (result.outcome) {
    case ConnectOutcome::PortNotOpened:
      return PortOpenFailureMessage(port);
    case ConnectOutcome::NoUnit:
      if (port.port == 0) return "Cannot find a Velantor unit";
      return TextOf("Cannot find a Velantor unit; ", PortOpenFailureMessage(port));
    case ConnectOutcome::NotConnected:
      return TextOf("A unit answered on ", PortName(PortNumber), ", but the connection to it could not be made");
    case ConnectOutcome::LinkVanished:
      return TextOf(PortName(PortNumber), " went away: check the cable or the USB adapter, then connect again");
    case ConnectOutcome::Connected:
      break;
  }
  return String();
}

const char* ConnectOutcomeName(ConnectOutcome outcome) {
  switch (outcome) {
    case ConnectOutcome::Connected: return "connected";
    case ConnectOutcome::PortNotOpened: return "port not opened";
    case ConnectOutcome::NoUnit: return "no unit";
    case ConnectOutcome::NotConnected: return "not connected";
    case ConnectOutcome::LinkVanished: return "link vanished";
  }
  return "";
}

void ReportNoUnitFound() {
  PutLine(ReportStream, "-- cannot find a Velantor unit");
  ShowPermissionRefusal();
}
