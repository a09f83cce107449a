// The settings a weighing system is commissioned with, as the main window shows them
// in its rows and the shell lists and writes them: which settings a unit offers, what
// each is called, what a typed number becomes when it is written, and the lines that
// confirm or refuse a change. Zero and span are calibration points: the unit takes
// the load on it now as the number written, so they are written only when the
// operator confirms it (a question in the window, --calibration in the shell).
#pragma once

#include <cstdint>

#include "ops/setting_values.h"
#include "protocol/setting_access.h"
#include "protocol/unit_info.h"
#include "runtime/string.h"

enum CommissioningRow { WeightUnitsRow, CapacityRow, ResponseTimeRow, ZeroRow, SpanRow, SensitivityRow, LimitRow };
inline constexpr int CommissioningRowCount = 7;

struct CommissioningSetting {
  uint16_t number;
  const char* label;        // as the window's row is labelled: "weight capacity"
  const char* description;  // what the row says besides the unit's units text
  bool calibration;         // zero and span
};

// In the window's order.
extern const CommissioningSetting CommissioningSettings[CommissioningRowCount];

// The application whose units have a weight limit (row LimitRow).
inline constexpr uint16_t WeightIndicatorApplication = 61;

// Whether a unit with settings offers the row: the limit only on a weight indicator.
bool UnitOffersRow(const UnitInfo& unit, int row);
// The row of setting `number`; -1 for a number that is no row's.
int CommissioningRowOf(uint16_t number);

// What a typed number becomes when it is written: the weight units code and the
// response time snap to the values they take, the others are written as typed.
float ValueToWrite(int row, double typed);

// The setting's value as the unit says to show it: its decimals and count-by.
String ShownValue(const SettingRecord& record);
// The row's label with a capital: "Weight capacity".
String SettingName(int row);
// "Weight capacity set to 6000 kg": what the unit holds after the write.
String ConfirmationLine(int row, const SettingRecord& record);
// "Weight capacity: 'abc' is not a number; the unit keeps 2000 kg", `held` being the
// setting as the unit last gave it; a calibration row says that nothing was sent.
String RefusalLine(int row, TypedRefusal refusal, const String& typed, const SettingRecord& held);
// The question before a calibration point is written, naming the unit and the value.
String CalibrationQuestion(const UnitInfo& unit, int row, float value, const String& unitsText);

enum class SettingWriteResult {
  Written,         // and read back, when asked for
  WriteFailed,     // no answer: whether the unit took the value is not known
  ReadBackFailed,  // the unit answered the write, not the read that followed
};

// Writes `value` to the row's setting; with `readBack` reads it again. `record` is the
// unit's last answer: the setting after the write, or as read back.
SettingWriteResult WriteCommissioningSetting(const UnitInfo& unit, int row, float value, bool readBack,
                                             SettingRecord& record);
