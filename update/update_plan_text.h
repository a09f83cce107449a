// The plan of an Update All as the operator reads it, in the window's question and
// from the shell: a line per unit (what it runs, what it will run, how, what goes to
// it and about how long that keeps the line busy), and the line time of the whole.
#pragma once

#include <cstdint>

#include "runtime/string.h"
#include "update/update_plan.h"

// "direct", "update files", "already current" or "cannot".
const char* UpdateWayName(UpdateWay way);
// "boot loader, software, flash programmer, 7 resource files where they differ"; "-"
// for a unit that cannot be updated.
String PlanFilesText(const UnitPlan& unit);
// "45 s", "6 min 20 s".
String DurationText(uint32_t seconds);
// "Velantor Unit 2 (KT7): 6.08r12 -> 6.10r57, update files: software, flash programmer,
// 7 resource files where they differ; about 1 min 10 s".
String UnitPlanLine(const UnitPlan& unit, uint32_t lineSpeed);
// Every unit's line, then the line time of the whole at the plan's speed, and what the
// plan cannot know yet.
String UpdatePlanText(const UpdatePlan& plan);
// The units the run cannot update, by name: "Velantor Unit 9 (KR5)"; empty when none.
String UnitsThatCannotText(const UpdatePlan& plan);
