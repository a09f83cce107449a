/*
 * Builds and drives the main tool window. On create it sizes the client area from point
 * dimensions, lays out every control from fixed boxes in points scaled to pixels, and starts the
 * status and read-out timers; on destroy it stops all three timers and destroys the controls. Each
 * control's UserData points back at the form, so that click, delta and select callbacks can
 * recover it. The close handler either requests exit at once or, while a long operation has set
 * StopQuestion, asks first. The timer ticks refresh the status line and the read-outs and clear
 * the selection, holding back while the window is disabled or exit is requested.
 */
#include "ui/tool/tool_form.h"

#include "link/port_control.h"
#include "runtime/log.h"
#include "runtime/message_box.h"
#include "runtime/program_state.h"
#include "ui/tool/connection_state.h"
#include "ui/tool/file_commands.h"
#include "ui/tool/port_and_speed.h"
#include "ui/tool/settings_area.h"
#include "ui/tool/status_line.h"
#include "ui/tool/system_commands.h"
#include "ui/tool/unit_list.h"
#include "ui/toolkit/console/console_window.h"
#include "ui/toolkit/controls/form_trace.h"

// The one program-wide form; other files, such as the system commands, reach it by this name.
ToolForm TheToolForm;

namespace {

// The form's size, in points.
constexpr int FormWidth = 750;
// Fixed sizes: ToolFormMinMax reports these same scaled values in every size slot.
constexpr int FormHeight = 450;

// CreateControls switches the window's background colour between groups of controls, and
// FormBackground is set only after every control exists.
constexpr Colour FormBackground = Rgb(140, 215, 255);
constexpr Colour InitialBackground = Rgb(213, 240, 255);
constexpr Colour ListPanelColour = Rgb(99, 184, 255);
constexpr Colour SettingsAreaColour = Rgb(226, 245, 255);
constexpr Colour FieldColour = Rgb(235, 250, 255);

constexpr uint32_t NoWrap = SS_LEFTNOWORDWRAP;
constexpr uint32_t UnitListStyle = LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL;
constexpr uint32_t LockCheckStyle = BS_CHECKBOX | BS_LEFTTEXT;

// A layout rectangle in points, given as edges; Pixels turns it into a scaled position and size.
struct Box {
  int left, top, right, bottom;
};

// Left, top, right, bottom in points, in box order.
constexpr Box PortTextBox{10, 12, 104, 28};
constexpr Box PortArrowsBox{104, 10, 120, 30};
constexpr Box SpeedTextBox{130, 12, 224, 28};
constexpr Box SpeedArrowsBox{224, 10, 240, 30};
constexpr Box ConnectBox{255, 10, 345, 30};
constexpr Box SearchBox{350, 10, 440, 30};
constexpr Box LogBox{650, 10, 740, 30};
constexpr Box UnitListBox{10, 40, 215, 390};
constexpr Box UpdateAllBox{10, 395, 105, 415};
constexpr Box SaveSystemLogsBox{110, 395, 215, 415};
constexpr Box ListPanelBox{5, 35, 220, 420};
constexpr Box UnitTitleBox{225, 40, 645, 60};
constexpr Box MenuBox{650, 40, 740, 60};
// Three read-outs side by side, each caption box starting at the bottom edge (100) of the read-out
// above it.
constexpr Box ReadoutBoxes[3] = {{225, 70, 380, 100}, {385, 70, 575, 100}, {580, 70, 735, 100}};
constexpr Box ReadoutCaptionBoxes[3] = {{225, 100, 380, 112}, {385, 100, 575, 112}, {580, 100, 735, 112}};
constexpr Box LockLabelBox{230, 117, 315, 133};
constexpr Box LockCheckBox{320, 115, 395, 135};
constexpr Box LockStateBox{400, 117, 735, 133};
constexpr Box RefreshBox{225, 395, 305, 415};
constexpr Box GenerateModbusBox{315, 395, 430, 415};
constexpr Box GenerateFieldbusBox{435, 395, 550, 415};
constexpr Box SaveSetupBox{555, 395, 645, 415};
constexpr Box LoadSetupBox{650, 395, 740, 415};
constexpr Box SettingsPanelBox{220, 35, 745, 420};
constexpr Box StatusLineBox{5, 425, 745, 445};

// The setting rows: 30 points apart, the label and the description 16 high, the edit
// box and the arrows 20 high and two points higher.
constexpr int FirstRowTop = 147;
constexpr int RowPitch = 30;
// For example, row 2 has a label from 207 to 223, an edit box and arrows from 205 to 225, and so
// on down the form.
Box RowLabelBox(int row) { return {230, FirstRowTop + row * RowPitch, 315, FirstRowTop + row * RowPitch + 16}; }
Box RowEditBox(int row) { return {320, FirstRowTop + row * RowPitch - 2, 395, FirstRowTop + row * RowPitch + 18}; }
Box RowArrowsBox(int row) { return {395, FirstRowTop + row * RowPitch - 2, 411, FirstRowTop + row * RowPitch + 18}; }
Box RowDescriptionBox(int row) {
  // The description starts just right of the arrows (411 + 1) on rows that have them, or just
  // right of the edit box (395 + 1) on rows that don't.
  int left = SettingRowHasArrows[row] ? 412 : 396;
  return {left, FirstRowTop + row * RowPitch, 735, FirstRowTop + row * RowPitch + 16};
}

// Converts through PelScaleBox, which gives the x, y, width and height that the create calls take.
Rect Pixels(ToolForm& form, Box box) { return PelScaleBox(form.window, box.left, box.top, box.right, box.bottom); }

// Every Make helper stores the form in UserData, which is how callbacks such as OnLogClick and
// OnUnitListSelect get it back.
void MakeStatic(ToolForm& form, StdStaticControl& control, Box box, uint32_t style) {
  Rect r = Pixels(form, box);
  CreateStdStatic(control, form.window, "", style, r.x, r.y, r.width, r.height);
  control.UserData = &form;
}

// The button is created with empty text and the text is set afterwards; onClick may be null, as it
// is for the lock check box.
void MakeButton(ToolForm& form, StdButtonControl& control, Box box, std::string_view text, uint32_t style,
                void (*onClick)(void*)) {
  Rect r = Pixels(form, box);
  CreateStdButton(control, form.window, "", style, r.x, r.y, r.width, r.height);
  control.UserData = &form;
  control.OnClick = onClick;
  PelSetText(control.window, text);
}

void MakeArrows(ToolForm& form, StdUpDownControl& control, Box box, void (*onDelta)(void*, int)) {
  Rect r = Pixels(form, box);
  CreateStdUpDown(control, form.window, "", r.x, r.y, r.width, r.height);
  control.UserData = &form;
  control.OnDelta = onDelta;
}

void MakeEdit(ToolForm& form, StdEditControl& control, Box box) {
  Rect r = Pixels(form, box);
  CreateStdEdit(control, form.window, "", ES_RIGHT, r.x, r.y, r.width, r.height);
  control.UserData = &form;
}

// The font height is scaled from points. CreateControls calls this between groups: 24 before the
// read-outs, 8 before their captions, then 10 for the rest.
void SetFormFont(ToolForm& form, int points) {
  PelSetFont(form.window, "Arial", PelScaleY(form.window, points), false, false, false);
}

void OnLogClick(void* data) {
  auto& form = *static_cast<ToolForm*>(data);
  SetLogVisible(form, !form.LogVisible);
}

// With no line selected (-1), unit 0 is selected; otherwise the value stored with the line is
// passed on, not the line's index.
void OnUnitListSelect(void* data) {
  auto& form = *static_cast<ToolForm*>(data);
  int line = ListBoxSelected(form.unitList);
  SelectUnit(form, line < 0 ? 0 : static_cast<int>(ListBoxGetValue(form.unitList, line)));
}

// Controls are made in the order of the ToolForm fields. Each panel static comes after the
// controls inside its box: listPanel after the list and its buttons, settingsPanel after the
// settings area.
void CreateControls(ToolForm& form) {
  PelSetBackgroundColour(form.window, FieldColour);
  MakeStatic(form, form.portText, PortTextBox, NoWrap);
  MakeArrows(form, form.portArrows, PortArrowsBox, OnPortDelta);
  MakeStatic(form, form.speedText, SpeedTextBox, NoWrap);
  MakeArrows(form, form.speedArrows, SpeedArrowsBox, OnSpeedDelta);
  MakeButton(form, form.connectButton, ConnectBox, "Connect", BS_DEFPUSHBUTTON, OnConnectClick);
  MakeButton(form, form.searchButton, SearchBox, "Search", 0, OnSearchClick);
  MakeButton(form, form.logButton, LogBox, "Show Log", 0, OnLogClick);
  Rect list = Pixels(form, UnitListBox);
  CreateStdListBox(form.unitList, form.window, "", UnitListStyle, list.x, list.y, list.width, list.height);
  form.unitList.UserData = &form;
  form.unitList.OnSelect = OnUnitListSelect;
  MakeButton(form, form.updateAllButton, UpdateAllBox, "Update All", 0, OnUpdateAllClick);
  MakeButton(form, form.saveSystemLogsButton, SaveSystemLogsBox, "Save System Logs", 0, OnSaveSystemLogsClick);
  // Update All and Save System Logs start disabled, and the Menu button starts hidden.
  PelEnable(form.updateAllButton.window, false);
  PelEnable(form.saveSystemLogsButton.window, false);

  PelSetBackgroundColour(form.window, ListPanelColour);
  MakeStatic(form, form.listPanel, ListPanelBox, 0);

  PelSetBackgroundColour(form.window, SettingsAreaColour);
  MakeStatic(form, form.unitTitle, UnitTitleBox, NoWrap);
  MakeButton(form, form.menuButton, MenuBox, "Menu", 0, OnMenuClick);
  PelShow(form.menuButton.window, false);
  SetFormFont(form, 24);
  for (int i = 0; i < 3; ++i) MakeStatic(form, form.readouts[i], ReadoutBoxes[i], SS_RIGHT);
  SetFormFont(form, 8);
  for (int i = 0; i < 3; ++i) MakeStatic(form, form.readoutCaptions[i], ReadoutCaptionBoxes[i], SS_RIGHT);
  SetFormFont(form, 10);
  MakeStatic(form, form.lockLabel, LockLabelBox, NoWrap);
  MakeButton(form, form.lockCheck, LockCheckBox, "", LockCheckStyle, nullptr);
  MakeStatic(form, form.lockState, LockStateBox, NoWrap);
  // For each row: the label, then the edit box in FieldColour, switching back to the settings
  // colour afterwards; arrows only where SettingRowHasArrows says so; then the description. The
  // arrows are given no delta callback here.
  for (int row = 0; row < SettingRowCount; ++row) {
    SettingRow& controls = form.settingRows[row];
    MakeStatic(form, controls.label, RowLabelBox(row), NoWrap);
    PelSetBackgroundColour(form.window, FieldColour);
    MakeEdit(form, controls.edit, RowEditBox(row));
    PelSetBackgroundColour(form.window, SettingsAreaColour);
    if (SettingRowHasArrows[row]) MakeArrows(form, controls.arrows, RowArrowsBox(row), nullptr);
    MakeStatic(form, controls.description, RowDescriptionBox(row), NoWrap);
  }
  // Called only once every setting row exists.
  ConnectSettingsArea(form);
  MakeButton(form, form.refreshButton, RefreshBox, "Refresh", 0, OnRefreshClick);
  MakeButton(form, form.generateModbusButton, GenerateModbusBox, "Generate Modbus...", 0, OnGenerateModbusClick);
  MakeButton(form, form.generateFieldbusButton, GenerateFieldbusBox, "Generate Fieldbus...", 0,
             OnGenerateFieldbusClick);
  MakeButton(form, form.saveSetupButton, SaveSetupBox, "Save Setup...", 0, OnSaveSetupClick);
  MakeButton(form, form.loadSetupButton, LoadSetupBox, "Load Setup...", 0, OnLoadSetupClick);
  MakeStatic(form, form.settingsPanel, SettingsPanelBox, 0);
  MakeStatic(form, form.statusLine, StatusLineBox, NoWrap);
}

intptr_t ToolFormInitialise(PelWindow* window) {
  // The cast relies on `window` being the first field of ToolForm.
  auto& form = *reinterpret_cast<ToolForm*>(window);
  FormTrace("ToolFormInitialise");
  PelSetClientSize(form.window, PelScaleX(form.window, FormWidth), PelScaleY(form.window, FormHeight));
  PelSetTextColour(form.window, SystemColour(COLOR_WINDOWTEXT));
  PelSetBackgroundColour(form.window, InitialBackground);
  SetFormFont(form, 10);
  CreateControls(form);
  PelSetBackgroundColour(form.window, FormBackground);
  // The status line is ticked every 100 ms and the read-outs every 1000 ms; ClearSelectionTimer is
  // not started here.
  PelSetTimer(form.window, StatusTimer, StatusTimerMs);
  PelSetTimer(form.window, ReadoutTimer, ReadoutTimerMs);
  return 0;
}

// Kills all three timers, including the one-shot in case it is still pending, then destroys the
// controls in their creation order.
intptr_t ToolFormFinalise(PelWindow* window) {
  auto& form = *reinterpret_cast<ToolForm*>(window);
  FormTrace("ToolFormFinalise");
  PelKillTimer(form.window, StatusTimer);
  PelKillTimer(form.window, ReadoutTimer);
  PelKillTimer(form.window, ClearSelectionTimer);
  DestroyStdControlIfMade(form.portText);
  DestroyStdControlIfMade(form.portArrows);
  DestroyStdControlIfMade(form.speedText);
  DestroyStdControlIfMade(form.speedArrows);
  DestroyStdControlIfMade(form.connectButton);
  DestroyStdControlIfMade(form.searchButton);
  DestroyStdControlIfMade(form.logButton);
  DestroyStdControlIfMade(form.unitList);
  DestroyStdControlIfMade(form.updateAllButton);
  DestroyStdControlIfMade(form.saveSystemLogsButton);
  DestroyStdControlIfMade(form.listPanel);
  DestroyStdControlIfMade(form.unitTitle);
  DestroyStdControlIfMade(form.menuButton);
  for (auto& readout : form.readouts) DestroyStdControlIfMade(readout);
  for (auto& caption : form.readoutCaptions) DestroyStdControlIfMade(caption);
  DestroyStdControlIfMade(form.lockLabel);
  DestroyStdControlIfMade(form.lockCheck);
  DestroyStdControlIfMade(form.lockState);
  for (SettingRow& row : form.settingRows) {
    DestroyStdControlIfMade(row.label);
    DestroyStdControlIfMade(row.edit);
    DestroyStdControlIfMade(row.arrows);
    DestroyStdControlIfMade(row.description);
  }
  DestroyStdControlIfMade(form.refreshButton);
  DestroyStdControlIfMade(form.generateModbusButton);
  DestroyStdControlIfMade(form.generateFieldbusButton);
  DestroyStdControlIfMade(form.saveSetupButton);
  DestroyStdControlIfMade(form.loadSetupButton);
  DestroyStdControlIfMade(form.settingsPanel);
  DestroyStdControlIfMade(form.statusLine);
  return 0;
}

// Writes the scaled width into slots 0 and 2 and the height into slots 1 and 3, so both reported
// sizes equal the fixed form size.
intptr_t ToolFormMinMax(PelWindow* window, int32_t* sizes) {
  int width = PelScaleX(*window, FormWidth);
  int height = PelScaleY(*window, FormHeight);
  sizes[0] = sizes[2] = width;
  sizes[1] = sizes[3] = height;
  return Handled;
}

// Focus on the window always goes to the Connect button, the default push button.
intptr_t ToolFormSetFocus(PelWindow* window) {
  PelSetFocus(reinterpret_cast<ToolForm*>(window)->connectButton.window);
  return Handled;
}

// During a long operation the close box (the main window's or the log window's) asks
// before it stops the operation: a unit being updated may be left without software.
intptr_t ToolFormClose(PelWindow* window) {
  ToolForm& form = *reinterpret_cast<ToolForm*>(window);
  if (form.StopQuestion == nullptr) {
    ExitRequested = true;
    return Handled;
  }
  // Static so that a second close arriving while the box is open is swallowed instead of stacking
  // another box; once exit is requested, further closes do nothing.
  static bool asking = false;
  if (asking || ExitRequested) return Handled;
  asking = true;
  // No is the default: a stray Enter must not leave a unit half programmed.
  int style = MessageYesNo | MessageIconWarning | MessageDefaultButton2;
  bool stop = ShowMessage(String::Constant(form.StopQuestion), "Quarnet", style) == ButtonYes;
  asking = false;
  if (stop) {
    // Written to the report stream before exit is requested; the death test matches this line.
    PutText(ReportStream, "-- stop requested by the operator\r\n");
    ExitRequested = true;
  }
  return Handled;
}

// The ticks skip a window disabled by a long operation or a form of its own, so that
// nothing in it changes under the operator's feet.
bool TicksCount(ToolForm& form) { return !ExitRequested && PelIsEnabled(form.window); }

intptr_t ToolFormTimer(PelWindow* window, uintptr_t id) {
  auto& form = *reinterpret_cast<ToolForm*>(window);
  switch (id) {
    case StatusTimer:
      // A long operation's progress is the one thing that changes in a disabled window.
      if (TicksCount(form) || (!ExitRequested && form.StopQuestion != nullptr)) ShowPendingStatus(form);
      break;
    case ReadoutTimer:
      // Stopped while the read-outs are read, so that a slow unit cannot pile up ticks;
      // a tick in a disabled window only waits, and the read-outs resume after it.
      PelKillTimer(form.window, ReadoutTimer);
      if (ExitRequested) break;
      if (form.UnitReady && PelIsEnabled(form.window)) RefreshReadouts(form);
      // Re-armed whether or not the read-outs were refreshed; only a requested exit leaves the
      // timer stopped.
      PelSetTimer(form.window, ReadoutTimer, ReadoutTimerMs);
      break;
    case ClearSelectionTimer:
      // Killed first so the tick acts only once; when the window is disabled or exit is requested,
      // the clearing is dropped rather than delayed.
      PelKillTimer(form.window, ClearSelectionTimer);
      if (!TicksCount(form)) break;
      // A unit lost because the link itself is gone leaves nothing to be connected to.
      if (LinkVanished()) EnterDisconnectedState(form);
      else SelectUnit(form, 0);
      break;
  }
  return Handled;
}

// Wires the window events to the handlers above; any event not listed here has no handler in this
// table.
const PelVTable ToolFormTable{
    .OnCreate = ToolFormInitialise,
    .OnDestroy = ToolFormFinalise,
    .OnGetMinMaxInfo = ToolFormMinMax,
    .OnSetFocus = ToolFormSetFocus,
    .OnTimer = ToolFormTimer,
    .OnClose = ToolFormClose,
};

}  // namespace

// Returns false without showing anything when the window can't be made. The -1 values are passed
// for position and size, and OnCreate sets the client size itself.
bool CreateToolForm(ToolForm& form, std::string_view title, int showCommand) {
  if (!CreatePelWindow(form.window, &ToolFormTable, nullptr, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, "",
                       -1, -1, -1, -1)) {
    return false;
  }
  PelShowCommand(form.window, showCommand);
  return true;
}

void DestroyToolForm(ToolForm& form) { DestroyPelWindow(form.window); }

// The button text and the console window both follow the flag; the system commands save this flag
// before a long operation and restore it afterwards.
void SetLogVisible(ToolForm& form, bool visible) {
  form.LogVisible = visible;
  PelSetText(form.logButton.window, visible ? "Hide Log" : "Show Log");
  ShowConsole(visible ? SW_SHOW : SW_HIDE);
}
