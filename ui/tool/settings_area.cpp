#include "ui/tool/settings_area.h"

#include <utility>

#include "generic/string_utility.h"
#include "ops/commissioning_settings.h"
#include "protocol/setting_access.h"
#include "runtime/console_streams.h"
#include "runtime/log.h"
#include "runtime/message_box.h"
#include "runtime/stream.h"
#include "ui/tool/tool_form.h"
#include "ui/tool/unit_list.h"

namespace {

constexpr uint16_t ReadoutSettings[3] = {8740, 8700, 8800};

// A calibration question's default is Cancel: Enter alone sends nothing.
constexpr int CalibrationQuestionStyle = MessageOkCancel | MessageIconQuestion | MessageDefaultButton2;

// A call that fails loses the unit: the view goes on with the record as it was cleared.
bool Access(ToolForm& form, uint16_t number, uint8_t access, SettingRecord& record) {
  if (AccessSetting(form.SelectedUnit, number, access, record)) return true;
  LostConnection(form);
  return false;
}

SettingRecord Read(ToolForm& form, uint16_t number) {
  SettingRecord record;
  Access(form, number, SettingRead, record);
  return record;
}

void EnableRow(SettingRow& row, int index, bool enable) {
  PelEnable(row.label.window, enable);
  PelEnable(row.edit.window, enable);
  if (SettingRowHasArrows[index]) PelEnable(row.arrows.window, enable);
  PelEnable(row.description.window, enable);
}

// Writes `value` to the row's setting; with `readBack`, reads it again and shows what
// the unit holds now. The status line confirms what the unit took: "Weight capacity
// set to 6000 kg".
void WriteRow(ToolForm& form, int row, float value, bool readBack) {
  SettingRecord record;
  SettingWriteResult result = WriteCommissioningSetting(form.SelectedUnit, row, value, readBack, record);
  if (result != SettingWriteResult::Written) LostConnection(form);
  if (result == SettingWriteResult::WriteFailed) return;
  form.RowSettings[row] = record;
  if (readBack && result == SettingWriteResult::Written) {
    PelSetText(form.settingRows[row].edit.window, ShownValue(record).View());
  }
  PutLine(StandardOutput, ConfirmationLine(row, record));
}

// The row's text as the number to write. Text that is no number the unit can take
// sends nothing: the status line says why, and the row shows again what the unit
// holds (a calibration row: nothing).
bool TypedValue(ToolForm& form, int row, double& value) {
  PelWindow& edit = form.settingRows[row].edit.window;
  String typed = PelGetText(edit);
  TypedNumber number = ReadTypedNumber(typed);
  if (number.refusal == TypedRefusal::None) {
    value = number.value;
    return true;
  }
  const SettingRecord& held = form.RowSettings[row];
  PutLine(StandardOutput, RefusalLine(row, number.refusal, typed, held));
  PelSetText(edit, CommissioningSettings[row].calibration ? std::string_view() : ShownValue(held).View());
  return false;
}

// A calibration point is written only after the operator confirms the unit and the
// value in a question; the box is emptied either way.
void WriteCalibration(ToolForm& form, int row) {
  double typed = 0;
  if (!TypedValue(form, row, typed)) return;
  float value = ValueToWrite(row, typed);
  String question = CalibrationQuestion(form.SelectedUnit, row, value, form.RowSettings[row].unitstext);
  if (ShowMessage(question, "Quarnet", CalibrationQuestionStyle) == ButtonOk) {
    WriteRow(form, row, value, false);
  } else {
    PutLine(StandardOutput, SettingName(row), ": cancelled; nothing was sent");
  }
  PelSetText(form.settingRows[row].edit.window, "");
}

// The row handlers: each edit box and arrow carries the form as its user data.
template <int row>
void OnRowEnter(void* data) {
  auto& form = *static_cast<ToolForm*>(data);
  StdEditControl& edit = form.settingRows[row].edit;
  if (CommissioningSettings[row].calibration) return WriteCalibration(form, row);
  // The others send only what the operator changed.
  double typed = 0;
  if (!EditModified(edit) || !TypedValue(form, row, typed)) return;
  // The weight units change the units text of every row: the whole area is read again.
  bool weightUnits = row == WeightUnitsRow;
  WriteRow(form, row, ValueToWrite(row, typed), !weightUnits);
  if (weightUnits) RefreshSettingsArea(form);
}

// A negative delta is the upper arrow.
void OnWeightUnitsArrows(void* data, int delta) {
  auto& form = *static_cast<ToolForm*>(data);
  double typed = 0;
  if (!TypedValue(form, WeightUnitsRow, typed)) return;
  WriteRow(form, WeightUnitsRow, StepWeightUnits(typed, delta < 0), false);
  RefreshSettingsArea(form);
}

void OnResponseTimeArrows(void* data, int delta) {
  auto& form = *static_cast<ToolForm*>(data);
  double typed = 0;
  if (!TypedValue(form, ResponseTimeRow, typed)) return;
  WriteRow(form, ResponseTimeRow, StepResponseTime(typed, delta < 0), true);
}

void OnLockClick(void* data) {
  auto& form = *static_cast<ToolForm*>(data);
  form.CalibrationLocked = !form.CalibrationLocked;
  RefreshSettingsArea(form);
}

template <int... rows>
void ConnectRows(ToolForm& form, std::integer_sequence<int, rows...>) {
  ((form.settingRows[rows].edit.OnEnter = OnRowEnter<rows>), ...);
}

}  // namespace

void ConnectSettingsArea(ToolForm& form) {
  ConnectRows(form, std::make_integer_sequence<int, SettingRowCount>());
  form.settingRows[WeightUnitsRow].arrows.OnDelta = OnWeightUnitsArrows;
  form.settingRows[ResponseTimeRow].arrows.OnDelta = OnResponseTimeArrows;
  form.lockCheck.OnClick = OnLockClick;
}

void RefreshSettingsArea(ToolForm& form) {
  String edits[SettingRowCount];
  String descriptions[SettingRowCount];
  for (int i = 0; i < SettingRowCount; ++i) {
    descriptions[i] = String::Copy(CommissioningSettings[i].description);
    form.RowSettings[i] = SettingRecord{};
  }
  String unitTitle, applicationName;
  if (form.UnitReady) {
    unitTitle = form.SelectedUnit.information;
    applicationName = ApplicationName(form.SelectedUnit.product, form.SelectedUnit.cardnumber);
  }
  if (form.UnitReady && form.UnitHasSettings) {
    for (int i = 0; i < SettingRowCount; ++i) {
      if (!UnitOffersRow(form.SelectedUnit, i)) continue;
      SettingRecord record = Read(form, CommissioningSettings[i].number);
      form.RowSettings[i] = record;
      descriptions[i] = record.unitstext;
      descriptions[i] += " - ";
      descriptions[i] += CommissioningSettings[i].description;
      if (!CommissioningSettings[i].calibration) edits[i] = ShownValue(record);
    }
  }

  // The selected unit in view: its text and application, then what it is and runs.
  String title;
  if (form.UnitReady) {
    const UnitInfo& unit = form.SelectedUnit;
    title = unitTitle;
    title += " (";
    title += applicationName.View();
    title += ") - ";
    title += ModelName(unit.cardnumber).View();
    title += " ";
    title += VersionReleaseText(unit.softwareversion, unit.softwarebuild).View();
    title += ", serial ";
    title += IntText(unit.serialnumber).View();
  }
  PelSetText(form.unitTitle.window, title.View());
  PelSetText(form.lockLabel.window, "calibration");
  PelSetText(form.lockState.window, form.CalibrationLocked ? "locked" : "unlocked");
  ButtonSetCheck(form.lockCheck, form.CalibrationLocked);
  for (int i = 0; i < SettingRowCount; ++i) {
    SettingRow& row = form.settingRows[i];
    PelSetText(row.label.window, CommissioningSettings[i].label);
    PelSetText(row.edit.window, edits[i].View());
    PelSetText(row.description.window, descriptions[i].View());
  }

  // Taken after the reads: a read that failed has cleared them.
  bool rowsOpen = form.UnitHasSettings && !form.CalibrationLocked;
  for (int i = 0; i < SettingRowCount; ++i) EnableRow(form.settingRows[i], i, rowsOpen);
  PelEnable(form.unitTitle.window, form.UnitReady);
  PelEnable(form.lockLabel.window, form.UnitHasSettings);
  PelEnable(form.lockCheck.window, form.UnitHasSettings);
  PelEnable(form.lockState.window, form.UnitHasSettings);
  PelEnable(form.menuButton.window, form.UnitHasSettings);
  PelEnable(form.refreshButton.window, form.UnitHasSettings);
  PelEnable(form.generateModbusButton.window, form.UnitHasSettings);
  PelEnable(form.saveSetupButton.window, form.UnitHasSettings);
  PelEnable(form.loadSetupButton.window, form.UnitHasSettings);
  PelEnable(form.generateFieldbusButton.window, form.FieldbusCapable);
  RefreshReadouts(form);
}

void RefreshReadouts(ToolForm& form) {
  String texts[3];
  if (form.UnitHasSettings) {
    for (int i = 0; i < 3; ++i) {
      SettingRecord record = Read(form, ReadoutSettings[i]);
      texts[i] = ShownValue(record);
      texts[i] += record.unitstext.View();
    }
  }
  for (int i = 0; i < 3; ++i) {
    PelSetText(form.readouts[i].window, texts[i].View());
    PelEnable(form.readouts[i].window, form.UnitHasSettings);
    String caption = form.UnitHasSettings ? TextOf("setting ", ReadoutSettings[i]) : String();
    PelSetText(form.readoutCaptions[i].window, caption.View());
    PelEnable(form.readoutCaptions[i].window, form.UnitHasSettings);
  }
}
