/*
 * Fills the form's unit list with one line for each address in the system's order, naming each
 * unit's card type, and then selects the first line. SelectUnit rebuilds SelectedUnit from
 * scratch, reads the unit in three steps to decide the form's flags, and shows or hides the limit
 * row before refreshing the settings area. LostConnection drops the ready flags and hands clearing
 * the selection to a timer on the form's window.
 */
#include "ui/tool/unit_list.h"

#include "generic/string_utility.h"
#include "ops/commissioning_settings.h"
#include "ops/system_list.h"
#include "protocol/identification.h"
#include "protocol/remote_call.h"
#include "protocol/unit_procedures.h"
#include "runtime/console_streams.h"
#include "ui/tool/settings_area.h"
#include "ui/tool/tool_form.h"

namespace {

// The line's text is the address from IntText with 2, two spaces and the card's type name. The
// address is also stored as the line's value, which is how RefreshUnitList reads back the first
// line's unit.
void AddLine(ToolForm& form, int address, int card) {
  String text = IntText(address, 2);
  text += "  ";
  text += UnitTypeName(card).View();
  int line = ListBoxAdd(form.unitList, text.View());
  ListBoxSetValue(form.unitList, line, address);
}

}  // namespace

void RefreshUnitList(ToolForm& form) {
  ListBoxClear(form.unitList);
  const UnitInfo& connected = form.ConnectedUnit;
  // The connected unit's own address needs no read: its card number is already in ConnectedUnit.
  SystemAddresses order = OrderSystem(connected, ReportedRemoteUnits(connected));
  int own = OwnAddress(connected);
  for (int i = 0; i < order.count; ++i) {
    int address = order.addresses[i];
    if (address == own) {
      AddLine(form, address, connected.cardnumber);
      continue;
    }
    // SelectedUnit serves as scratch space for each remote read and is reset every time, so no
    // field from the previous unit carries over. SelectUnit overwrites it again at the end.
    form.SelectedUnit = UnitInfo{};
    form.SelectedUnit.unitmode = ModeSoftware;
    form.SelectedUnit.SlaveAddress = static_cast<uint8_t>(address);
    // A unit that does not answer still gets a line, with card number 0.
    if (!ReadUnitInfo(form.SelectedUnit)) form.SelectedUnit.cardnumber = 0;
    AddLine(form, address, form.SelectedUnit.cardnumber);
  }
  ListBoxSelect(form.unitList, 0);
  SelectUnit(form, static_cast<int>(ListBoxGetValue(form.unitList, 0)));
}

void SelectUnit(ToolForm& form, int address) {
  form.SelectedUnit = UnitInfo{};
  form.UnitReady = form.UnitHasSettings = form.FieldbusCapable = false;
  form.CalibrationLocked = true;
  // An address of 0 or less leaves an empty unit that is not ready, has no settings and stays
  // locked for calibration.
  if (address > 0) {
    UnitInfo& unit = form.SelectedUnit;
    unit.unitmode = ModeSoftware;
    unit.SlaveAddress = static_cast<uint8_t>(address);
    if (ReadUnitInfo(unit)) {
      // The extended read's result does not count; only the first and the advanced read decide
      // whether the unit is ready.
      ReadExtendedInfo(unit);
      if (ReadAdvancedInfo(unit)) {
        form.UnitReady = true;
        form.UnitHasSettings = HasSettings(unit);
        form.FieldbusCapable = IsFieldbusCapable(unit);
      }
    }
  }
  SettingRow& limit = form.settingRows[LimitRow];
  // The limit row needs both a unit with settings and that unit offering the row; otherwise its
  // label, edit and description are all hidden.
  bool limitShown = form.UnitHasSettings && UnitOffersRow(form.SelectedUnit, LimitRow);
  PelShow(limit.label.window, limitShown);
  PelShow(limit.edit.window, limitShown);
  PelShow(limit.description.window, limitShown);
  RefreshSettingsArea(form);
}

void LostConnection(ToolForm& form) {
  form.UnitReady = form.UnitHasSettings = false;
  // ClearSelectionTimer is set with 0 on the form's window instead of clearing the selection here.
  PelSetTimer(form.window, ClearSelectionTimer, 0);
  PutText(StandardOutput, "Lost connection to unit\r\n");
}
