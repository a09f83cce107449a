// Finding a Velantor unit on the PC's serial ports and connecting to it: the port
// named, or the search the window's Search button and the shell run alike. The lines
// the operator follows go to the console as the search goes.
#pragma once

#include "link/port_control.h"
#include "protocol/unit_info.h"
#include "runtime/string.h"

enum class ConnectOutcome {
  Connected,     // `unit` is the connected unit, fully described; the port stays open
  PortNotOpened, // the port named could not be opened
  NoUnit,        // no unit answered on any port tried
  NotConnected,  // a unit answered but the connection could not be made
  LinkVanished,  // the adapter went away or the far end hung up
};

struct ConnectResult {
  ConnectOutcome outcome;
  // PortNotOpened: why the port named did not open. NoUnit: a port of the search that
  // another program held, or that the user may not open (port 0: none).
  PortOpenFailure port;
};

// On PortNumber at BaudRate.
ConnectResult ConnectOnPort(UnitInfo& unit);
// The port named by a device path, the environment's ports, then every port; PortNumber
// is the port the unit was found on.
ConnectResult SearchAndConnect(UnitInfo& unit);
// The console line for NoUnit, and the box that tells a user who may not open serial
// ports at all what to do about it.
void ReportNoUnitFound();
// Why the connect or search did not end connected, for a closing message: "COM7 is
// being used by another application", the port that may not be opened and what to do
// about it, "Cannot find a Velantor unit" ...
String ConnectFailureText(const ConnectResult& result);
// "port not opened", "no unit" ...: for scripts.
const char* ConnectOutcomeName(ConnectOutcome outcome);
