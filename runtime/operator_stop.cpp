/*
 * Keeps one piece of stop advice in a file-local string and appends it to the stop message and to
 * failure messages. It also offers a pause that looks at ExitRequested at least every StopPollMs.
 * Advice stays until ClearStopAdvice or the next SetStopAdvice.
 */
#include "runtime/operator_stop.h"

#include <algorithm>

#include "runtime/clock.h"
#include "runtime/program_state.h"

namespace {
String advice;
}  // namespace

void SetStopAdvice(const String& text) { advice = text; }

void ClearStopAdvice() { advice = String(); }

String StopMessage() {
  String message = "Stopped by the operator";
  if (!advice.Empty()) {
    message.Append(". ");
    message.Append(advice.View());
  }
  return message;
}

String FailureMessage(const String& failure) {
  if (advice.Empty()) return failure;
  std::string_view text = failure.View();
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  String message = String::Copy(text);
  message.Append(". ");
  message.Append(advice.View());
  return message;
}

bool PauseUnlessStopped(uint32_t milliseconds) {
  uint32_t start = TickMilliseconds();
  for (;;) {
    if (ExitRequested) return false;
    // Unsigned subtraction gives the right span even when the tick counter wraps between the two
    // readings.
    uint32_t spent = TickMilliseconds() - start;
    if (spent >= milliseconds) return true;
    // Sleeps at most StopPollMs, or only what is left: a pause of 120 ms sleeps about 50, 50, then
    // 20.
    SleepMilliseconds(std::min(milliseconds - spent, StopPollMs));
  }
}
