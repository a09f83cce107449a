/*
 * Runs Save System Logs through ExtractDebugLogsFromUnits and turns its result into the text the
 * front ends show. SaveLogs keeps a WorkingScope open for the run and records the log folder
 * beside the extraction result. LogsNotSaved turns the refusal and each unit's outcome into one
 * line per failure. EveryLogSaved and SaveLogsReport are both built on those lines, so a line
 * added there changes the yes/no answer and the message together. LogKindName and LogResultName
 * give the names scripts use.
 */
#include "ops/save_logs.h"

#include "runtime/log.h"

namespace {

// A unit that did not answer is named by its address alone ("Velantor Unit 12"); any other gets
// UnitTitle with its card, as "Velantor Unit 5 (KD6)".
String UnitName(const UnitLogsOutcome& unit) {
  if (unit.result == UnitLogsResult::NotAnswering) return TextOf("Velantor Unit ", unit.address);
  return UnitTitle(unit.address, unit.cardnumber);
}

// "configuration log (file 0131)", "debug log 0200".
String LogName(const LogOutcome& log) {
  // Debug falls through to the return after the switch, which also covers a value outside the
  // three kinds; the file shows as four hex digits, 0x200 as "0200".
  switch (log.kind) {
    case LogKind::Configuration: return TextOf("configuration log (file ", Hex{log.file, 4}, ")");
    case LogKind::Crash: return TextOf("crash log (file ", Hex{log.file, 4}, ")");
    case LogKind::Debug: break;
  }
  return TextOf("debug log ", Hex{log.file, 4});
}

// The text for a run that the connected unit refused as a whole; None gives an empty string, which
// LogsNotSaved never asks for because it checks the refusal first.
String RefusalText(const LogExtractionResult& logs) {
  switch (logs.refusal) {
    case LogRunRefusal::NotInSoftware: return "the unit on the port is not running its software: no logs can be read";
    case LogRunRefusal::SoftwareTooOld:
      return "the unit on the port runs software before 6.00: logs are read from systems on 6.00 or later";
    case LogRunRefusal::NotListed:
      return TextOf("the unit on the port did not list the units of its system: ", FileReadFaultText(logs.listFault));
    case LogRunRefusal::None: break;
  }
  return String();
}

// NotAnswering and SoftwareTooOld each give one line and return before the logs are looked at.
// Otherwise each Failed log gives a line, Saved and Absent give none, and a debug list that could
// not be read adds one more.
void AddUnitLines(const UnitLogsOutcome& unit, std::vector<String>& lines) {
  String prefix = TextOf(UnitName(unit), ": ");
  if (unit.result == UnitLogsResult::NotAnswering) {
    lines.push_back(TextOf(prefix, "did not answer, none of its logs was read"));
    return;
  }
  if (unit.result == UnitLogsResult::SoftwareTooOld) {
    lines.push_back(TextOf(prefix, "runs software ", VersionText(unit.softwareversion),
                                "; logs are read from 6.01 on"));
    return;
  }
  for (const LogOutcome& log : unit.logs) {
    if (log.result != LogResult::Failed) continue;
    lines.push_back(TextOf(prefix, LogName(log), " could not be read: ", FileReadFaultText(log.cause)));
  }
  if (unit.debugListFault != FileReadFault::None) {
    lines.push_back(TextOf(prefix, "its list of debug logs could not be read: ",
                                FileReadFaultText(unit.debugListFault)));
  }
}

}  // namespace

SaveLogsResult SaveLogs(UnitInfo& local, const OperationHooks& hooks) {
  // The scope spans the whole extraction, so the hooks see the run as working until the result is
  // built.
  WorkingScope working(hooks);
  SaveLogsResult result;
  result.logs = ExtractDebugLogsFromUnits(local);
  result.folder = SystemLogFolder();
  return result;
}

std::vector<String> LogsNotSaved(const SaveLogsResult& result) {
  std::vector<String> lines;
  if (result.logs.refusal != LogRunRefusal::None) lines.push_back(RefusalText(result.logs));
  // Units are reported in the order the extraction lists them, after any refusal line.
  for (const UnitLogsOutcome& unit : result.logs.units) AddUnitLines(unit, lines);
  return lines;
}

bool EveryLogSaved(const SaveLogsResult& result) { return LogsNotSaved(result).empty(); }

String SaveLogsReport(const SaveLogsResult& result) {
  std::vector<String> missing = LogsNotSaved(result);
  if (missing.empty()) {
    return TextOf("The system logs from all units have been saved into the following folder:-\r\n\r\n",
                       result.folder);
  }
  // Each line ends with ';' or '.', so that the message still reads on one line.
  String message = "Not saved:\r\n";
  // With three missing lines the first two end in ";\r\n" and the last in ".\r\n".
  for (size_t i = 0; i < missing.size(); ++i) {
    message += missing[i].View();
    message += i + 1 < missing.size() ? ";\r\n" : ".\r\n";
  }
  // After a refusal the message stops here, without the sentence about other logs and the folder.
  if (result.logs.refusal != LogRunRefusal::None) return message;
  message += "\r\nThe other system logs have been saved into the following folder:-\r\n\r\n";
  message += result.folder.View();
  return message;
}

std::string_view LogKindName(LogKind kind) {
  switch (kind) {
    case LogKind::Configuration: return "configuration";
    case LogKind::Crash: return "crash";
    case LogKind::Debug: return "debug";
  }
  // Reached only by a value outside the enum's three kinds.
  return "";
}

std::string_view LogResultName(LogResult result) {
  switch (result) {
    case LogResult::Saved: return "saved";
    case LogResult::Absent: return "absent";
    case LogResult::Failed: return "failed";
  }
  // Reached only by a value outside the enum's three results.
  return "";
}
