// Reading a whole file from a unit into memory.
#include "link/packet.h"
#include "protocol/remote_call.h"
#include "runtime/log.h"
#include "runtime/program_state.h"
#include "runtime/window_hooks.h"
#include "transfer/file_sending.h"
#include "transfer/file_transfer_report.h"
#include "transfer/remote_file.h"

namespace {

// Progress ticks when the offset reaches a multiple of 512 bytes; a 2000-byte file ticks at 512,
// 1024 and 1536, and a short last block never lands on a step.
constexpr uint32_t ProgressStep = 512;

// Block by block until the unit reports the end.
FileReadFault ReadBlocks(uint8_t address, uint8_t drive, uint16_t file, uint8_t* buffer, uint32_t capacity,
                         uint32_t& offset) {
  offset = 0;
  for (;;) {
    // Room for a whole block is required before every request, the last too, since the end is
    // found by a read that returns no bytes: a 256-byte file needs 384. The first test keeps the
    // subtraction from wrapping.
    if (offset > capacity || capacity - offset < RemoteFileBlock) return FileReadFault::TooLarge;
    PutText(DebugStream, "Reading ");
    PutTransferOffset(DebugStream, offset);
    PutText(DebugStream, "(128)\r\n");
    int count = RemoteFileBlock;
    FileReadFault fault = ReadFileRemote(address, drive, file, offset, buffer + offset, count);
    if (fault != FileReadFault::None) return fault;
    // A reply of 0 bytes marks the end, and offset then holds the file size.
    if (count == 0) return FileReadFault::None;
    offset += static_cast<uint32_t>(count);
    if (offset % ProgressStep == 0) ProgressTick();
    if (ExitRequested) return FileReadFault::Stopped;
  }
}

}  // namespace

FileReadFault ReceiveFile(const UnitInfo& unit, uint8_t drive, uint16_t file, uint8_t* buffer, uint32_t capacity,
                          uint32_t& size) {
  uint8_t address = FileTargetAddress(unit);
  PutPieces(DebugStream, "Opening Velantor file ", Hex{drive, 2}, ":", Hex{file, 4}, " ");
  FileReadFault fault = OpenFileForReading(address, drive, file, FileWritesRelayed(unit));
  if (fault != FileReadFault::None) return fault;

  // ReportLevel is lowered only around the block reads and restored before any of their faults is
  // passed on.
  --ReportLevel;
  uint32_t offset = 0;
  fault = ReadBlocks(address, drive, file, buffer, capacity, offset);
  ++ReportLevel;
  if (fault != FileReadFault::None) return fault;
  uint8_t result = 0;
  // Size is written only after a close answered with result 0, so on any fault the caller's size
  // is left as it was.
  if (!CloseFile(address, drive, file, result)) return UnansweredFault();
  if (result != 0) return FileReadFault::NotClosed;
  CallComplete();
  size = offset;
  return FileReadFault::None;
}
