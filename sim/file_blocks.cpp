/*
 * Serves the file block requests that reach a simulated unit: writes go into the unit's files, and
 * reads send back a piece of one. ServeFileBlock takes a block apart and hands it to ServeWrite or
 * ServeRead. Both work on the unit's openFile state and reply through Simulator::SendBlockReply.
 * Writes are acknowledged after every fourth write, or once the line has been quiet after a
 * shorter run. The refuse, flash failure, silent file and swap faults are consumed here, counted
 * in blocks. Each deferred event records the unit's epoch and does nothing if the unit has
 * restarted or changed program since.
 */
#include "sim/file_blocks.h"

#include <algorithm>

#include "link/virtual_line.h"
#include "sim/simulator.h"

namespace {

constexpr uint8_t FileBlock = 0x47;
constexpr uint8_t RelayedFileBlock = 0x48;
constexpr uint8_t ReadCode = 0x30;
constexpr uint8_t ReadReplyCode = 0x31;
constexpr uint8_t WriteCode = 0x32;
constexpr uint8_t AcknowledgedCode = 0x33;
constexpr uint8_t RefusedCode = 0x34;
constexpr uint8_t Unreadable = 0xFF;
// The most data bytes that one block read or write may carry.
constexpr size_t MaxBlock = 128;
// After this many writes without an acknowledgement, the acknowledgement goes out at once instead
// of waiting for a quiet line.
constexpr int AcknowledgeEvery = 4;
// The high four bits of a relayed reply's third byte: the network port it came in on.
constexpr uint8_t RelayedReplyMark = 0x14;

// One file block request, taken apart: the drive byte and file word make up key, and data spans
// the request body, so it is valid only while that body lives.
struct Block {
  uint8_t address;
  uint8_t code;
  FileKey key;
  uint32_t offset;
  uint8_t count;
  std::span<const uint8_t> data;
};

std::string UnitName(const SimUnit& unit) { return "unit " + std::to_string(unit.Address()); }

// The line time of a little more than one block: a writer that sends back to back
// has the next write in by then.
uint64_t QuietTime(const Simulator& system) { return 160 * VirtualLine::ByteTime(system.LineSpeed()); }

// Builds the reply header that every block reply starts with: address, function, code, drive,
// file, offset. The callers add the count byte and any data.
Bytes BlockHead(const Block& block, uint8_t code) {
  Bytes body{block.address, FileBlock, code, block.key.first};
  AppendWord(body, block.key.second);
  AppendLong(body, block.offset);
  return body;
}

// Names the last write that lengthened the file: every write up to it has arrived.
void SendAcknowledgement(Simulator& system, SimUnit& unit, uint8_t address, bool lengthHeader) {
  // The acknowledgement names the offset of lastTaken, not the offset of the write that triggered
  // it.
  Block named{address, AcknowledgedCode, unit.openFile.key, unit.openFile.lastTaken, 0, {}};
  Bytes body = BlockHead(named, AcknowledgedCode);
  body.push_back(0);
  body.push_back(0);
  // Resetting the counter is what makes a pending deferred acknowledgement see nothing to do.
  unit.openFile.unacknowledged = 0;
  system.SendBlockReply(unit, body, lengthHeader);
}

// A result of 0 goes out under the refused code; any other result goes out under the acknowledged
// code and is carried in the last byte, as a failed flash write reports it.
void Refuse(Simulator& system, SimUnit& unit, const Block& block, bool lengthHeader, uint8_t result = 0) {
  Bytes body = BlockHead(block, result == 0 ? RefusedCode : AcknowledgedCode);
  body.push_back(0);
  body.push_back(result);
  system.SendBlockReply(unit, body, lengthHeader);
}

void ServeWrite(Simulator& system, SimUnit& unit, const Block& block, bool lengthHeader) {
  SimOpenFile& open = unit.openFile;
  // A write whose data length does not match its count gets no reply at all, not even a refusal.
  if (block.data.size() != block.count || block.count > MaxBlock) {
    system.Note(UnitName(unit) + ": a write whose count is not its data");
    return;
  }
  if (!open.writing || open.key != block.key) {
    system.Note(UnitName(unit) + ": refuses a write to a file it has not created");
    Refuse(system, unit, block, lengthHeader);
    return;
  }
  // A flash failure is checked before a refusal, so if both are ordered, the flash failure decides
  // this block.
  if (const FaultOrder* fault = system.FaultOrders().TakeBlock(FaultKind::FlashFailure, unit.Address())) {
    system.Note("fault: the flash fails writing at " + std::to_string(block.offset));
    Refuse(system, unit, block, lengthHeader, fault->result);
    return;
  }
  if (system.FaultOrders().TakeBlock(FaultKind::RefuseWrite, unit.Address())) {
    system.Note("fault: write at " + std::to_string(block.offset) + " refused");
    Refuse(system, unit, block, lengthHeader);
    return;
  }
  // If the unit has no file under this key yet, operator[] creates an empty one.
  Bytes& data = unit.files[block.key].data;
  // A write may start at the end of the file to append, but not past it, so files never get holes:
  // with 256 bytes, offset 256 is accepted and 257 is refused.
  if (block.offset > data.size()) {
    system.Note(UnitName(unit) + ": refuses a write at " + std::to_string(block.offset) + " beyond the " +
                std::to_string(data.size()) + " bytes it has");
    Refuse(system, unit, block, lengthHeader);
    return;
  }
  size_t end = block.offset + block.data.size();
  // Only a write that lengthens the file moves lastTaken. For example, 128 bytes written at 128
  // into 256 bytes end at 256, so lastTaken stays where it was.
  if (end > data.size()) {
    data.resize(end);
    open.lastTaken = block.offset;
  }
  std::copy(block.data.begin(), block.data.end(), data.begin() + block.offset);
  uint64_t write = ++open.writeCount;
  if (++open.unacknowledged >= AcknowledgeEvery) {
    SendAcknowledgement(system, unit, block.address, lengthHeader);
    return;
  }
  uint64_t epoch = unit.epoch;
  // Otherwise a deferred acknowledgement is scheduled. It is skipped if the unit restarted, the
  // file was closed, a later write has come in (that write schedules its own), or an
  // acknowledgement has already gone out.
  system.After(QuietTime(system), [&system, &unit, address = block.address, write, epoch, lengthHeader] {
    SimOpenFile& now = unit.openFile;
    if (unit.epoch != epoch || !now.writing || now.writeCount != write || now.unacknowledged == 0) return;
    SendAcknowledgement(system, unit, address, lengthHeader);
  });
}

void ServeRead(Simulator& system, SimUnit& unit, const Block& block, bool lengthHeader) {
  SimOpenFile& open = unit.openFile;
  // Unlike a write, a read of a file that is not open is ignored, not refused.
  if (!open.reading || open.key != block.key) {
    system.Note(UnitName(unit) + ": no answer to a read of a file it has not opened");
    return;
  }
  // Reads of a silenced file are never answered, even though the file is open.
  if (system.FaultOrders().SilencesFile(unit.Address(), block.key.second)) {
    system.Note("fault: no answer to a read of file " + std::to_string(block.key.second));
    return;
  }
  Bytes body = BlockHead(block, ReadReplyCode);
  if (system.FaultOrders().TakeBlock(FaultKind::FlashFailure, unit.Address())) {
    system.Note("fault: the flash fails reading at " + std::to_string(block.offset));
    // A failed flash read is answered with the count byte 0xFF and no data.
    body.push_back(Unreadable);
  } else {
    const Bytes& data = unit.files[block.key].data;
    // The read is clamped to the data there is: with 300 bytes, a read of 128 at 256 sends back 44
    // bytes, and a read past the end sends 0.
    size_t from = std::min<size_t>(block.offset, data.size());
    size_t count = std::min({size_t{block.count}, MaxBlock, data.size() - from});
    body.push_back(static_cast<uint8_t>(count));
    body.insert(body.end(), data.begin() + static_cast<long>(from), data.begin() + static_cast<long>(from + count));
  }
  // A reply sent back through the relaying unit takes the relayed function, plus the mark byte
  // after it, so it is one byte longer.
  if (system.RelaysReplies(unit)) {
    body[1] = RelayedFileBlock;
    body.insert(body.begin() + 2, RelayedReplyMark);
  }
  // Raising readCount also makes a pending release of a held reply find that another read came in,
  // so that release does nothing.
  uint64_t read = ++open.readCount;
  // A reply was held back by the swap fault, so this newer reply goes out first and the held one
  // after it.
  if (open.holding) {
    open.holding = false;
    system.SendBlockReply(unit, body, lengthHeader);
    system.SendBlockReply(unit, open.heldRead, lengthHeader);
    return;
  }
  // The swap fault holds this reply until the next read. If no read comes within the quiet time,
  // the held reply is sent on its own.
  if (system.FaultOrders().TakeBlock(FaultKind::SwapReads, unit.Address())) {
    system.Note("fault: the reply for " + std::to_string(block.offset) + " waits for the next one");
    open.heldRead = body;
    open.holding = true;
    uint64_t epoch = unit.epoch;
    system.After(QuietTime(system), [&system, &unit, read, epoch, lengthHeader] {
      SimOpenFile& now = unit.openFile;
      if (unit.epoch != epoch || !now.holding || now.readCount != read) return;
      now.holding = false;
      system.SendBlockReply(unit, now.heldRead, lengthHeader);
    });
    return;
  }
  system.SendBlockReply(unit, body, lengthHeader);
}

}  // namespace

// The caller has already checked that body[1] is one of the two file block functions. A relayed
// block carries one extra byte at index 2, so its fields start one byte later.
void ServeFileBlock(Simulator& system, SimUnit& unit, const Bytes& body, bool lengthHeader) {
  bool relayed = body[1] == RelayedFileBlock;
  size_t at = relayed ? 3 : 2;
  // At least nine bytes must follow, from the code to the count, and the low four bits of a
  // relayed block's extra byte must be 0x04.
  if (body.size() < at + 9 || (relayed && (body[2] & 0x0F) != 0x04)) {
    system.Note(UnitName(unit) + ": a block it cannot read");
    return;
  }
  Block block{body[0],
              body[at],
              {body[at + 1], WordAt(body, at + 2)},
              LongAt(body, at + 4),
              body[at + 8],
              std::span<const uint8_t>(body).subspan(at + 9)};
  if (block.code == WriteCode) {
    ServeWrite(system, unit, block, lengthHeader);
  } else if (block.code == ReadCode && !relayed) {
    ServeRead(system, unit, block, lengthHeader);
  } else {
    system.Note(UnitName(unit) + ": no answer to block code " + std::to_string(block.code));
  }
}
