// Before Update All changes any unit: every unit of the system identified and judged
// (update_judgement.h), with what each runs now, how it will be updated, what goes to
// it and how long that keeps the line busy; and every image and resource file their
// updates will write, read and checked. A file that is missing, unreadable or
// malformed ends the program here, naming it and the folders searched, while every
// unit still runs what it ran. Both front ends show the plan before they ask; the run
// leaves alone each unit the plan says it cannot update.
#pragma once

#include <cstdint>

#include "protocol/unit_info.h"
#include "update/system_listing.h"
#include "update/update_judgement.h"
#include "update/update_outcome.h"

// How the run begins.
enum class UpdateStart : uint8_t {
  // The unit on the port lists its system: every unit gets update files through the
  // network, and the system restarts as a whole.
  Network,
  // The unit on the port alone, programmed directly: its software predates 6.00, or
  // it reports no units behind it.
  OnPortOnly,
  // The unit on the port is programmed directly first: it was found in its boot
  // loader, or it is a KD5 whose software or boot loader cannot relay update files.
  // The network pass follows once it runs the tool's software.
  OnPortFirst,
};

struct UnitPlan {
  UnitInfo unit;    // as it identified itself
  uint8_t address;  // as the system list shows it; the unit on the port found in its
                    // boot loader has none until its software runs
  bool local;       // the unit on the PC's port
  bool current;     // runs the tool's software now
  UnitJudgement judgement;
  String reason;           // why it cannot be updated, for Cannot
  int resourceFiles;       // compared with the unit's, sent only where they differ
  uint32_t imageBytes;     // the images and the flash programmer it gets for certain
  uint32_t resourceBytes;  // what its resource files add at most
};

struct UpdatePlan {
  UpdateStart start;
  bool systemListed;   // the units behind the unit on the port are in the plan
  uint32_t lineSpeed;  // the speed the updates travel at
  int count;
  UnitPlan units[MaxListedUnits];
};

// Identifies and judges the unit on the port and, when its software lists them, the
// units behind it (KJ5 test jigs left out), in address order. Changes nothing.
void PlanSystemUpdate(const UnitInfo& local, UpdatePlan& plan);

// Once the unit on the port, programmed first, runs the tool's software: it is known
// by its address on the network, and the units behind it that the plan lacks are
// added. True when units were added, which the operator has not yet seen.
bool PlanSystemBehind(const UnitInfo& local, UpdatePlan& plan);

// The unit's entry; nullptr when it is not in the plan.
UnitPlan* FindUnitPlan(UpdatePlan& plan, uint8_t address);
const UnitPlan* FindUnitPlan(const UpdatePlan& plan, uint8_t address);
// The unit on the port's entry; nullptr for a KJ5.
UnitPlan* LocalUnitPlan(UpdatePlan& plan);

// How many units the run cannot update.
int UnitsThatCannot(const UpdatePlan& plan);

// About the line time of the unit's update at the plan's speed, its resource files
// all counted as sent.
uint32_t PlanSeconds(const UnitPlan& unit, uint32_t lineSpeed);

// Adds to `outcome` each unit of the plan it lacks, with what it runs now; a unit the
// plan cannot update is marked as left alone, with the reason.
void AddPlanToOutcome(const UpdatePlan& plan, SystemUpdateOutcome& outcome);
