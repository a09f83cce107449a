/*
 * Updates the software of the unit on the port and of the system behind it, following a plan that
 * is made beforehand. FieldUpdateUnit follows the plan's start. OnPortFirst programs the port unit
 * directly, then plans the units behind it and may hand that plan to the caller's approval.
 * Network sends update files to each unit and then restarts the whole system. OnPortOnly programs
 * the port unit alone. Before each step that can leave a unit half done, stop advice is set
 * describing what a stop would leave; it is cleared afterwards. The units are then verified, or
 * reported as unchanged when nothing was written.
 */
#include "update/system_update.h"

#include "protocol/connection.h"
#include "protocol/identification.h"
#include "protocol/remote_call.h"
#include "protocol/speed_negotiation.h"
#include "protocol/unit_procedures.h"
#include "generic/string_utility.h"
#include "runtime/log.h"
#include "runtime/operation_progress.h"
#include "runtime/operator_stop.h"
#include "runtime/program_state.h"
#include "update/software_update.h"
#include "update/update_verification.h"

namespace {

// MCU value that, together with software before 6.00 or a boot release before 18, makes the port
// unit's boot loader be updated as well.
constexpr int8_t McuLpc2478 = 3;

// `requirement` follows the address directly, so it starts with its own space.
void RefuseRemoteUpdate(uint8_t address, const char* requirement) {
  PutLine(ReportStream, "Velantor Unit ", address, requirement);
  PutLine(ReportStream);
  PutLine(ReportStream,
          "IMPORTANT: Please connect the serial port to the COM1 RS232 port on the unit and run Quarnet again "
          "to update unit ",
          address);
  PutLine(ReportStream);
}

String UnitText(uint8_t address) {
  // Address 0 names the unit on the port rather than giving a number.
  if (address == 0) return String::Constant("The Velantor unit on the port");
  return TextOf("Velantor Unit ", address);
}

// The units that hold update files they have not yet applied, and the one at work:
// what a stop or a failure now leaves, and what the operator does about it.
void AdviseOnStop(const SystemUpdateOutcome& outcome, uint8_t address, std::string_view state) {
  String holders;
  int pending = 0;
  // Collects the units that hold update files they have not yet applied. With units 2 and 9
  // pending, `holders` is "2, 9" and the plural sentence is used.
  for (int i = 0; i < outcome.count; ++i) {
    if (!outcome.units[i].pending) continue;
    if (pending++ > 0) holders += ", ";
    holders += IntText(outcome.units[i].address).View();
  }
  String advice;
  // With no pending unit the advice begins directly with the unit at work.
  if (pending == 1) advice = TextOf("Velantor Unit ", holders, " holds update files it applies at its next restart. ");
  if (pending > 1) advice = TextOf("Velantor Units ", holders, " hold update files they apply at their next restart. ");
  advice += UnitText(address).View();
  // `state` starts with a space because it follows the unit's name.
  advice += state;
  advice += " Run Update All again, which completes the update.";
  // This advice is what the operator sees if the run stops now; each step that sets it clears it
  // with ClearStopAdvice when it ends.
  SetStopAdvice(advice);
}

void EndIfStopped() {
  // Ends the run through FatalError, with whatever stop advice is set at that moment.
  if (ExitRequested) FatalError("Stopped during the update");
}

String ProgressSubject(SystemUpdateOutcome& outcome, uint8_t address) {
  const UnitUpdateOutcome* entry = FindOutcome(outcome, address);
  // An address missing from the outcome falls back to the generic unit text.
  return entry != nullptr ? OutcomeUnitName(address, entry->cardnumber) : UnitText(address);
}

// The plan's local entry gives the address; without one, the port unit's current SlaveAddress is
// used.
uint8_t LocalAddress(const UpdatePlan& plan, const UnitInfo& local) {
  for (int i = 0; i < plan.count; ++i) {
    if (plan.units[i].local) return plan.units[i].address;
  }
  return local.SlaveAddress;
}

void LocalStep(SystemUpdateOutcome& outcome, uint8_t address) {
  // A one-step progress for an update of the port unit alone.
  BeginOperationProgress(1);
  ProgressStep(1, ProgressSubject(outcome, address));
}

void TellCannot(uint8_t address, const UnitPlan& unit) {
  // Refusals with a fixed requirement get the advice to connect COM1 directly; any other refusal
  // shows the plan's reason.
  switch (unit.judgement.refusal) {
    case UpdateRefusal::SoftwareBeforeSix:
      RefuseRemoteUpdate(address, " must be running version 6.00 or later of the Velantor software for remote update.");
      break;
    case UpdateRefusal::OldBootLoaderRelease:
      RefuseRemoteUpdate(address, " must have boot loader release 14 or later for remote update.");
      break;
    default:
      PutLine(ReportStream, UnitText(address), " cannot be updated: ", unit.reason);
      break;
  }
}

void MarkLeftAlone(SystemUpdateOutcome& outcome, uint8_t address, const String& reason, LeftAloneReason kind) {
  // An address that is not in the outcome is ignored. A reason already recorded is kept, so the
  // plan's reason wins over a later empty one.
  if (UnitUpdateOutcome* entry = FindOutcome(outcome, address)) {
    entry->leftAlone = true;
    entry->leftAloneReason = kind;
    if (entry->reason.Empty()) entry->reason = reason;
  }
}

// The unit on the port first, directly: an old KD5 cannot relay update files, and a
// unit in its boot loader lists no system until its software runs again.
void ProgramUnitOnPortFirst(UnitInfo& unit, UpdatePlan& plan, SystemUpdateOutcome& outcome) {
  uint8_t address = LocalAddress(plan, unit);
  // A unit in software mode here is the old KD5; otherwise it was found in its boot loader.
  bool oldKd5 = unit.unitmode == ModeSoftware;
  if (oldKd5) {
    WriteUnitReport(unit);
    PutLine(ReportStream);
    PutLine(ReportStream, "This KD5 display unit needs to be updated immediately. It will be restarted");
    PutLine(ReportStream, "after the update is complete. You may need to rerun Quarnet again after");
    PutLine(ReportStream, "the update.");
  } else {
    PutLine(ReportStream);
    PutLine(ReportStream, "The unit on the port is in its boot loader. It is programmed first and restarted;");
    PutLine(ReportStream, "then the units of its system are listed and updated.");
  }
  PutLine(ReportStream);
  PutLine(ReportStream, "IMPORTANT: do not turn off the power during the update.");
  PutLine(ReportStream);
  // The advice is set before programming begins, because a stop part way may leave the unit in its
  // boot loader.
  AdviseOnStop(outcome, address, " was being programmed and may be left in its boot loader: switch it off and on.");
  LocalStep(outcome, address);
  // `kd5Rules` is passed as the request to update the boot loader too.
  bool kd5Rules = unit.mcu == McuLpc2478 && (unit.softwareversion < 600 || unit.bootrelease < 18);
  if (UpdateSoftware(unit, kd5Rules, false)) {
    // Found in its boot loader, the unit was known only by the boot loader's address,
    // and a request to that address as it restarts would hold it there: its software
    // is looked for by the address every unit on the port answers.
    if (!oldKd5) {
      // Both the unit and the global port address change, so that later requests to the port unit
      // use the address every unit answers.
      unit.SlaveAddress = LocalUnitAddress = UnknownUnitAddress;
      PutLine(ReportStream, "-- its software is looked for at address ", UnknownUnitAddress,
              ", which the unit on the port answers");
    }
    RestartAfterUpdate(unit);
    // The restarted unit must answer before its software version can decide whether it relays.
    WaitForUnit(unit);
    // The files for the units behind it travel through it: relayed from 6.04 on.
    RelayCapable = unit.softwareversion >= 604;
  } else {
    // UpdateSoftware returns false only for a unit on a later build; every other failure has
    // already ended the run.
    MarkLeftAlone(outcome, address, String(), LeftAloneReason::LaterBuild);
    // A unit left in its boot loader is reset so that it runs its software again; a unit in
    // software mode needs nothing.
    if (unit.unitmode != ModeSoftware && !ResetUnit(unit)) FatalError("Unable to restart unit");
  }
  ClearStopAdvice();
}

// Every unit of the plan gets its update files; the system restart applies them.
void UpdateNetwork(UnitInfo& local, const UpdatePlan& plan, SystemUpdateOutcome& outcome) {
  // The update files travel at the programmer's baud rate.
  if (!SetUnitBaudRate(local, ProgrammerBaudRate)) FatalError("Unable to change baud rate");
  PutLine(ReportStream, "Velantor Unit(s) found:");
  PutLine(ReportStream, "Address  Information");
  for (int i = 0; i < plan.count; ++i) {
    const UnitPlan& unit = plan.units[i];
    // A unit that did not answer while planning is left out of the shown list but stays in the
    // download loop below.
    if (unit.judgement.refusal == UpdateRefusal::NotAnswering) {
      PutLine(DebugStream, "-- skipped address ", unit.address);
      continue;
    }
    PutText(ReportStream, "   ");
    PutText(ReportStream, IntText(unit.address).View(), 4);
    PutLine(ReportStream, "  ", unit.unit.information);
  }
  PutLine(ReportStream);
  PutLine(ReportStream, "1. The software update will be downloaded to the above units.");
  PutLine(ReportStream, "2. After the download is complete the software update will be applied ");
  PutLine(ReportStream, "   the next time the units are restarted.");
  PutLine(ReportStream, "3. You can either restart the units immediately after the download is ");
  PutLine(ReportStream, "   complete, or wait until a convenient time and restart them yourself.");
  PutLine(ReportStream);
  PutLine(ReportStream, "Downloading software updates...");
  // The progress counts every planned unit, including those left out of the list.
  BeginOperationProgress(plan.count);
  for (int i = 0; i < plan.count; ++i) {
    // The stop is checked before each unit and after each transfer, so a stop always falls between
    // units.
    EndIfStopped();
    const UnitPlan& planned = plan.units[i];
    uint8_t address = planned.address;
    ProgressStep(i + 1, ProgressSubject(outcome, address));
    bool updated = false;
    // Stays NotAnswering for a unit that cannot be updated; MarkLeftAlone keeps the plan's reason
    // in that case.
    LeftAloneReason reason = LeftAloneReason::NotAnswering;
    if (planned.judgement.way == UpdateWay::Cannot) {
      TellCannot(address, planned);
    } else {
      UnitInfo unit{};
      unit.unitmode = ModeSoftware;
      unit.SlaveAddress = address;
      // Each unit's advice replaces the one set for the unit before it.
      AdviseOnStop(outcome, address, " was being sent its update files; it still runs its old software.");
      updated = UpdateRemoteUnit(unit, reason);
      EndIfStopped();
    }
    if (updated) {
      PutLine(ReportStream, "Velantor Unit: ", address, " updated");
      UnitUpdateOutcome* entry = FindOutcome(outcome, address);
      // Only units sent update files hold them until the restart, so only they are named by later
      // stop advice.
      if (entry != nullptr && planned.judgement.way == UpdateWay::UpdateFiles) entry->pending = true;
    } else {
      PutLine(ReportStream, "Unable to update Velantor Unit: ", address);
      MarkLeftAlone(outcome, address, planned.reason, reason);
    }
    PutLine(ReportStream);
  }
  // The restart request is sent through the port unit, so the advice names it.
  AdviseOnStop(outcome, LocalAddress(plan, local), " was being asked to restart the system.");
  // Whether the restart happened is judged by what the units run afterwards: a lost
  // reply to the request does not mean the system stayed up.
  if (!ResetSystem(local)) {
    PutLine(ReportStream, "-- the system restart was not confirmed; checking whether the units restarted");
  }
  ClearStopAdvice();
}

// The unit on the port alone, programmed directly.
void UpdateLocalUnit(UnitInfo& local, const UpdatePlan& plan, SystemUpdateOutcome& outcome) {
  // The last local entry in the plan is the one used.
  uint8_t address = LocalAddress(plan, local);
  const UnitPlan* planned = nullptr;
  for (int i = 0; i < plan.count; ++i) {
    if (plan.units[i].local) planned = &plan.units[i];
  }
  // With no local entry the unit is programmed all the same.
  if (planned != nullptr && planned->judgement.way == UpdateWay::Cannot) {
    TellCannot(address, *planned);
    return;
  }
  WriteUnitReport(local);
  AdviseOnStop(outcome, address, " was being programmed and may be left in its boot loader: switch it off and on.");
  LocalStep(outcome, address);
  // Programmed directly, without update files, unless UpdateSoftware finds a virtual COM port.
  if (UpdateSoftware(local, false, false)) {
    RestartAfterUpdate(local);
  } else {
    MarkLeftAlone(outcome, address, String(), LeftAloneReason::LaterBuild);
    if (local.unitmode != ModeSoftware && !ResetUnit(local)) FatalError("Unable to restart unit");
  }
  ClearStopAdvice();
}

// The units that come into the plan only now are left as they are.
void LeaveUnitsBehind(const UpdatePlan& plan, SystemUpdateOutcome& outcome) {
  for (int i = 0; i < plan.count; ++i) {
    if (plan.units[i].local) continue;
    // An empty reason becomes the declined-plan text.
    MarkLeftAlone(outcome, plan.units[i].address,
                  plan.units[i].reason.Empty() ? String::Constant("the plan for it was declined") : plan.units[i].reason,
                  LeftAloneReason::NotAnswering);
  }
}

// Nothing was changed or restarted: each unit runs what the plan found.
void ReportUnchangedSystem(SystemUpdateOutcome& outcome) {
  // Marked verified without asking the units, since none was restarted.
  outcome.verified = true;
  for (int i = 0; i < outcome.count; ++i) {
    UnitUpdateOutcome& entry = outcome.units[i];
    // A unit is reported current only if it was found current while planning.
    entry.result = entry.currentBefore ? UnitUpdateResult::AlreadyCurrent : UnitUpdateResult::NotUpdated;
    PutLine(ReportStream, UnitOutcomeLine(entry));
  }
}

}  // namespace

// `reason` starts as NotAnswering so that the first early return reports exactly that.
bool UpdateRemoteUnit(UnitInfo& unit, LeftAloneReason& reason) {
  reason = LeftAloneReason::NotAnswering;
  if (!ReadUnitInfo(unit)) return false;
  ReadExtendedInfo(unit);
  ReadAdvancedInfo(unit);
  WriteUnitReport(unit);
  // The refusal is judged again from the information just read, not from the plan.
  if (unit.unitmode != ModeSoftware || unit.softwareversion < 600) {
    RefuseRemoteUpdate(unit.SlaveAddress, " must be running version 6.00 or later of the Velantor software for remote update.");
    reason = LeftAloneReason::SoftwareBefore600;
    return false;
  }
  if (!AcceptsUpdateFiles(unit)) {
    RefuseRemoteUpdate(unit.SlaveAddress, " must have boot loader release 14 or later for remote update.");
    reason = LeftAloneReason::BootLoaderBefore14;
    return false;
  }
  // The update itself refuses only a later build; every other failure ends the run.
  reason = LeftAloneReason::LaterBuild;
  return UpdateSoftware(unit, false, true);
}

// Carries out `plan` and returns what became of each unit. `approve` may be null, which accepts
// any units added behind the port unit without asking.
SystemUpdateOutcome FieldUpdateUnit(UnitInfo& local, UpdatePlan& plan, SystemBehindApproval approve) {
  PutText(DebugStream, "FieldUpdateUnit\r\n");
  SystemUpdateOutcome outcome{};
  // The outcome starts from the plan and is extended when units are added behind the port unit.
  AddPlanToOutcome(plan, outcome);
  EndIfStopped();
  bool changed = false;
  bool network = plan.start == UpdateStart::Network;
  if (plan.start == UpdateStart::OnPortFirst) {
    UnitPlan* planned = LocalUnitPlan(plan);
    if (planned != nullptr && planned->judgement.way == UpdateWay::Cannot) {
      TellCannot(planned->address, *planned);
    } else {
      ProgramUnitOnPortFirst(local, plan, outcome);
      changed = true;
    }
    // Only a port unit back in its software can list the system behind it; one still in its boot
    // loader lists nothing.
    if (local.unitmode == ModeSoftware) {
      bool added = PlanSystemBehind(local, plan);
      AddPlanToOutcome(plan, outcome);
      // Network needs a listed system; approval is asked only when units were added. If nothing
      // was added, the network update follows whenever the system was listed.
      network = plan.systemListed && (!added || approve == nullptr || approve(plan));
      // A declined plan leaves every remote unit marked as left alone.
      if (plan.systemListed && !network) LeaveUnitsBehind(plan, outcome);
      EndIfStopped();
    }
  }
  // A system restart for units that all stay as they are would only interrupt them.
  if (network && UnitsThatCannot(plan) == plan.count) {
    for (int i = 0; i < plan.count; ++i) TellCannot(plan.units[i].address, plan.units[i]);
    network = false;
  } else if (network) {
    UpdateNetwork(local, plan, outcome);
    changed = true;
  } else if (plan.start == UpdateStart::OnPortOnly) {
    UpdateLocalUnit(local, plan, outcome);
    // Counts as changed unless the local plan refused the unit, matching the early return in
    // UpdateLocalUnit.
    changed = LocalUnitPlan(plan) == nullptr || LocalUnitPlan(plan)->judgement.way != UpdateWay::Cannot;
  }
  if (changed) {
    ProgressActivity("waiting for the units to restart");
    // `network` tells the verification whether the whole system was restarted or only the port
    // unit.
    VerifySystemUpdate(local, network, outcome);
  } else {
    ReportUnchangedSystem(outcome);
  }
  EndOperationProgress();
  PutLine(ReportStream, UpdateVerdict(outcome));
  return outcome;
}

SystemUpdateOutcome FieldUpdateUnit(UnitInfo& local) {
  // One plan object serves every call; each call plans into it before using it.
  static UpdatePlan plan;
  PlanSystemUpdate(local, plan);
  return FieldUpdateUnit(local, plan, nullptr);
}
