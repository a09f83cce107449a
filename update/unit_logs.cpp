#include "protocol/identification.h"
#include "protocol/unit_procedures.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/operation_progress.h"
#include "runtime/path.h"
#include "runtime/program_state.h"
#include "runtime/replace_file.h"
#include "runtime/user_folders.h"
#include "transfer/file_transfer_report.h"
#include "transfer/remote_file.h"
#include "update/log_extraction.h"

namespace {

constexpr uint8_t LogDrive = 1;
constexpr uint16_t ConfigurationLogFile = 305;
constexpr uint16_t CrashLogFile = 271;

// The PC file a log is saved to, its folder made when missing.
String SavedLogName(const UnitInfo& unit, const char* prefix) {
  String folder = SystemLogFolder();
  if (!FolderExists(folder) && !MakeFolderPath(folder)) FatalError(Concatenate("Unable to create: ", folder));
  String name = Concatenate(AddSeparator(folder), prefix);
  name += UnitSummary(unit, true);
  name += ".txt";
  PutLine(ReportStream, "Saving to \"", name, "\"");
  return name;
}

// A saved log is put under its name whole, once everything that goes into it was
// read: a run cut short never replaces a complete copy with half a log.
void WriteSavedLog(const String& name, const std::vector<uint8_t>& bytes, UnitLogsOutcome& outcome) {
  String fault;
  if (!ReplaceFile(name, bytes.data(), bytes.size(), DocumentMode, fault)) {
    FatalError(Concatenate("Unable to create: ", fault));
  }
  outcome.saved.push_back(name);
}

void EndIfStopped() {
  if (ExitRequested) FatalError("Stopped while the logs were saved");
}

// "-- file 0200 could not be read: no answer", in the console and in a DebugLog file.
String ReadFailureLine(uint16_t file, FileReadFault fault) {
  String line;
  StringStream out(line);
  PutLine(out, "-- file ", Hex{file, 4}, " could not be read: ", FileReadFaultText(fault));
  return line;
}

// Copies the unit's open file, closes it on the unit and logs what it took.
FileReadFault CopyOpenLog(const UnitInfo& unit, uint16_t file, std::vector<uint8_t>& bytes) {
  TransferClock clock = StartTransferClock();
  FileReadFault fault = CopyUnitFile(unit, file, bytes);
  uint8_t result = 0;
  CloseFile(unit.SlaveAddress, LogDrive, file, result);
  PutReceiveStatistics(clock);
  return fault;
}

void SaveLog(const UnitInfo& unit, LogKind kind, const char* checking, uint16_t file, const char* prefix,
             const char* missing, UnitLogsOutcome& outcome) {
  PutText(ReportStream, checking);
  LogOutcome log{kind, file, LogResult::Saved, FileReadFault::None};
  FileReadFault fault = OpenFileForReading(unit.SlaveAddress, LogDrive, file, false);
  String name;
  if (fault == FileReadFault::None) {
    PutLine(ReportStream, "Uploading file: ", Hex{file, 4});
    ProgressActivity(String::Constant(kind == LogKind::Crash ? "crash log" : "configuration log"));
    name = SavedLogName(unit, prefix);
    std::vector<uint8_t> bytes;
    fault = CopyOpenLog(unit, file, bytes);
    if (fault == FileReadFault::None) WriteSavedLog(name, bytes, outcome);
  }
  EndIfStopped();
  if (fault == FileReadFault::Absent) {
    PutText(ReportStream, missing);
    log.result = LogResult::Absent;
  } else if (fault != FileReadFault::None) {
    PutString(ReportStream, ReadFailureLine(file, fault));
    if (!name.Empty() && FileExists(name)) PutLine(ReportStream, "-- not saved: the copy saved before stays as it was");
    log.result = LogResult::Failed;
    log.cause = fault;
  }
  outcome.logs.push_back(log);
}

// Every debug log goes into the one DebugLog file, each followed by a line end; one
// that could not be read whole is left out and a line in its place says why, so that
// the file never holds half a log and the others are still read.
void SaveDebugLogs(const UnitInfo& unit, UnitLogsOutcome& outcome) {
  PutText(ReportStream, "Checking for debug logs...\r\n");
  DebugLogIds logs{};
  if (!GetDebugLogs(unit, logs)) {
    EndIfStopped();
    outcome.debugListFault = UnansweredFault();
    PutLine(ReportStream, "-- the list of debug logs could not be read: ", FileReadFaultText(outcome.debugListFault));
    return;
  }
  if (logs.count == 0) {
    PutText(ReportStream, "-- no debug log found\r\n");
    ProgressDotsEnd();
    return;
  }
  PutText(ReportStream, "Uploading files: ");
  for (int i = 0; i < logs.count; ++i) PutPieces(ReportStream, " ", Hex{logs.ids[i], 4});
  PutText(ReportStream, "\r\n");
  ProgressActivity("debug logs", ProgressUnit::Items);
  String name = SavedLogName(unit, "DebugLog_");
  std::vector<uint8_t> bytes;
  String failures;
  for (int i = 0; i < logs.count; ++i) {
    uint16_t file = logs.ids[i];
    PutLine(DebugStream, "Uploading file=", Hex{file, 4});
    EndIfStopped();
    ProgressDots(static_cast<uint32_t>(i), static_cast<uint32_t>(logs.count));
    LogOutcome log{LogKind::Debug, file, LogResult::Saved, FileReadFault::None};
    size_t before = bytes.size();
    FileReadFault fault = OpenFileForReading(unit.SlaveAddress, LogDrive, file, false);
    if (fault == FileReadFault::None) fault = CopyOpenLog(unit, file, bytes);
    EndIfStopped();
    if (fault != FileReadFault::None) bytes.resize(before);
    if (fault == FileReadFault::Absent) {
      PutText(DebugStream, "-- file not found\r\n");
      log.result = LogResult::Absent;
    } else if (fault != FileReadFault::None) {
      String line = ReadFailureLine(file, fault);
      failures += line.View();
      std::string_view text = line.View().substr(0, line.View().size() - 2);
      bytes.insert(bytes.end(), text.begin(), text.end());
      log.result = LogResult::Failed;
      log.cause = fault;
    }
    bytes.push_back('\r');
    bytes.push_back('\n');
    outcome.logs.push_back(log);
  }
  ProgressDotsEnd();
  PutString(ReportStream, failures);
  WriteSavedLog(name, bytes, outcome);
}

}  // namespace

String SystemLogFolder() {
  return WritableFolderFor(String::Constant(ArgList[0]), "VelantorLogFiles", "XDG_DATA_HOME", ".local/share");
}

UnitLogsOutcome ExtractLogFilesFromUnit(UnitInfo& unit) {
  UnitLogsOutcome outcome{};
  outcome.address = unit.SlaveAddress;
  PutLine(DebugStream, "ExtractLogFilesFromUnit=", unit.SlaveAddress);
  if (!ReadUnitInfo(unit)) {
    EndIfStopped();
    outcome.result = UnitLogsResult::NotAnswering;
    PutLine(ReportStream, "Velantor Unit ", unit.SlaveAddress, " did not answer: its logs cannot be saved");
    return outcome;
  }
  ReadExtendedInfo(unit);
  ReadAdvancedInfo(unit);
  WriteUnitReport(unit);
  outcome.cardnumber = unit.cardnumber;
  outcome.softwareversion = unit.softwareversion;
  // Units keep their logs where the tool reads them from software 6.01 on.
  if (unit.softwareversion <= 600) {
    outcome.result = UnitLogsResult::SoftwareTooOld;
    PutLine(ReportStream, "-- logs are read from software 6.01 on; this unit runs ", VersionText(unit.softwareversion));
    return outcome;
  }
  SaveLog(unit, LogKind::Configuration, "Checking for configuration log...\r\n", ConfigurationLogFile,
          "ConfigurationLog_", "-- no configuration log found\r\n", outcome);
  SaveLog(unit, LogKind::Crash, "Checking for crash log...\r\n", CrashLogFile, "CrashLog_",
          "-- no crash log found\r\n", outcome);
  SaveDebugLogs(unit, outcome);
  return outcome;
}
