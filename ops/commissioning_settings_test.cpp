// The commissioning settings as both front ends use them: which a unit offers, what a
// typed number becomes, and the lines and the question the operator reads.
#include "ops/commissioning_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(CommissioningSettings, WhatAUnitOffersAndWhatATypedNumberBecomes) {
  // Only product 61 offers the limit; 62, like any other product, still offers span.
  UnitInfo indicator{};
  indicator.product = WeightIndicatorApplication;
  UnitInfo other{};
  other.product = 62;
  EXPECT_TRUE(UnitOffersRow(indicator, LimitRow));
  EXPECT_FALSE(UnitOffersRow(other, LimitRow));
  EXPECT_TRUE(UnitOffersRow(other, SpanRow));
  EXPECT_EQ(CommissioningRowOf(8332), LimitRow);
  EXPECT_EQ(CommissioningRowOf(8044), WeightUnitsRow);
  // A number missing from the table maps to -1, not to a row.
  EXPECT_EQ(CommissioningRowOf(8740), -1) << "a read-out is no row";

  // Units and response time snap to their nearest allowed values, while a calibration point keeps
  // even a negative value as typed.
  EXPECT_EQ(ValueToWrite(WeightUnitsRow, 105), 102);
  EXPECT_EQ(ValueToWrite(ResponseTimeRow, 1), 2.0f);
  EXPECT_EQ(ValueToWrite(CapacityRow, 7500.4), 7500.4f);
  EXPECT_EQ(ValueToWrite(ZeroRow, -3), -3) << "a calibration point is written as typed";
}

TEST(CommissioningSettings, TheLinesAndTheQuestionNameTheSettingTheValueAndTheUnit) {
  // With a count-by of 5 and no decimals, 2000 shows as "2000". With four decimals, 2.0004f shows
  // as "2.0004".
  SettingRecord capacity;
  capacity.value = 2000;
  capacity.countby = 5;
  capacity.unitstext = "kg";
  EXPECT_EQ(ConfirmationLine(CapacityRow, capacity), "Weight capacity set to 2000 kg");
  EXPECT_EQ(RefusalLine(CapacityRow, TypedRefusal::NotANumber, "abc", capacity),
            "Weight capacity: 'abc' is not a number; the unit keeps 2000 kg");
  SettingRecord sensitivity;
  sensitivity.value = 2.0004f;
  sensitivity.decimals = 4;
  EXPECT_EQ(RefusalLine(SensitivityRow, TypedRefusal::DecimalComma, "2,1", sensitivity),
            "Sensitivity: '2,1' has a comma: type the decimal point as '.' and no thousands separator; the unit "
            "keeps 2.0004");
  // Span is a calibration row, so its refusal says nothing was sent instead of naming a held
  // value.
  EXPECT_EQ(RefusalLine(SpanRow, TypedRefusal::Empty, "", capacity), "Span: no number was given; nothing was sent");

  UnitInfo unit{};
  unit.SlaveAddress = 5;
  unit.cardnumber = 653;
  unit.information = "Silo 3 discharge";
  // The unit's information is quoted after its title only when it is present.
  EXPECT_EQ(CalibrationQuestion(unit, SpanRow, 250.5f, "kg"),
            "Calibrate the span of Velantor Unit 5 (KD6) \"Silo 3 discharge\"?\r\n"
            "The weight on the weighing system now will read 250.5 kg.");
  unit.information.Clear();
  // 0.1f shows as "0.1", its shortest round-trip text, not the longer decimal expansion of the
  // float.
  EXPECT_EQ(CalibrationQuestion(unit, ZeroRow, 0.1f, ""),
            "Calibrate the zero of Velantor Unit 5 (KD6)?\r\nThe weight on the weighing system now will read 0.1.")
      << "the value as it is sent, the float's shortest text";
}

}  // namespace
