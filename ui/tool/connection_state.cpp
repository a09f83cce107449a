/*
 * Moves the tool's main window between connected and disconnected. A Connect click opens the
 * chosen port at the settings file's speed, or disconnects when a port is already open. Search
 * drops any open link, searches with the log shown and sets the port selector from the result.
 * Both hand their ConnectOutcome to ShowConnected. EnterConnectedState reads the unit list but
 * falls back to the disconnected state if the link vanished meanwhile. The port number, speed and
 * open port are shared program state, not part of the form.
 */
#include "ui/tool/connection_state.h"

#include "link/port_control.h"
#include "ops/connect_unit.h"
#include "platform/port_names.h"
#include "runtime/console_streams.h"
#include "runtime/log.h"
#include "runtime/program_state.h"
#include "ui/tool/port_and_speed.h"
#include "ui/tool/tool_form.h"
#include "ops/tool_settings.h"
#include "ui/tool/unit_list.h"

namespace {

// A link that vanished (the adapter pulled, the far end hung up) reaches no unit any
// more: the window says so and is disconnected, rather than showing what it had read
// so far as a connected system. True when it did.
bool EndIfLinkVanished(ToolForm& form) {
  if (!LinkVanished()) return false;
  LostConnection(form);
  EnterDisconnectedState(form);
  return true;
}

void ShowConnected(ToolForm& form, ConnectOutcome outcome) {
  // NoUnit and any other outcome leave the window alone here; ConnectOnChosenPort handles NoUnit
  // itself.
  if (outcome == ConnectOutcome::LinkVanished) {
    LostConnection(form);
    EnterDisconnectedState(form);
  } else if (outcome == ConnectOutcome::Connected) {
    EnterConnectedState(form);
  }
}

void ConnectOnChosenPort(ToolForm& form) {
  if (PortNumber == 0) return;
  // The same button disconnects: with a port already open, the click closes it.
  if (IsPortOpen()) {
    EnterDisconnectedState(form);
    return;
  }
  BaudRate = SettingsFileSpeed();
  ConnectOutcome outcome = ConnectOnPort(form.ConnectedUnit).outcome;
  if (outcome == ConnectOutcome::NoUnit) {
    EnterDisconnectedState(form);
    ReportNoUnitFound();
  }
  ShowConnected(form, outcome);
}

}  // namespace

void OnConnectClick(void* form) { ConnectOnChosenPort(*static_cast<ToolForm*>(form)); }

void OnSearchClick(void* form) { Search(*static_cast<ToolForm*>(form)); }

void Search(ToolForm& form) {
  if (IsPortOpen()) EnterDisconnectedState(form);
  bool logWasVisible = form.LogVisible;
  SetLogVisible(form, true);
  // Taken before the search, which may move PortNumber. A failed search sets the selector back to
  // the path port if it started there, otherwise to the settings file's port.
  bool pathPort = PortNumber == PathPortNumber;
  ConnectOutcome outcome = SearchAndConnect(form.ConnectedUnit).outcome;
  if (outcome == ConnectOutcome::Connected || outcome == ConnectOutcome::LinkVanished) {
    SetPort(form, PortNumber);
    ShowConnected(form, outcome);
  } else {
    EnterDisconnectedState(form);
    SetPort(form, pathPort ? PathPortNumber : SettingsFilePort());
    ReportNoUnitFound();
  }
  SetLogVisible(form, logWasVisible);
}

void EnterConnectedState(ToolForm& form) {
  PelSetText(form.connectButton.window, "Disconnect");
  RefreshUnitList(form);
  // Reading the list goes over the link. If the link vanished on the way, the buttons stay
  // disabled and no "Connected" line is written.
  if (EndIfLinkVanished(form)) return;
  PelEnable(form.updateAllButton.window, true);
  PelEnable(form.saveSystemLogsButton.window, true);
  PutText(StandardOutput, "Connected\r\n");
}

void EnterDisconnectedState(ToolForm& form) {
  ClosePort();
  PelSetText(form.connectButton.window, "Connect");
  ListBoxClear(form.unitList);
  PelEnable(form.updateAllButton.window, false);
  PelEnable(form.saveSystemLogsButton.window, false);
  SelectUnit(form, 0);
  PutText(StandardOutput, "Disconnected\r\n");
}
