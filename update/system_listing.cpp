/*
 * Lists the units of a system in address order for the operator and records their addresses. The
 * local unit is slotted in at its system address among the remote addresses the caller passes in.
 * Every remote unit is identified before it is listed, and KJ5 test jigs are dropped. A unit that
 * does not answer is either listed as silent or left out, as `mode` says.
 */
#include "update/system_listing.h"

#include <string>

#include "protocol/identification.h"
#include "runtime/log.h"

namespace {

// Card number of the KJ5 test jig, which is never listed.
constexpr int CardKj5 = 652;

void ListUnit(ListedUnits& listed, uint8_t address, const String& information) {
  listed.addresses[listed.count++] = address;
  PutText(ReportStream, "   ");
  PutText(ReportStream, std::to_string(address), 4);
  PutLine(ReportStream, "  ", information);
}

void PutIgnoredJig(uint8_t address) {
  PutLine(DebugStream, "-- KJ5 at address ", address, " ignored");
}

}  // namespace

void ListSystemUnits(const UnitInfo& local, const RemoteUnitList& remote, SilentUnit mode, ListedUnits& listed,
                     uint8_t& silent) {
  bool logJigs = mode == SilentUnit::Skipped;
  listed.count = 0;
  silent = 0;
  // A local unit that is a jig is never pending, so it is never listed.
  bool localPending = local.cardnumber != CardKj5;
  if (!localPending && logJigs) PutIgnoredJig(local.SlaveAddress);
  for (int i = 0; i < remote.count; ++i) {
    uint8_t address = remote.addresses[i];
    // The local unit goes in before the first remote address above its own. With remote units 2
    // and 9 and a local address of 5, the order is 2, 5, 9.
    if (localPending && address > local.ModbusAddress) {
      ListUnit(listed, local.ModbusAddress, local.information);
      localPending = false;
    }
    UnitInfo unit{};
    unit.unitmode = ModeSoftware;
    unit.SlaveAddress = address;
    if (!ReadUnitInfo(unit)) {
      // Only the first silent address is kept.
      if (silent == 0) silent = address;
      if (mode == SilentUnit::Listed) {
        ListUnit(listed, address, "-- does not answer");
        continue;
      }
      PutText(DebugStream, "-- skipped address ");
      PutInt(DebugStream, address);
      PutText(DebugStream, "\r\n");
      continue;
    }
    if (unit.cardnumber == CardKj5) {
      if (logJigs) PutIgnoredJig(address);
      continue;
    }
    ReadExtendedInfo(unit);
    ListUnit(listed, address, unit.information);
  }
  // A local unit whose address is above every remote one is listed last.
  if (localPending) ListUnit(listed, local.ModbusAddress, local.information);
}
