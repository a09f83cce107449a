// Whether and how a unit can be updated, judged from its record alone: each refusal
// the update of one unit would meet, which way a unit that can be updated takes, and
// what a unit's record cannot yet tell (a boot loader version still unknown).
#include "update/update_judgement.h"

#include <gtest/gtest.h>

#include "testing/saved_variable.h"
#include "transfer/image_catalogue.h"

namespace {

// A KR5 (LPC1768) on software 6.08 that takes update files, as its software reports it.
UnitInfo Kr5() {
  // Base record with a software version below the tool's, a boot loader release of 18 and unit
  // flag 0x01, so by default it can be updated both ways.
  UnitInfo unit{};
  unit.unitmode = ModeSoftware;
  unit.mcu = 5;
  unit.unittype = UnitRemoteIo;
  unit.cardnumber = 649;
  unit.softwareversion = 608;
  unit.softwarebuild = 12;
  unit.buildincrement = 1;
  unit.bootversion = 4;
  unit.bootrelease = 18;
  unit.unitflags = 0x01;
  return unit;
}

// Each case changes a fresh copy of the base record and states the way and refusal expected, by
// files or directly.
struct JudgementCase {
  const char* name;
  void (*change)(UnitInfo&);
  bool useUpdateFiles;
  UpdateWay way;
  UpdateRefusal refusal;
};

// Several changes appear twice to show that the way matters. Software 5.80 is refused by files but
// programmed directly, and flags 0x81 are refused by files but replaced directly. For the boot
// loader buffer, 4096 bytes is refused while 8192 and 128 are accepted.
const JudgementCase Cases[] = {
    {"older software, by files", [](UnitInfo&) {}, true, UpdateWay::UpdateFiles, UpdateRefusal::None},
    {"older software, directly", [](UnitInfo&) {}, false, UpdateWay::Direct, UpdateRefusal::None},
    {"the tool's software", [](UnitInfo& u) { u.softwareversion = 610, u.softwarebuild = 57, u.checksum = 0x46199722,
                                              u.softwarecrc = 0x687D; },
     true, UpdateWay::AlreadyCurrent, UpdateRefusal::None},
    {"H8", [](UnitInfo& u) { u.mcu = McuH8S2145; }, false, UpdateWay::Cannot, UpdateRefusal::H8Unit},
    {"TYPE 1 CPU", [](UnitInfo& u) { u.mcu = 1; }, false, UpdateWay::Cannot, UpdateRefusal::Type1Cpu},
    {"pre-production boot loader", [](UnitInfo& u) { u.bootflags = 0x80; }, false, UpdateWay::Cannot,
     UpdateRefusal::PreProductionBoard},
    {"card tester software by files", [](UnitInfo& u) { u.unitflags = 0x81; }, true, UpdateWay::Cannot,
     UpdateRefusal::PreProductionBoard},
    {"card tester software directly: its boot loader too", [](UnitInfo& u) { u.unitflags = 0x81; }, false,
     UpdateWay::Direct, UpdateRefusal::None},
    {"boot loader version 2", [](UnitInfo& u) { u.bootversion = 2; }, true, UpdateWay::Cannot,
     UpdateRefusal::BootLoaderVersion},
    {"boot loader version not yet told", [](UnitInfo& u) { u.bootversion = 0, u.softwareversion = 590; }, false,
     UpdateWay::Direct, UpdateRefusal::None},
    {"no software for its unit type", [](UnitInfo& u) { u.mcu = 6, u.unittype = UnitRemoteIo; }, false,
     UpdateWay::Cannot, UpdateRefusal::NoSoftwareForIt},
    {"a later build", [](UnitInfo& u) { u.buildincrement = 2; }, true, UpdateWay::Cannot, UpdateRefusal::LaterBuild},
    {"software before 6.00 by files", [](UnitInfo& u) { u.softwareversion = 580; }, true, UpdateWay::Cannot,
     UpdateRefusal::SoftwareBeforeSix},
    {"software before 6.00 directly", [](UnitInfo& u) { u.softwareversion = 580; }, false, UpdateWay::Direct,
     UpdateRefusal::None},
    {"boot loader release 13 by files", [](UnitInfo& u) { u.bootrelease = 13; }, true, UpdateWay::Cannot,
     UpdateRefusal::OldBootLoaderRelease},
    {"takes no update files", [](UnitInfo& u) { u.unitflags = 0; }, true, UpdateWay::Cannot,
     UpdateRefusal::NoUpdateFiles},
    {"in its boot loader, a buffer too small for the programmer's blocks",
     [](UnitInfo& u) { u.unitmode = ModeBootLoader, u.buffersize = 4096; }, false, UpdateWay::Cannot,
     UpdateRefusal::BufferTooSmall},
    {"in its boot loader, a buffer that takes them",
     [](UnitInfo& u) { u.unitmode = ModeBootLoader, u.buffersize = 8192; }, false, UpdateWay::Direct,
     UpdateRefusal::None},
    {"in its boot loader, the normal programmer's blocks",
     [](UnitInfo& u) { u.unitmode = ModeBootLoader, u.buffersize = 128; }, false, UpdateWay::Direct,
     UpdateRefusal::None},
};

TEST(UpdateJudgement, EachRefusalAndEachWay) {
  // The catalogue's image folder must be set before any judgement, because the catalogue checks
  // read the images.
  SavedVariable images("VELANTORIMAGEDIR", QUARNET_IMAGE_FOLDER);
  for (const JudgementCase& c : Cases) {
    SCOPED_TRACE(c.name);
    UnitInfo unit = Kr5();
    // Each case starts from a new base record, so no change leaks into the next case.
    c.change(unit);
    UnitJudgement judgement = JudgeUnit(unit, false, c.useUpdateFiles);
    EXPECT_EQ(judgement.way, c.way);
    EXPECT_EQ(judgement.refusal, c.refusal);
    // The refusal text is empty exactly when there is no refusal.
    EXPECT_EQ(RefusalText(judgement.refusal, unit).Empty(), c.refusal == UpdateRefusal::None);
  }
}

TEST(UpdateJudgement, WhatIsReplacedAndWhy) {
  UnitInfo unit = Kr5();
  // With updateBootLoader set on a direct update, the boot loader is replaced along with the
  // software.
  UnitJudgement judgement = JudgeUnit(unit, true, false);
  EXPECT_TRUE(judgement.bootLoader) << "asked for";
  EXPECT_TRUE(judgement.software);
  // Boot loader version 2 judged by files passes the file checks and is refused by the catalogue.
  // The exact wording is checked.
  unit.bootversion = 2;
  EXPECT_EQ(RefusalText(JudgeUnit(unit, false, true).refusal, unit).View(),
            "boot loader version 2, which Quarnet's flash programmers do not serve (they serve versions 3 and 4)");
}

}  // namespace
