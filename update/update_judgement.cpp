/*
 * Decides from a unit's record alone whether and how it can be updated. JudgeUnit asks
 * update_needs what would be replaced, then runs Refusal, an ordered chain of checks in which the
 * first refusal found wins. The update-file and catalogue gaps each map to a refusal through a
 * helper. RefusalText turns a refusal into the reason the plan shows, using the same record's
 * fields.
 */
#include "update/update_judgement.h"

#include "runtime/stream.h"
#include "transfer/download_image.h"
#include "transfer/image_catalogue.h"
#include "update/update_needs.h"

namespace {

constexpr int8_t McuType1 = 1;

// Any gap kind not named here falls to NoUpdateFiles.
UpdateRefusal UpdateFilesRefusal(const UnitInfo& unit) {
  switch (FindUpdateFilesGap(unit)) {
    case UpdateFilesGap::None: return UpdateRefusal::None;
    case UpdateFilesGap::SoftwareBeforeSix: return UpdateRefusal::SoftwareBeforeSix;
    case UpdateFilesGap::OldBootLoaderRelease: return UpdateRefusal::OldBootLoaderRelease;
    default: return UpdateRefusal::NoUpdateFiles;
  }
}

// A catalogue with no images for the MCU is refused as Type1Cpu only for MCU 1, and as
// NoSoftwareForIt for any other MCU. Unnamed gaps also become NoSoftwareForIt.
UpdateRefusal CatalogueRefusal(const UnitInfo& unit) {
  switch (FindCatalogueGap(unit)) {
    case CatalogueGap::None: return UpdateRefusal::None;
    case CatalogueGap::NoImagesForMcu: return unit.mcu == McuType1 ? UpdateRefusal::Type1Cpu : UpdateRefusal::NoSoftwareForIt;
    case CatalogueGap::BootLoaderVersion: return UpdateRefusal::BootLoaderVersion;
    default: return UpdateRefusal::NoSoftwareForIt;
  }
}

// A boot loader reports its buffer; a unit's software does not.
bool BufferKnown(const UnitInfo& unit) { return unit.unitmode == ModeBootLoader && unit.buffersize > 0; }

// The order decides which reason is given. H8 comes first, update-file limits only when going by
// files, then pre-production, catalogue, later build, and the buffer last. A unit with boot loader
// version 2 by files passes the file checks (release 18, software 6.08) and is stopped at the
// catalogue with BootLoaderVersion.
UpdateRefusal Refusal(const UnitInfo& unit, const UpdateNeeds& needs, bool useUpdateFiles) {
  if (unit.mcu == McuH8S2145) return UpdateRefusal::H8Unit;
  if (useUpdateFiles) {
    UpdateRefusal files = UpdateFilesRefusal(unit);
    if (files != UpdateRefusal::None) return files;
  }
  if (needs.bar == UpdateBar::PreProductionBoard) return UpdateRefusal::PreProductionBoard;
  UpdateRefusal catalogue = CatalogueRefusal(unit);
  if (catalogue != UpdateRefusal::None) return catalogue;
  if (needs.bar == UpdateBar::LaterBuild) return UpdateRefusal::LaterBuild;
  // Any remaining bar that is not named above is reported as NoSoftwareForIt.
  if (needs.bar != UpdateBar::None) return UpdateRefusal::NoSoftwareForIt;
  // The buffer is checked only for a direct update of a unit in its boot loader with a nonzero
  // buffer. The programmer's largest record must fit the buffer.
  if (!useUpdateFiles && BufferKnown(unit) &&
      LargestImageRecord(CatalogueImagesFor(unit).programmer) > unit.buffersize) {
    return UpdateRefusal::BufferTooSmall;
  }
  return UpdateRefusal::None;
}

}  // namespace

UnitJudgement JudgeUnit(const UnitInfo& unit, bool updateBootLoader, bool useUpdateFiles) {
  SoftwareChecks checks{};
  bool known = ExpectedSoftwareChecks(unit, checks.checksum, checks.crc);
  // With no expected checks known, nullptr lets the needs be decided without comparing checksum
  // and CRC.
  UpdateNeeds needs = DecideUpdateNeeds(unit, updateBootLoader, useUpdateFiles, known ? &checks : nullptr);
  UnitJudgement judgement{};
  judgement.refusal = Refusal(unit, needs, useUpdateFiles);
  // A refused unit replaces nothing. bootLoader and software stay false from the zeroed judgement,
  // and softwareNeed is set to Keep.
  if (judgement.refusal != UpdateRefusal::None) {
    judgement.way = UpdateWay::Cannot;
    judgement.softwareNeed = SoftwareNeed::Keep;
    return judgement;
  }
  judgement.bootLoader = needs.bootLoader != BootLoaderNeed::Keep;
  judgement.software = needs.software != SoftwareNeed::Keep;
  judgement.softwareNeed = needs.software;
  // Nothing to replace means AlreadyCurrent, whichever way was asked.
  if (!judgement.bootLoader && !judgement.software) {
    judgement.way = UpdateWay::AlreadyCurrent;
  } else {
    judgement.way = useUpdateFiles ? UpdateWay::UpdateFiles : UpdateWay::Direct;
  }
  return judgement;
}

String RefusalText(UpdateRefusal refusal, const UnitInfo& unit) {
  constexpr const char* OnItsOwn = "connect the PC to its COM1 port and run Update All again";
  switch (refusal) {
    // None gives an empty String. Callers and the test rely on an empty text meaning no refusal.
    case UpdateRefusal::None: return String();
    case UpdateRefusal::H8Unit: return "an old H8 unit, which this version of Quarnet cannot update (the older Relvane can)";
    case UpdateRefusal::Type1Cpu: return "it contains a TYPE 1 CPU, which cannot be upgraded (contact your supplier)";
    case UpdateRefusal::PreProductionBoard: return "a pre-production board";
    case UpdateRefusal::BootLoaderVersion:
      return TextOf("boot loader version ", unit.bootversion,
                    ", which Quarnet's flash programmers do not serve (they serve versions 3 and 4)");
    case UpdateRefusal::NoSoftwareForIt:
      return TextOf("Quarnet carries no software for this unit (card ", unit.cardnumber, ", MCU ", unit.mcu, ")");
    case UpdateRefusal::SoftwareBeforeSix:
      return TextOf("update files need software 6.00 or later; ", OnItsOwn);
    case UpdateRefusal::OldBootLoaderRelease:
      return TextOf("boot loader release ", unit.bootrelease, ": update files need boot loader release 14 or later; ",
                    OnItsOwn);
    case UpdateRefusal::NoUpdateFiles: return TextOf("it takes no update files; ", OnItsOwn);
    case UpdateRefusal::VirtualPort: return "it is on a virtual COM port, which needs update files, and it takes none";
    case UpdateRefusal::LaterBuild:
      return TextOf("it runs a later build (build increment ", unit.buildincrement, "), which Quarnet never takes back");
    case UpdateRefusal::BufferTooSmall:
      return TextOf("its boot loader takes blocks of ", unit.buffersize, " bytes, the flash programmer's are ",
                    LargestImageRecord(CatalogueImagesFor(unit).programmer), " bytes");
    case UpdateRefusal::NotAnswering: return "it did not answer";
  }
  // Reached only for a value outside the listed enumerators.
  return String();
}
