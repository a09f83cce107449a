// Update All as both front ends run it: every unit of the system is identified and
// judged first (update/update_plan.h), without a change; the operator sees that plan
// in the first question and confirms (and confirms again when a unit runs a later
// build than the tool's); every unit the plan can update is brought to the tool's
// software, and the result says what each unit runs afterwards. A unit the plan
// cannot update is named in the question (the window goes on with the others when
// the operator says so), or refuses the run unless the shell's --skip names it.
#pragma once

#include <cstdint>

#include "ops/operation_hooks.h"
#include "protocol/unit_info.h"
#include "update/update_outcome.h"
#include "update/update_plan.h"

struct UpdateAllChoices {
  bool checkOnly = false;  // the plan only: no question, no change
  // A unit the run cannot update refuses it, unless `skip` names the unit; `skip`
  // names only such units.
  bool refuseUnitsThatCannot = false;
  int skipCount = 0;
  uint8_t skip[MaxListedUnits] = {};
};

struct UpdateAllResult {
  bool contacted;  // false: declined at the first question (the plan only read the units), or a check
  bool ran;        // false: the operator declined a question, or the run was refused; no unit was changed
  // The units the run cannot update that --skip did not name, or a --skip that names
  // a unit the run can update or no unit at all; with `ran` false nothing was changed,
  // with `ran` true the units behind a unit programmed first were left alone.
  String refusal;
  UpdatePlan plan;
  SystemUpdateOutcome outcome;
};

// `local` is the connected unit; it is connected again afterwards when it answered.
// A failure or a stop ends the program (runtime/log.h). The result is large: a
// caller keeps it in static storage.
void UpdateAll(UnitInfo& local, const OperationHooks& hooks, const UpdateAllChoices& choices, UpdateAllResult& result);

// Whether the run brought every unit to the tool's software, as seen afterwards.
bool UpdateAllSucceeded(const UpdateAllResult& result);

// Whether the plan lets the run go ahead: every unit it cannot update named by --skip.
bool PlanAccepted(const UpdateAllResult& result);
