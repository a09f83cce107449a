/*
 * Builds the end-of-run verdict and per-unit lines from a SystemUpdateOutcome. RunsToolSoftware
 * compares a record with the catalogue's version, build, checksum and CRC. EveryUnitUpdated needs
 * the run to be verified and every unit Updated or AlreadyCurrent, and UpdateVerdict picks one of
 * three closing messages from it. UnitOutcomeLine joins the unit's name, result and versions into
 * one line.
 */
#include "update/update_outcome.h"

#include "generic/string_utility.h"
#include "runtime/log.h"
#include "transfer/image_catalogue.h"

String UnitVersionText(int16_t version, int8_t build) {
  // Build 0 prints the version alone, as for software before 6.00.
  return build == 0 ? VersionText(version) : VersionReleaseText(version, build);
}

namespace {

// Text used only when the plan gave no reason of its own.
const char* LeftAloneText(LeftAloneReason reason) {
  switch (reason) {
    case LeftAloneReason::NotAnswering: return "it did not answer when its turn came";
    case LeftAloneReason::SoftwareBefore600:
      return "update files need software 6.00 or later; connect the PC to its COM1 port and run Update All again";
    case LeftAloneReason::BootLoaderBefore14:
      return "update files need boot loader release 14 or later; connect the PC to its COM1 port and run Update All "
             "again";
    case LeftAloneReason::LaterBuild: return "it runs a later build, which the tool never takes back";
  }
  return "";
}

}  // namespace

bool RunsToolSoftware(const UnitInfo& unit) {
  uint32_t checksum = 0;
  uint16_t crc = 0;
  // A unit in its boot loader never counts. The catalogue must also know expected checks for its
  // type and MCU.
  return unit.unitmode == ModeSoftware && unit.softwareversion == CatalogueSoftwareVersion &&
         unit.softwarebuild == CatalogueSoftwareBuild && ExpectedSoftwareChecks(unit, checksum, crc) &&
         unit.checksum == checksum && unit.softwarecrc == crc;
}

UnitUpdateOutcome* FindOutcome(SystemUpdateOutcome& outcome, uint8_t address) {
  // Linear search that returns the first entry with the address.
  for (int i = 0; i < outcome.count; ++i) {
    if (outcome.units[i].address == address) return &outcome.units[i];
  }
  return nullptr;
}

bool EveryUnitUpdated(const SystemUpdateOutcome& outcome) {
  // An unverified run is never a success. A verified run with zero units counts as every unit
  // updated.
  if (!outcome.verified) return false;
  for (int i = 0; i < outcome.count; ++i) {
    UnitUpdateResult result = outcome.units[i].result;
    if (result != UnitUpdateResult::Updated && result != UnitUpdateResult::AlreadyCurrent) return false;
  }
  return true;
}

String UpdateVerdict(const SystemUpdateOutcome& outcome) {
  // Success is tested first, so the "not verified" message is chosen only among failures.
  if (EveryUnitUpdated(outcome)) return "Success: all operations are complete";
  if (!outcome.verified) return "Not verified: some units did not answer after the restart";
  return "Complete: some units could not be updated";
}

String OutcomeUnitName(uint8_t address, int cardnumber) {
  // Address 0 marks the unit found in its boot loader, which has no address yet.
  if (address != 0) return UnitTitle(address, cardnumber);
  return TextOf("The Velantor unit on the port (", ModelName(cardnumber), ")");
}

String UnitOutcomeLine(const UnitUpdateOutcome& unit) {
  String line = OutcomeUnitName(unit.address, unit.cardnumber);
  line += ": ";
  String before = UnitVersionText(unit.versionBefore, unit.buildBefore);
  String after = UnitVersionText(unit.versionAfter, unit.buildAfter);
  switch (unit.result) {
    case UnitUpdateResult::Updated:
      line += "updated, ";
      line += before.View();
      line += " -> ";
      line += after.View();
      break;
    case UnitUpdateResult::AlreadyCurrent:
      line += "already current, ";
      line += after.View();
      break;
    // NotTaken and NotUpdated show the after version, because the unit is still on it.
    case UnitUpdateResult::NotTaken:
      line += "not taken, still on ";
      line += after.View();
      line += ": the unit did not apply its update";
      break;
    case UnitUpdateResult::NotUpdated:
      line += "not updated, still on ";
      line += after.View();
      line += ": ";
      // The plan's reason is preferred over the generic left-alone text.
      line += unit.reason.Empty() ? std::string_view(LeftAloneText(unit.leftAloneReason)) : unit.reason.View();
      break;
    case UnitUpdateResult::NotAnswering:
      line += "not answering after the restart";
      break;
  }
  return line;
}
