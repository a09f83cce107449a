// Whether the update can bring a unit to the tool's software, and how, decided from
// its record before anything is written: every refusal that the update of one unit
// would meet and that the unit's identity already tells. Update All judges every
// unit so before it changes the first, so that a unit it cannot update is named in
// the plan instead of stopping the run half way.
#pragma once

#include <cstdint>

#include "protocol/unit_info.h"
#include "runtime/string.h"
#include "update/update_needs.h"

enum class UpdateWay : uint8_t {
  Direct,          // in its boot loader, a flash programmer in its RAM
  UpdateFiles,     // files it applies at its next restart
  AlreadyCurrent,  // runs the tool's software: only resource files that differ are sent
  Cannot,          // left as it is, for the refusal's reason
};

enum class UpdateRefusal : uint8_t {
  None,
  H8Unit,                // an old H8 unit: the older tool updates it
  Type1Cpu,
  PreProductionBoard,    // a pre-production boot loader, or card tester software to be replaced by files
  BootLoaderVersion,     // no flash programmer serves its boot loader version
  NoSoftwareForIt,       // the catalogue has nothing for its unit type and MCU
  SoftwareBeforeSix,     // update files need its software at 6.00 or later
  OldBootLoaderRelease,  // update files need boot loader release 14 or later
  NoUpdateFiles,         // it says it takes no update files (or its MCU cannot)
  VirtualPort,           // on a virtual COM port, which needs update files, and it takes none
  LaterBuild,            // it runs a later build, and the tool never takes a unit back
  BufferTooSmall,        // its boot loader's buffer cannot take the flash programmer's blocks
  NotAnswering,          // it did not answer when the system was planned
};

struct UnitJudgement {
  UpdateWay way;
  UpdateRefusal refusal;
  bool bootLoader;  // its boot loader is replaced
  bool software;    // its software is replaced
  SoftwareNeed softwareNeed;  // and why
};

// `useUpdateFiles`: the unit gets update files (a remote unit, or one on a virtual
// COM port); otherwise it is programmed directly, with its boot loader when
// `updateBootLoader`. The buffer is judged only where the record knows it (a unit
// found in its boot loader).
UnitJudgement JudgeUnit(const UnitInfo& unit, bool updateBootLoader, bool useUpdateFiles);

// "boot loader version 2: Quarnet's flash programmers serve versions 3 and 4", the
// reason the plan gives for a unit it cannot update.
String RefusalText(UpdateRefusal refusal, const UnitInfo& unit);
