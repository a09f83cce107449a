#include "ops/setting_values.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "runtime/number_format.h"
#include "runtime/stream.h"

namespace {

constexpr double LargestShown = 1e10;

float SnapCode(int code) {
  if (code < 100) code = 100;
  if (code >= 103 && code <= 109) code = 102;
  if (code > 112) code = 112;
  return static_cast<float>(code);
}

// Truncated toward zero into 16 bits, as the unit's code is held.
int UnitsCode(double value) {
  if (!(std::fabs(value) < 32768)) return value < 0 ? -32768 : 32767;
  return static_cast<int16_t>(value);
}

bool IsBlankAt(std::string_view text, size_t at) { return at < text.size() && (text[at] == ' ' || text[at] == '\t'); }
bool IsDigitAt(std::string_view text, size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; }

// Units after a number start with a letter ("kg", "mV/V"), a sign of their own ("%")
// or a character beyond ASCII ("\xB5m", "\xB0C").
bool StartsUnits(char c) {
  auto byte = static_cast<unsigned char>(c);
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '%' || byte >= 0x80;
}

// Where the number the reader takes from `text` ends, as ReadReal reads it: blanks,
// "-", digits, "." and digits, and after "E" or "e" blanks, "-" and digits. Zero when
// it finds no digit.
size_t NumberEnd(std::string_view text) {
  size_t at = 0;
  while (IsBlankAt(text, at)) ++at;
  if (at < text.size() && text[at] == '-') ++at;
  bool digits = false;
  for (; IsDigitAt(text, at); ++at) digits = true;
  if (at < text.size() && text[at] == '.') {
    for (++at; IsDigitAt(text, at); ++at) digits = true;
  }
  if (!digits) return 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t exponent = at + 1;
    while (IsBlankAt(text, exponent)) ++exponent;
    if (exponent < text.size() && text[exponent] == '-') ++exponent;
    // Without its digits the reader takes the exponent as 0: "12EU" is 12 in EU, but
    // "1e+5" is 1, which the operator did not mean; the "e" is then left to the units.
    if (IsDigitAt(text, exponent)) {
      for (at = exponent; IsDigitAt(text, at);) ++at;
    }
  }
  return at;
}

}  // namespace

String FormatSettingValue(double value, uint8_t decimals, int8_t countBy) {
  if (std::fabs(value) > LargestShown) return value >= 0 ? "+++++++" : "-------";
  String text;
  StringStream out(text);
  PutRealNumber(out, value, 0, 0, 0, 1, decimals, countBy);
  return text;
}

TypedNumber ReadTypedNumber(const String& text) {
  std::string_view typed = text.View();
  size_t at = 0;
  while (IsBlankAt(typed, at)) ++at;
  if (at == typed.size()) return {TypedRefusal::Empty, 0};
  size_t end = NumberEnd(typed);
  if (end == 0) return {TypedRefusal::NotANumber, 0};
  size_t rest = end;
  while (IsBlankAt(typed, rest)) ++rest;
  if (rest < typed.size()) {
    if (typed[rest] == ',') return {TypedRefusal::DecimalComma, 0};
    bool exponentLeft = rest == end && (typed[rest] == 'e' || typed[rest] == 'E');
    bool unitsFollow = StartsUnits(typed[rest]) && (!exponentLeft || rest + 1 == typed.size() || StartsUnits(typed[rest + 1]));
    if (!unitsFollow) return {TypedRefusal::NotOneNumber, 0};
  }
  double value = ReadReal(text);
  if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return {TypedRefusal::OutOfRange, 0};
  return {TypedRefusal::None, value};
}

String RefusalReason(TypedRefusal refusal, const String& text) {
  switch (refusal) {
    case TypedRefusal::None: return String();
    case TypedRefusal::Empty: return "no number was given";
    case TypedRefusal::NotANumber: return TextOf("'", text, "' is not a number");
    case TypedRefusal::DecimalComma:
      return TextOf("'", text, "' has a comma: type the decimal point as '.' and no thousands separator");
    case TypedRefusal::NotOneNumber:
      return TextOf("'", text, "' is not one plain number: type the decimal point as '.' and no thousands separator");
    case TypedRefusal::OutOfRange: return TextOf("'", text, "' is beyond the range of a unit's setting");
  }
  return String();
}

float SnapWeightUnits(double code) { return SnapCode(UnitsCode(code)); }

float StepWeightUnits(double code, bool up) {
  int t = UnitsCode(code);
  if (up) t = t == 102 ? 110 : t + 1;
  else t = t == 110 ? 102 : t - 1;
  return SnapCode(t);
}

float SnapResponseTime(double seconds) {
  if (seconds < 0.15) return 0.1f;
  if (seconds < 0.55) return 0.5f;
  if (seconds < 2.05) return 2.0f;
  return 5.0f;
}

// The comparisons are against the value as the unit holds it, a single-precision
// float: the stored 0.1 is a little above 0.1 and steps up to 0.5.
float StepResponseTime(double seconds, bool up) {
  if (up) {
    if (seconds < 0.1) return 0.1f;
    if (seconds < 0.5) return 0.5f;
    if (seconds < 2.0) return 2.0f;
    return 5.0f;
  }
  if (seconds > 5.0) return 5.0f;
  if (seconds > 2.0) return 2.0f;
  if (seconds > 0.5) return 0.5f;
  return 0.1f;
}
