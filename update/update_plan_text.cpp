/*
 * Turns an Update All plan into the text the operator reads. UpdatePlanText writes one line per
 * unit through UnitPlanLine, then a note on the units behind the unit on the port when they are
 * not yet listed, then the total line time. UnitPlanLine builds each line from the unit's
 * judgement: the version it runs, the target version, the way, the files from PlanFilesText, and
 * the time from PlanSeconds shown by DurationText. UnitsThatCannotText names only the units that
 * will be left alone.
 */
#include "update/update_plan_text.h"

#include "runtime/log.h"
#include "runtime/stream.h"
#include "transfer/image_catalogue.h"
#include "update/update_outcome.h"

namespace {

// Puts ", " only between items, so "boot loader" then "flash programmer" gives "boot loader, flash
// programmer".
void AddItem(String& text, std::string_view item) {
  if (!text.Empty()) text += ", ";
  text += item;
}

// The software, and why it is replaced where the version alone does not say.
const char* SoftwareItem(SoftwareNeed need) {
  switch (need) {
    case SoftwareNeed::OtherChecksum: return "software (its checksum differs)";
    case SoftwareNeed::NoSoftware: return "software (the unit has none)";
    case SoftwareNeed::FlashCheckFailed: return "software (its flash check failed)";
    case SoftwareNeed::OldBootLoader: return "software (its old boot loader tells no checksum)";
    default: return "software";
  }
}

// Adds each unit's PlanSeconds at the plan's speed, so the total also counts every resource file
// as sent.
uint32_t TotalSeconds(const UpdatePlan& plan) {
  uint32_t seconds = 0;
  for (int i = 0; i < plan.count; ++i) seconds += PlanSeconds(plan.units[i], plan.lineSpeed);
  return seconds;
}

}  // namespace

const char* UpdateWayName(UpdateWay way) {
  switch (way) {
    case UpdateWay::Direct: return "direct";
    case UpdateWay::UpdateFiles: return "update files";
    case UpdateWay::AlreadyCurrent: return "already current";
    case UpdateWay::Cannot: return "cannot";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

String PlanFilesText(const UnitPlan& unit) {
  const UnitJudgement& judgement = unit.judgement;
  // A unit that cannot be updated gets "-" at once, whatever its other judgement fields hold.
  if (judgement.way == UpdateWay::Cannot) return String::Constant("-");
  String text;
  if (judgement.bootLoader) AddItem(text, "boot loader");
  if (judgement.software) AddItem(text, SoftwareItem(judgement.softwareNeed));
  // The flash programmer is listed once when either image goes, even when both do.
  if (judgement.bootLoader || judgement.software) AddItem(text, "flash programmer");
  if (unit.resourceFiles > 0) AddItem(text, TextOf(unit.resourceFiles, " resource files where they differ").View());
  if (unit.unit.unittype == 0) AddItem(text, "as the unit's boot loader tells");
  // Nothing listed, for example a current unit with no resource files, also shows as "-".
  return text.Empty() ? String::Constant("-") : text;
}

String DurationText(uint32_t seconds) {
  // For example, 45 gives "45 s", 120 gives "2 min" and 380 gives "6 min 20 s".
  if (seconds < 60) return TextOf(seconds, " s");
  if (seconds % 60 == 0) return TextOf(seconds / 60, " min");
  return TextOf(seconds / 60, " min ", seconds % 60, " s");
}

String UnitPlanLine(const UnitPlan& unit, uint32_t lineSpeed) {
  String line = OutcomeUnitName(unit.address, unit.unit.cardnumber);
  line += ": ";
  line += UnitVersionText(unit.unit.softwareversion, unit.unit.softwarebuild).View();
  // Only the unit on the port can be marked as being in its boot loader.
  if (unit.local && unit.unit.unitmode == ModeBootLoader) line += " (in its boot loader)";
  const UnitJudgement& judgement = unit.judgement;
  // Such a line ends with the reason, without a target version, a way or a time.
  if (judgement.way == UpdateWay::Cannot) {
    line += ", cannot be updated: ";
    line += unit.reason.View();
    return line;
  }
  // A current unit shows no arrow, since it keeps its version.
  if (judgement.way != UpdateWay::AlreadyCurrent) {
    line += " -> ";
    line += VersionReleaseText(CatalogueSoftwareVersion, CatalogueSoftwareBuild).View();
  }
  line += ", ";
  line += UpdateWayName(judgement.way);
  String files = PlanFilesText(unit);
  // The files part and its ": " are left out when PlanFilesText has nothing to list.
  if (files.View() != "-") {
    line += ": ";
    line += files.View();
  }
  uint32_t seconds = PlanSeconds(unit, lineSpeed);
  if (seconds > 0) {
    line += "; about ";
    line += DurationText(seconds).View();
  }
  return line;
}

String UpdatePlanText(const UpdatePlan& plan) {
  String text;
  for (int i = 0; i < plan.count; ++i) {
    text += UnitPlanLine(plan.units[i], plan.lineSpeed).View();
    text += "\r\n";
  }
  // Appears only while the units behind are unknown. If every planned unit cannot be updated, the
  // unit on the port stays in its boot loader, so they stay unreachable.
  if (!plan.systemListed && plan.start == UpdateStart::OnPortFirst) {
    bool stays = UnitsThatCannot(plan) == plan.count;
    text += stays ? "The units behind it cannot be reached while it stays in its boot loader.\r\n"
                  : "The units behind it are listed once it runs its software again.\r\n";
  }
  uint32_t seconds = TotalSeconds(plan);
  // A total of zero seconds is reported as nothing sent, not as a duration.
  if (seconds == 0) {
    text += "Nothing is sent.";
  } else {
    text += TextOf("Line time: about ", DurationText(seconds), " at ", plan.lineSpeed,
                   " baud, every resource file counted as sent.")
                .View();
  }
  return text;
}

String UnitsThatCannotText(const UpdatePlan& plan) {
  String text;
  for (int i = 0; i < plan.count; ++i) {
    const UnitPlan& unit = plan.units[i];
    // Only units judged Cannot are named, joined by ", ", so the result is empty when there are
    // none.
    if (unit.judgement.way == UpdateWay::Cannot) AddItem(text, OutcomeUnitName(unit.address, unit.unit.cardnumber).View());
  }
  return text;
}
