#include "update/update_plan.h"

#include <algorithm>

#include "protocol/identification.h"
#include "protocol/loader_procedures.h"
#include "protocol/speed_negotiation.h"
#include "protocol/unit_procedures.h"
#include "runtime/log.h"
#include "transfer/image_catalogue.h"
#include "transfer/resource_files.h"

namespace {

constexpr int CardKj5 = 652;
constexpr int8_t McuLpc2478 = 3;
// The speed the programmer and the update files run at when none was chosen.
constexpr uint32_t DefaultProgrammerSpeed = 115200;

// An old KD5 cannot relay update files: it is reprogrammed directly, with its boot
// loader, before the network pass.
bool IsOldKd5(const UnitInfo& unit) {
  return unit.mcu == McuLpc2478 && (unit.softwareversion < 600 || unit.bootrelease < 18);
}

// The local unit is listed under its address on the system network; a unit whose
// software predates it is known by its address on the port, and one in its boot
// loader by none yet.
uint8_t ListedAddress(const UnitInfo& local) {
  if (local.unitmode == ModeBootLoader) return 0;
  return local.ModbusAddress != 0 ? local.ModbusAddress : local.SlaveAddress;
}

UnitPlan& Add(UpdatePlan& plan, const UnitInfo& unit, uint8_t address, bool local) {
  UnitPlan& entry = plan.units[plan.count++];
  entry = UnitPlan{};
  entry.unit = unit;
  entry.address = address;
  entry.local = local;
  entry.current = RunsToolSoftware(unit);
  return entry;
}

void Refuse(UnitPlan& entry, UpdateRefusal refusal) {
  entry.judgement = UnitJudgement{UpdateWay::Cannot, refusal, false, false, SoftwareNeed::Keep};
  entry.reason = RefusalText(refusal, entry.unit);
}

// Reads and checks the files the unit's update writes, and what they weigh on the line.
void Measure(UnitPlan& entry) {
  const UnitJudgement& judgement = entry.judgement;
  if (judgement.way == UpdateWay::Cannot || entry.unit.unittype == 0) return;
  RequireUpdateImages(entry.unit);
  ResourceFileList files = ResourceFileSet(entry.unit.cardnumber, entry.unit.mcu);
  entry.resourceFiles = files.count;
  for (int i = 0; i < files.count; ++i) entry.resourceBytes += files.files[i].bytes.length;
  if (!judgement.bootLoader && !judgement.software) return;
  CatalogueImages images = CatalogueImagesFor(entry.unit);
  entry.imageBytes = images.programmer.length;
  if (judgement.bootLoader) entry.imageBytes += images.bootLoader.length;
  if (judgement.software) entry.imageBytes += images.software.length;
}

// What the operator of a unit left in its boot loader can do: its software, when it
// has any that works, starts again after a power cycle.
String InBootLoaderAdvice(const UnitInfo& unit) {
  constexpr uint8_t NoWorkingSoftware = 0x01 | 0x04;
  if (unit.bootflags & NoWorkingSoftware) {
    return String::Constant(". It stays in its boot loader, without working software: the unit needs its maker's "
                            "service (contact your supplier)");
  }
  return String::Constant(". It stays in its boot loader: switch it off and on, which starts its software again, "
                          "then connect again");
}

void Judge(UnitPlan& entry, bool updateBootLoader, bool useUpdateFiles) {
  entry.judgement = JudgeUnit(entry.unit, updateBootLoader, useUpdateFiles);
  if (entry.judgement.way == UpdateWay::Cannot) entry.reason = RefusalText(entry.judgement.refusal, entry.unit);
}

void PlanLocalUnit(UpdatePlan& plan, const UnitInfo& local) {
  UnitPlan& entry = Add(plan, local, ListedAddress(local), true);
  if (plan.start == UpdateStart::Network) {
    Judge(entry, false, true);
  } else if (local.unitmode == ModeBootLoader) {
    // The boot loader tells its buffer, which decides whether the programmer fits.
    GetBufferSize(entry.unit);
    Judge(entry, IsOldKd5(local), false);
    if (entry.judgement.way == UpdateWay::Cannot) entry.reason += InBootLoaderAdvice(entry.unit).View();
  } else if (local.unitmode == ModeSoftware) {
    // A unit on a virtual COM port takes its update as files whatever was asked.
    bool virtualPort = IsVComPort(local);
    Judge(entry, IsOldKd5(local), virtualPort);
    UpdateRefusal refusal = entry.judgement.refusal;
    if (virtualPort && (refusal == UpdateRefusal::SoftwareBeforeSix || refusal == UpdateRefusal::OldBootLoaderRelease ||
                        refusal == UpdateRefusal::NoUpdateFiles)) {
      Refuse(entry, UpdateRefusal::VirtualPort);
    }
  } else {
    // A flash programmer or a boot ROM tells too little to judge: the update finds out.
    entry.judgement.way = UpdateWay::Direct;
  }
  Measure(entry);
}

void PlanRemoteUnit(UpdatePlan& plan, uint8_t address) {
  if (FindUnitPlan(plan, address) != nullptr || plan.count == MaxListedUnits) return;
  UnitInfo unit{};
  unit.unitmode = ModeSoftware;
  unit.SlaveAddress = address;
  if (!ReadUnitInfo(unit)) {
    PutLine(DebugStream, "-- address ", address, " did not answer");
    Refuse(Add(plan, unit, address, false), UpdateRefusal::NotAnswering);
    return;
  }
  if (unit.cardnumber == CardKj5) {
    PutLine(DebugStream, "-- KJ5 at address ", address, " ignored");
    return;
  }
  ReadExtendedInfo(unit);
  ReadAdvancedInfo(unit);
  UnitPlan& entry = Add(plan, unit, address, false);
  Judge(entry, false, true);
  Measure(entry);
}

void Sort(UpdatePlan& plan) {
  std::stable_sort(plan.units, plan.units + plan.count,
                   [](const UnitPlan& a, const UnitPlan& b) { return a.address < b.address; });
}

}  // namespace

void PlanSystemUpdate(const UnitInfo& local, UpdatePlan& plan) {
  plan.count = 0;
  plan.lineSpeed = ProgrammerBaudRate != 0 ? ProgrammerBaudRate : DefaultProgrammerSpeed;
  RemoteUnitList remote{};
  bool software = local.unitmode == ModeSoftware;
  plan.systemListed = software && local.softwareversion >= 600 && ListRemoteUnits(remote);
  if (local.unitmode == ModeBootLoader || (software && IsOldKd5(local))) {
    plan.start = UpdateStart::OnPortFirst;
  } else {
    plan.start = plan.systemListed ? UpdateStart::Network : UpdateStart::OnPortOnly;
  }
  if (local.cardnumber != CardKj5) {
    PlanLocalUnit(plan, local);
  } else if (plan.systemListed) {
    PutLine(DebugStream, "-- KJ5 at address ", local.SlaveAddress, " ignored");
  }
  for (int i = 0; i < remote.count; ++i) PlanRemoteUnit(plan, remote.addresses[i]);
  Sort(plan);
}

bool PlanSystemBehind(const UnitInfo& local, UpdatePlan& plan) {
  if (UnitPlan* entry = LocalUnitPlan(plan)) {
    // It now runs the tool's software; in the network pass it is one of the units that
    // get update files, where only its resource files may still differ.
    *entry = UnitPlan{local, ListedAddress(local), true, RunsToolSoftware(local), {}, String(), 0, 0, 0};
    Judge(*entry, false, true);
    Measure(*entry);
  }
  RemoteUnitList remote{};
  if (local.unitmode != ModeSoftware || local.softwareversion < 600 || !ListRemoteUnits(remote)) return false;
  int before = plan.count;
  plan.systemListed = true;
  for (int i = 0; i < remote.count; ++i) PlanRemoteUnit(plan, remote.addresses[i]);
  Sort(plan);
  return plan.count > before;
}

const UnitPlan* FindUnitPlan(const UpdatePlan& plan, uint8_t address) {
  for (int i = 0; i < plan.count; ++i) {
    if (plan.units[i].address == address) return &plan.units[i];
  }
  return nullptr;
}

UnitPlan* FindUnitPlan(UpdatePlan& plan, uint8_t address) {
  return const_cast<UnitPlan*>(FindUnitPlan(static_cast<const UpdatePlan&>(plan), address));
}

UnitPlan* LocalUnitPlan(UpdatePlan& plan) {
  for (int i = 0; i < plan.count; ++i) {
    if (plan.units[i].local) return &plan.units[i];
  }
  return nullptr;
}

int UnitsThatCannot(const UpdatePlan& plan) {
  int count = 0;
  for (int i = 0; i < plan.count; ++i) count += plan.units[i].judgement.way == UpdateWay::Cannot;
  return count;
}

uint32_t PlanSeconds(const UnitPlan& unit, uint32_t lineSpeed) {
  // A file travels in blocks of 128 bytes, each with 14 bytes of its own: address,
  // function, relay mark, request, drive, file, offset, count and CRC. The images
  // written directly go in blocks of up to 8192 bytes, whose framing hardly counts.
  constexpr uint64_t FileBlock = 128;
  constexpr uint64_t FileBlockFraming = 14;
  uint64_t files = unit.resourceBytes + (unit.judgement.way == UpdateWay::UpdateFiles ? unit.imageBytes : 0);
  uint64_t direct = uint64_t{unit.imageBytes} + unit.resourceBytes - files;
  uint64_t bytes = direct + (files * (FileBlock + FileBlockFraming) + FileBlock - 1) / FileBlock;
  // Eleven bit times a byte: start, eight data bits, stop, and the gaps between.
  return static_cast<uint32_t>((bytes * 11 + lineSpeed - 1) / lineSpeed);
}

void AddPlanToOutcome(const UpdatePlan& plan, SystemUpdateOutcome& outcome) {
  for (int i = 0; i < plan.count; ++i) {
    const UnitPlan& unit = plan.units[i];
    UnitUpdateOutcome* entry = FindOutcome(outcome, unit.address);
    if (entry == nullptr && unit.local) {
      for (int j = 0; j < outcome.count && entry == nullptr; ++j) {
        if (outcome.units[j].local) entry = &outcome.units[j];
      }
    }
    if (entry == nullptr) {
      entry = &outcome.units[outcome.count++];
      *entry = UnitUpdateOutcome{};
      entry->versionBefore = unit.unit.softwareversion;
      entry->buildBefore = unit.unit.softwarebuild;
      entry->currentBefore = unit.current;
    }
    entry->address = unit.address;
    entry->local = unit.local;
    entry->cardnumber = unit.unit.cardnumber;
    entry->versionAfter = unit.unit.softwareversion;
    entry->buildAfter = unit.unit.softwarebuild;
    entry->leftAlone = unit.judgement.way == UpdateWay::Cannot;
    entry->reason = unit.reason;
  }
  std::stable_sort(outcome.units, outcome.units + outcome.count,
                   [](const UnitUpdateOutcome& a, const UnitUpdateOutcome& b) { return a.address < b.address; });
}
