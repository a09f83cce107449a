// Updating every unit of a weighing system, as its plan (update_plan.h) says. A system
// whose local unit runs software 6.00 or later gets update files through its network,
// unit by unit, and is then restarted as a whole, which applies them; otherwise the
// local unit alone is programmed directly. A unit on the port that was found in its
// boot loader, or a KD5 whose old software or boot loader cannot relay update files,
// is programmed directly first; the units behind it follow once it runs the tool's
// software. A unit the plan cannot update is left as it is, with its reason.
#pragma once

#include "protocol/unit_info.h"
#include "update/update_outcome.h"
#include "update/update_plan.h"

// Resets a unit that runs its flash programmer after a direct update and finds it
// again; failures end the program.
void RestartAfterUpdate(UnitInfo& unit);

// One unit of the network pass, through update files. False when it did not answer
// or cannot take update files, or kept a later build: `reason` says which.
bool UpdateRemoteUnit(UnitInfo& unit, LeftAloneReason& reason);

// Asked when units come into the plan only once the unit on the port, programmed
// first, lists them: whether to go on with them. False leaves them as they are.
using SystemBehindApproval = bool (*)(const UpdatePlan& plan);

// Updates the units as `plan` (made by PlanSystemUpdate for `local`) says, restarts
// them, waits for them and reports what each runs now; `local` is connected again
// afterwards when it answered. A failure or a stop ends the program, naming the
// units left with update files they have not applied.
SystemUpdateOutcome FieldUpdateUnit(UnitInfo& local, UpdatePlan& plan, SystemBehindApproval approve);

// The same with a plan of its own, going on with every unit it can update.
SystemUpdateOutcome FieldUpdateUnit(UnitInfo& local);
