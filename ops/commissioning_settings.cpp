/*
 * Holds the table of the seven commissioning settings and the rules and texts built on it. The
 * table gives each row's setting number, label and calibration flag; the lookups and the lines the
 * operator reads all index into it by row. WriteCommissioningSetting is the one method that talks
 * to a unit. It sends a write through AccessSetting and, if asked, a read into the same record, so
 * the caller gets the unit's latest answer.
 */
#include "ops/commissioning_settings.h"

#include <charconv>

#include "runtime/stream.h"

// The rows follow the CommissioningRow order, so an enum value indexes this table directly. Only
// zero and span are marked as calibration points.
const CommissioningSetting CommissioningSettings[CommissioningRowCount] = {
    {8044, "weight units", "units", false},
    {8060, "weight capacity", "maximum capacity of weighing system (20mA point)", false},
    {8120, "AI1 response time", "increase to smooth out weight vibrations in the weighing system", false},
    {8910, "zero", "remove all weight from weighing system and enter 0 (4mA point)", true},
    {8912, "span", "apply known weight to weighing system and enter this value", true},
    {8124, "sensitivity", "sensitivity of loadcell", false},
    {8332, "limit", "weight limit to drive OUT9 (limit 2)", false},
};

namespace {

// " kg", or nothing for a setting without units.
String UnitsAfter(const String& unitsText) { return unitsText.Empty() ? String() : TextOf(" ", unitsText); }

// The shortest text that reads back as the same float: the number exactly as it is sent.
String SentValue(float value) {
  // 32 characters hold any float's shortest round-trip text. If to_chars fails, the question shows
  // no value instead of a wrong one.
  char digits[32];
  auto [end, fault] = std::to_chars(digits, digits + sizeof digits, value);
  return fault == std::errc() ? String::Copy(std::string_view(digits, static_cast<size_t>(end - digits))) : String();
}

}  // namespace

bool UnitOffersRow(const UnitInfo& unit, int row) {
  // Every row except LimitRow is offered to any unit.
  return row != LimitRow || unit.product == WeightIndicatorApplication;
}

int CommissioningRowOf(uint16_t number) {
  for (int row = 0; row < CommissioningRowCount; ++row) {
    if (CommissioningSettings[row].number == number) return row;
  }
  return -1;
}

float ValueToWrite(int row, double typed) {
  // The snapping happens in the called functions; the test shows 105 becoming 102 and 1 becoming
  // 2.
  if (row == WeightUnitsRow) return SnapWeightUnits(typed);
  if (row == ResponseTimeRow) return SnapResponseTime(typed);
  // Narrows the typed double to the float that is sent, for example 7500.4 to 7500.4f.
  return static_cast<float>(typed);
}

String ShownValue(const SettingRecord& record) {
  return FormatSettingValue(record.value, static_cast<uint8_t>(record.decimals), static_cast<int8_t>(record.countby));
}

String SettingName(int row) {
  String name = String::Copy(CommissioningSettings[row].label);
  // Only an ASCII lowercase first letter is raised, so "weight capacity" becomes "Weight
  // capacity".
  if (name[0] >= 'a' && name[0] <= 'z') name.WritableData()[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

String ConfirmationLine(int row, const SettingRecord& record) {
  return TextOf(SettingName(row), " set to ", ShownValue(record), UnitsAfter(record.unitstext));
}

String RefusalLine(int row, TypedRefusal refusal, const String& typed, const SettingRecord& held) {
  String line = TextOf(SettingName(row), ": ", RefusalReason(refusal, typed));
  // A calibration row is written only after confirmation, so a refused entry never reached the
  // unit and there is no held value worth naming.
  if (CommissioningSettings[row].calibration) return TextOf(line, "; nothing was sent");
  return TextOf(line, "; the unit keeps ", ShownValue(held), UnitsAfter(held.unitstext));
}

String CalibrationQuestion(const UnitInfo& unit, int row, float value, const String& unitsText) {
  String named = UnitTitle(unit.SlaveAddress, unit.cardnumber);
  if (!unit.information.Empty()) named = TextOf(named, " \"", unit.information, "\"");
  return TextOf("Calibrate the ", CommissioningSettings[row].label, " of ", named,
                "?\r\nThe weight on the weighing system now will read ", SentValue(value), UnitsAfter(unitsText), ".");
}

SettingWriteResult WriteCommissioningSetting(const UnitInfo& unit, int row, float value, bool readBack,
                                             SettingRecord& record) {
  uint16_t number = CommissioningSettings[row].number;
  // Clears fields left from an earlier answer. Otherwise a failed read could leave a stale value
  // in the record.
  record = SettingRecord{};
  record.value = value;
  if (!AccessSetting(unit, number, SettingWrite, record)) return SettingWriteResult::WriteFailed;
  // The read runs only after a successful write, and it overwrites the record with what the unit
  // now holds.
  if (readBack && !AccessSetting(unit, number, SettingRead, record)) return SettingWriteResult::ReadBackFailed;
  return SettingWriteResult::Written;
}
