/*
 * Runs Update All over a connected unit's system in stages. UpdateAll resets the result, has
 * PlanSystemUpdate judge every unit, refuses early for the shell through SkipRefusal, and
 * otherwise asks the operator through the hooks: first the plan question built by Question, then a
 * warning when a unit runs a later build. FieldUpdateUnit then does the update and calls
 * ApproveSystemBehind, a plain function, once the units behind the port unit enter the plan. It
 * reaches UpdateAll's hooks, choices and result through the file-static `underWay`, which is
 * filled only for the length of that call.
 */
#include "ops/update_all.h"

#include "generic/string_utility.h"
#include "runtime/log.h"
#include "transfer/image_catalogue.h"
#include "update/system_update.h"
#include "update/update_plan_text.h"

namespace {

// Version first, then build. For example, a unit at version 610 build 58 against a catalogue 610
// build 57 has equal versions and 58 > 57, so it counts as newer.
bool IsNewer(const UnitInfo& unit) {
  return unit.softwareversion > CatalogueSoftwareVersion ||
         (unit.softwareversion == CatalogueSoftwareVersion && unit.softwarebuild > CatalogueSoftwareBuild);
}

// Whether any unit of the plan runs a later build than the tool carries.
bool PlanHasNewerSoftware(const UpdatePlan& plan) {
  for (int i = 0; i < plan.count; ++i) {
    // Only units in ModeSoftware are compared; a unit in any other mode never triggers the
    // warning.
    if (plan.units[i].unit.unitmode == ModeSoftware && IsNewer(plan.units[i].unit)) return true;
  }
  return false;
}

bool Skipped(const UpdateAllChoices& choices, uint8_t address) {
  for (int i = 0; i < choices.skipCount; ++i) {
    if (choices.skip[i] == address) return true;
  }
  return false;
}

// Why the shell's run may not go on with this plan; empty when it may. A --skip of an
// address the plan does not hold yet is judged once the plan holds the whole system.
String SkipRefusal(const UpdatePlan& plan, const UpdateAllChoices& choices) {
  // Collects every reason into one "; "-joined text. The first loop names each unit the plan
  // cannot update that --skip leaves unnamed.
  String refusal;
  for (int i = 0; i < plan.count; ++i) {
    const UnitPlan& unit = plan.units[i];
    if (unit.judgement.way != UpdateWay::Cannot || Skipped(choices, unit.address)) continue;
    if (!refusal.Empty()) refusal += "; ";
    refusal += TextOf(OutcomeUnitName(unit.address, unit.unit.cardnumber), " cannot be updated: ", unit.reason).View();
    // No --skip hint is added for address 0.
    if (unit.address != 0) refusal += TextOf(" (--skip ", unit.address, " leaves it as it is)").View();
  }
  // The second loop judges --skip itself. An address missing from the plan is refused only once
  // `systemListed` is set. Naming a unit that can be updated is always refused; in the tests, skip
  // {9, 2} gives "--skip 2: unit 2 can be updated: ...".
  for (int i = 0; i < choices.skipCount; ++i) {
    const UnitPlan* unit = FindUnitPlan(plan, choices.skip[i]);
    const char* fault = nullptr;
    if (unit == nullptr && plan.systemListed) fault = " is not in the system";
    if (unit != nullptr && unit->judgement.way != UpdateWay::Cannot) fault = " can be updated: --skip names only units that cannot";
    if (fault == nullptr) continue;
    if (!refusal.Empty()) refusal += "; ";
    refusal += TextOf("--skip ", choices.skip[i], ": unit ", choices.skip[i], fault).View();
  }
  return refusal;
}

// Builds the opening, a blank line and the plan text. When some unit cannot be updated, it adds
// their names with wording chosen by their count: 1 gives "is left as it is", any other count
// gives "are left as they are".
String Question(std::string_view opening, const UpdatePlan& plan) {
  String question = String::Copy(opening);
  question += "\r\n\r\n";
  question += UpdatePlanText(plan).View();
  String cannot = UnitsThatCannotText(plan);
  if (!cannot.Empty()) {
    question += "\r\n\r\n";
    question += cannot.View();
    question += UnitsThatCannot(plan) == 1 ? " cannot be updated and is left as it is." :
                                             " cannot be updated and are left as they are.";
    question += " OK updates the other units.";
  }
  return question;
}

bool ConfirmedNewer(const OperationHooks& hooks, const UpdatePlan& plan) {
  // Short-circuits: with no newer unit in the plan, nothing is asked and the answer is yes.
  return !PlanHasNewerSoftware(plan) ||
         Confirmed(hooks, "WARNING: There is a newer version of the software in the units.\r\n\r\nDo you wish to "
                          "replace the software?");
}

// What the run under way answers when the units behind the unit on the port come
// into its plan; FieldUpdateUnit asks through a plain function.
struct RunUnderWay {
  // Pointers to UpdateAll's own arguments, valid only while FieldUpdateUnit runs.
  const OperationHooks* hooks;
  const UpdateAllChoices* choices;
  UpdateAllResult* result;
};
// Set just before FieldUpdateUnit and reset right after it.
RunUnderWay underWay{};

bool ApproveSystemBehind(const UpdatePlan& plan) {
  // The refusal check is repeated on the larger plan and stored in the result, so a caller sees
  // why the run went no further even though `ran` ends true.
  if (underWay.choices->refuseUnitsThatCannot) {
    underWay.result->refusal = SkipRefusal(plan, *underWay.choices);
    if (!underWay.result->refusal.Empty()) return false;
  }
  // The second plan question says the port unit now runs the catalogue version, since it was
  // updated first.
  String opening = Concatenate("The unit on the port runs software v",
                               VersionReleaseText(CatalogueSoftwareVersion, CatalogueSoftwareBuild));
  opening += " now. Its system:";
  return Confirmed(*underWay.hooks, Question(opening.View(), plan)) && ConfirmedNewer(*underWay.hooks, plan);
}

}  // namespace

void UpdateAll(UnitInfo& local, const OperationHooks& hooks, const UpdateAllChoices& choices, UpdateAllResult& result) {
  // Every field is reset, because callers keep one result in static storage across calls.
  result.contacted = false;
  result.ran = false;
  result.refusal = String();
  result.outcome = SystemUpdateOutcome{};
  PlanSystemUpdate(local, result.plan);
  // The refusal is worked out before any question, so a refused shell run or a check asks nothing
  // and changes nothing.
  if (choices.refuseUnitsThatCannot) result.refusal = SkipRefusal(result.plan, choices);
  if (choices.checkOnly || !result.refusal.Empty()) return;
  // With nothing to update there is nothing to ask: the run reports each unit's reason.
  if (UnitsThatCannot(result.plan) < result.plan.count) {
    // Asked only when at least one unit can be updated. When every unit cannot, for example 3 of
    // 3, the run goes ahead without a question and reports each unit's reason.
    String opening = Concatenate("This will update the Velantor units to software v",
                                 VersionReleaseText(CatalogueSoftwareVersion, CatalogueSoftwareBuild));
    opening += "\r\n\r\nDo you wish to update the software?";
    if (!Confirmed(hooks, Question(opening.View(), result.plan))) return;
  }
  // Set before the newer-software warning, so declining that warning leaves `contacted` true and
  // `ran` false.
  result.contacted = true;
  WorkingScope working(hooks);
  if (!ConfirmedNewer(hooks, result.plan)) return;
  // Filled before the call so ApproveSystemBehind can reach the hooks, choices and result.
  underWay = RunUnderWay{&hooks, &choices, &result};
  result.outcome = FieldUpdateUnit(local, result.plan, ApproveSystemBehind);
  underWay = RunUnderWay{};
  // Reached only after FieldUpdateUnit returns; every earlier return leaves `ran` false.
  result.ran = true;
}

bool UpdateAllSucceeded(const UpdateAllResult& result) {
  // The refusal is checked too, because ApproveSystemBehind can set it during a run.
  return result.ran && result.refusal.Empty() && EveryUnitUpdated(result.outcome);
}

// Also true for a check, which never runs.
bool PlanAccepted(const UpdateAllResult& result) { return result.refusal.Empty(); }
