// Saving the logs every unit of a system keeps on its drive 1 (configuration log,
// crash log, debug logs) into text files on the PC, one set per unit named after it.
// What became of each unit and each log is a value: saved, absent (the unit keeps
// none) or failed with its cause; the front ends tell the operator from it.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/unit_info.h"
#include "runtime/string.h"
#include "transfer/file_read_fault.h"

// Where the saved logs go: "VelantorLogFiles" beside a program run where it was
// built; installed, or where its folder cannot be written,
// $XDG_DATA_HOME/quarnet/VelantorLogFiles (default ~/.local/share).
String SystemLogFolder();

enum class LogKind { Configuration, Crash, Debug };

enum class LogResult {
  Saved,   // read whole and saved (a debug log: into the unit's one DebugLog file)
  Absent,  // the unit keeps none
  Failed,  // the unit has it but could not give it whole; nothing of it was saved
};

struct LogOutcome {
  LogKind kind;
  uint16_t file;  // the unit's file number
  LogResult result;
  FileReadFault cause;  // why it failed
};

enum class UnitLogsResult {
  Visited,         // each log it keeps is in `logs`
  NotAnswering,    // it did not say who it is: none of its logs was read
  SoftwareTooOld,  // it runs 6.00 or earlier, whose logs are not read
};

struct UnitLogsOutcome {
  uint8_t address;
  int16_t cardnumber;       // 0 when it did not answer
  int16_t softwareversion;  // likewise
  UnitLogsResult result;
  // Visited: None when the unit listed its debug logs, else why it did not.
  FileReadFault debugListFault;
  std::vector<LogOutcome> logs;
  std::vector<String> saved;  // the PC files written, whole
};

// Why no unit's logs were read at all.
enum class LogRunRefusal {
  None,
  NotInSoftware,   // the unit on the port is not running its software
  SoftwareTooOld,  // the unit on the port runs software before 6.00
  NotListed,       // the unit on the port did not list the units of its system
};

struct LogExtractionResult {
  LogRunRefusal refusal;
  FileReadFault listFault;  // NotListed: why
  std::vector<UnitLogsOutcome> units;  // in the order they were listed
};

LogExtractionResult ExtractDebugLogsFromUnits(UnitInfo& local);
UnitLogsOutcome ExtractLogFilesFromUnit(UnitInfo& unit);

// Appends an open file of the unit's drive 1 to `log`, leaving out the zero bytes that
// pad the end of each 128-byte block. FileReadFault::None when it was read to its end.
FileReadFault CopyUnitFile(const UnitInfo& unit, uint16_t file, std::vector<uint8_t>& log);
