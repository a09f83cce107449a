/*
 * Saves the logs of every unit in the system behind the unit on the port.
 * ExtractDebugLogsFromUnits first refuses the whole run unless that unit runs its software at 6.00
 * or later. It then asks the unit for its remote units and lists the system at the programmer's
 * baud rate. It hands each listed address, in order, to ExtractLogFilesFromUnit and collects one
 * outcome per unit. Last, it puts the connection back to the speed it found.
 */
#include "update/log_extraction.h"

#include "generic/string_utility.h"
#include "protocol/speed_negotiation.h"
#include "protocol/unit_procedures.h"
#include "runtime/log.h"
#include "runtime/operation_progress.h"
#include "runtime/program_state.h"
#include "update/system_listing.h"

namespace {

// Why the system's logs cannot be read at all; the line the operator sees.
LogRunRefusal RefusalFor(const UnitInfo& local) {
  // The mode is checked first, so a unit in its boot loader is never judged by the version it
  // reports.
  if (local.unitmode != ModeSoftware) {
    PutLine(ReportStream, "-- the unit on the port is not running its software: no logs can be read");
    return LogRunRefusal::NotInSoftware;
  }
  // 600 itself passes here, so a system on 6.00 is listed; whether each unit's own logs are read
  // is judged later, per unit.
  if (local.softwareversion < 600) {
    PutLine(ReportStream, "-- the unit on the port runs software ", VersionText(local.softwareversion),
            ": logs are read from systems on 6.00 or later");
    return LogRunRefusal::SoftwareTooOld;
  }
  return LogRunRefusal::None;
}

}  // namespace

LogExtractionResult ExtractDebugLogsFromUnits(UnitInfo& local) {
  LogExtractionResult result{};
  result.refusal = RefusalFor(local);
  if (result.refusal != LogRunRefusal::None) return result;
  RemoteUnitList remote{};
  if (!ListRemoteUnits(remote)) {
    // A listing cut short by the operator's stop ends the run instead of being reported as
    // NotListed.
    if (ExitRequested) FatalError("Stopped while the logs were saved");
    result.refusal = LogRunRefusal::NotListed;
    result.listFault = UnansweredFault();
    PutLine(ReportStream, "-- the unit on the port did not list the units of its system: ",
            FileReadFaultText(result.listFault));
    return result;
  }
  // The connection's speed is kept so that it can be restored once every unit has been visited.
  uint32_t speed = BaudRate;
  // The speed changes only after the remote units were listed, so that listing ran at the
  // connection's speed.
  if (!SetUnitBaudRate(local, ProgrammerBaudRate)) FatalError("Unable to change baud rate");
  PutText(ReportStream, "Velantor Unit(s) found:\r\nAddress  Information\r\n");
  // A unit silent while the system is listed is tried again in its turn, and named
  // when it stays silent: the other units' logs are saved all the same.
  ListedUnits listed{};
  uint8_t silent = 0;
  // With SilentUnit::Listed a unit that does not answer keeps its place, and its own visit reports
  // it as NotAnswering.
  ListSystemUnits(local, remote, SilentUnit::Listed, listed, silent);
  PutText(ReportStream, "\r\n");
  BeginOperationProgress(listed.count);
  for (int i = 0; i < listed.count; ++i) {
    UnitInfo unit{};
    // Each unit is addressed as running its software; ExtractLogFilesFromUnit reads what it really
    // is.
    unit.unitmode = ModeSoftware;
    unit.SlaveAddress = listed.addresses[i];
    String subject = "Velantor Unit ";
    subject += IntText(unit.SlaveAddress).View();
    ProgressStep(i + 1, subject);
    result.units.push_back(ExtractLogFilesFromUnit(unit));
    PutText(ReportStream, "\r\n");
  }
  EndOperationProgress();
  // The speed is restored after every unit, whatever became of their logs.
  if (!SetUnitBaudRate(local, speed)) FatalError("Unable to change baud rate");
  return result;
}
