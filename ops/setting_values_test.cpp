// Settings as they are shown and typed: the formatter's rounding to the count-by, the
// overflow marks, what a typed text is read as or why it is refused, and the snapping
// and stepping of the two settings that take only a few values.
#include <gtest/gtest.h>

#include "ops/setting_values.h"

namespace {

TEST(SettingValuesTest, FormatSettingValue) {
  struct Case {
    double value;
    uint8_t decimals;
    int8_t countBy;
    const char* shown;
  };
  const Case cases[] = {
      {123.47, 1, 5, "123.5"},  {1234, 0, 10, "1230"},   {2.0, 2, 1, "2.00"},
      {2e10, 1, 1, "+++++++"},  {-2e10, 0, 1, "-------"}, {1e10, 0, 1, "10000000000"},
      {-3.25, 1, 1, "-3.3"},    {0, 0, 1, "0"},          {1250.3, 1, 5, "1250.5"},
      {7.0, 0, -56, "7"},       {0.5, 1, 0, "0.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatSettingValue(c.value, c.decimals, c.countBy), c.shown)
        << c.value << " " << int{c.decimals} << " " << int{c.countBy};
  }
}

// What the setting reader takes is written; what it would read as another number than
// the text shows, or as none, is refused.
TEST(SettingValuesTest, ReadTypedNumber) {
  using enum TypedRefusal;
  struct Case {
    const char* text;
    TypedRefusal refusal;
    double value;
  };
  const Case cases[] = {
      {"105", None, 105},         {"12.5kg", None, 12.5},       {" \t-2.5", None, -2.5},
      {"250 kg", None, 250},      {"2.5E-1", None, 0.25},        {"1e3", None, 1000},
      {".5", None, 0.5},          {"7.", None, 7},               {"2.0004 mV/V", None, 2.0004},
      {"12EU", None, 12},         {"3e", None, 3},               {"80%", None, 80},
      {"3.4e38", None, 3.4e38},   {"1e-50", None, 1e-50},        {"", Empty, 0},
      {"  \t", Empty, 0},         {"abc", NotANumber, 0},        {"kg 5", NotANumber, 0},
      {"+3", NotANumber, 0},      {"-", NotANumber, 0},          {".", NotANumber, 0},
      {"1,5", DecimalComma, 0},   {"1 ,5", DecimalComma, 0},     {"6,000", DecimalComma, 0},
      {"12 500", NotOneNumber, 0}, {"1.500.000", NotOneNumber, 0}, {"1e+5", NotOneNumber, 0},
      {"1/2", NotOneNumber, 0},   {"5-", NotOneNumber, 0},       {"1e999", OutOfRange, 0},
      {"-1e999", OutOfRange, 0},  {"3.5e38", OutOfRange, 0},
  };
  for (const Case& c : cases) {
    TypedNumber number = ReadTypedNumber(String::Copy(c.text));
    EXPECT_EQ(number.refusal, c.refusal) << c.text;
    EXPECT_DOUBLE_EQ(number.value, c.value) << c.text;
  }
  EXPECT_EQ(RefusalReason(NotANumber, "abc"), "'abc' is not a number");
  EXPECT_EQ(RefusalReason(Empty, ""), "no number was given");
}

TEST(SettingValuesTest, WeightUnitsSnapAndStepOverTheMissingCodes) {
  struct Case {
    double typed;
    float written;
  };
  const Case snaps[] = {{105, 102}, {103, 102}, {109, 102}, {110, 110}, {99, 100}, {0, 100},
                        {113, 112}, {111.9, 111}, {-5, 100}, {1e9, 112}};
  for (const Case& c : snaps) EXPECT_EQ(SnapWeightUnits(c.typed), c.written) << c.typed;
  EXPECT_EQ(StepWeightUnits(102, true), 110);
  EXPECT_EQ(StepWeightUnits(110, false), 102);
  EXPECT_EQ(StepWeightUnits(112, true), 112);
  EXPECT_EQ(StepWeightUnits(100, false), 100);
  EXPECT_EQ(StepWeightUnits(100, true), 101);
  EXPECT_EQ(StepWeightUnits(111, false), 110);
}

TEST(SettingValuesTest, ResponseTimeSnapsAndStepsToItsFourValues) {
  struct Case {
    double typed;
    float written;
  };
  const Case snaps[] = {{1, 2.0f}, {0.3, 0.5f}, {0, 0.1f}, {0.14, 0.1f}, {0.55, 2.0f}, {2.05, 5.0f}, {100, 5.0f}};
  for (const Case& c : snaps) EXPECT_EQ(SnapResponseTime(c.typed), c.written) << c.typed;
  // Stepped from the values as the unit stores them, single precision.
  const float steps[] = {0.1f, 0.5f, 2.0f, 5.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(StepResponseTime(steps[i], true), steps[i < 3 ? i + 1 : 3]) << steps[i];
    EXPECT_EQ(StepResponseTime(steps[i], false), steps[i > 0 ? i - 1 : 0]) << steps[i];
  }
  EXPECT_EQ(StepResponseTime(0.05, true), 0.1f);
  EXPECT_EQ(StepResponseTime(7, false), 5.0f);
}

}  // namespace
