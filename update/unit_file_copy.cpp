/*
 * Copies one file from drive 1 of a unit into `log`, reading block after block from offset zero.
 * It stops when a read returns no bytes, a read fails or a stop is requested, and returns the
 * fault that ended it.
 */
#include "runtime/log.h"
#include "runtime/program_state.h"
#include "transfer/remote_file.h"
#include "update/log_extraction.h"

FileReadFault CopyUnitFile(const UnitInfo& unit, uint16_t file, std::vector<uint8_t>& log) {
  --ReportLevel;
  FileReadFault fault = FileReadFault::None;
  uint32_t offset = 0;
  while (fault == FileReadFault::None) {
    if (ExitRequested) {
      fault = FileReadFault::Stopped;
      break;
    }
    uint8_t buffer[RemoteFileBlock];
    int count = RemoteFileBlock;
    fault = ReadFileRemote(unit.SlaveAddress, 1, file, offset, buffer, count);
    if (fault != FileReadFault::None) {
      PutText(DebugStream, "ReadFileRemote failed\r\n");
      break;
    }
    if (count <= 0) break;
    // Zero bytes at the end of each block are left out of the log, but the next read still starts
    // after the whole block.
    int kept = count;
    while (kept > 0 && buffer[kept - 1] == 0) --kept;
    log.insert(log.end(), buffer, buffer + kept);
    offset += static_cast<uint32_t>(count);
  }
  ++ReportLevel;
  return fault;
}
