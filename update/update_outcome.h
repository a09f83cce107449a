// What an Update All did to each unit of the system, as seen after the restart, and
// the verdict of the run: a success only when every unit was seen running the tool's
// software. The front ends decide on these values; the lines are for people.
#pragma once

#include <cstdint>

#include "protocol/unit_info.h"
#include "runtime/string.h"
#include "update/system_listing.h"

enum class UnitUpdateResult {
  Updated,         // runs the tool's software now, and did not before
  AlreadyCurrent,  // ran it before and still does
  NotTaken,        // was given the update, but still runs other software after the restart
  NotUpdated,      // the run left it alone: it cannot take the update (`leftAloneReason` says why)
  NotAnswering,    // did not answer after the restart
};

// Why the run left a unit alone.
enum class LeftAloneReason {
  NotAnswering,        // it did not answer when its turn came
  SoftwareBefore600,   // update files need software 6.00 or later
  BootLoaderBefore14,  // update files need boot loader release 14 or later
  LaterBuild,          // it runs a later build, which the tool never takes back
};

struct UnitUpdateOutcome {
  uint8_t address;  // as the system list shows it
  bool local;       // the unit on the PC's port
  int16_t cardnumber;
  int16_t versionBefore;
  int8_t buildBefore;
  int16_t versionAfter;
  int8_t buildAfter;
  bool currentBefore;
  bool leftAlone;
  LeftAloneReason leftAloneReason;
  String reason;  // why the run left it alone, when the plan knew
  bool pending;   // holds update files it has not applied yet
  UnitUpdateResult result;
};

struct SystemUpdateOutcome {
  int count;
  UnitUpdateOutcome units[MaxListedUnits];
  // Every unit answered after the restart and was compared with the tool's software.
  bool verified;
};

// Whether the unit runs the tool's software: its version, release, and the checksum
// and CRC of the catalogue's software for its type and MCU.
bool RunsToolSoftware(const UnitInfo& unit);

// The unit's entry; nullptr when it is not part of the run.
UnitUpdateOutcome* FindOutcome(SystemUpdateOutcome& outcome, uint8_t address);

bool EveryUnitUpdated(const SystemUpdateOutcome& outcome);
// "Success: all operations are complete", "Complete: some units could not be updated"
// or "Not verified: some units did not answer after the restart".
String UpdateVerdict(const SystemUpdateOutcome& outcome);
// "6.08r12"; "5.80" for software before 6.00, which reports no release, and for a
// unit whose boot loader tells only the version.
String UnitVersionText(int16_t version, int8_t build);
// "Velantor Unit 2 (KT7)"; "The Velantor unit on the port (KT7)" for the unit found in
// its boot loader, whose address its software has not yet told.
String OutcomeUnitName(uint8_t address, int cardnumber);
// "Velantor Unit 2 (KT7): updated, 6.08r12 -> 6.10r57"; "Velantor Unit 11 (KT5): not
// updated, still on 5.80: update files need software 6.00 or later; connect the PC to
// its COM1 port and run Update All again".
String UnitOutcomeLine(const UnitUpdateOutcome& unit);
