// How a unit's setting is shown and how what the operator types becomes a value to
// write: the value with the unit's decimals and count-by; a typed text read as a
// number the unit's 32-bit float holds, or refused with the reason; and the two
// settings that take only a few values (the weight units code and the response time),
// snapped to them and stepped through them by the arrows.
#pragma once

#include <cstdint>

#include "runtime/string.h"

// Beyond 1e10 in magnitude: "+++++++" or "-------". Otherwise `decimals` places, "-"
// only for negatives, and a count-by above 1 rounds to its multiples.
String FormatSettingValue(double value, uint8_t decimals, int8_t countBy);

// Why a typed text is no value to write. A unit must never receive a number the
// operator did not mean, so whatever the setting reader would read as another number
// than the text shows, or as none, is refused.
enum class TypedRefusal : uint8_t {
  None,
  Empty,         // nothing but blanks
  NotANumber,    // it does not start with a number: "abc", "+3", "kg 5"
  DecimalComma,  // "1,5": a decimal comma or a thousands separator, where the reader stops
  NotOneNumber,  // figures go on after the number, which the reader drops: "12 500", "1.500.000", "1e+5"
  OutOfRange,    // beyond what the unit's 32-bit float holds: "1e999"
};

struct TypedNumber {
  TypedRefusal refusal = TypedRefusal::None;
  double value = 0;  // without a refusal: the number read, which a 32-bit float holds
};

// The setting reader's number (leading blanks, "-", digits, "." and digits, an
// exponent) at the start of `text`; its units may follow it ("12.5kg", "250 kg").
TypedNumber ReadTypedNumber(const String& text);
// The refusal for the operator: "'abc' is not a number".
String RefusalReason(TypedRefusal refusal, const String& text);

// The weight units codes run 100 to 102 and 110 to 112.
float SnapWeightUnits(double code);
float StepWeightUnits(double code, bool up);
// The response time takes 0.1, 0.5, 2.0 or 5.0 seconds.
float SnapResponseTime(double seconds);
float StepResponseTime(double seconds, bool up);
