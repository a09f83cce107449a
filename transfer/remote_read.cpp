// Reading a remote file: read requests go out ahead of the reader, up to 8 in flight,
// and their replies, which may come in any order, are kept in the slot of their
// offset until the reader reaches it.
#include <algorithm>
#include <cstring>

#include "link/packet.h"
#include "link/port_control.h"
#include "protocol/remote_call.h"
#include "runtime/log.h"
#include "transfer/file_transfer_report.h"
#include "transfer/file_window.h"
#include "transfer/remote_file.h"

namespace {

constexpr uint8_t ReadRequestCode = 0x30;
constexpr uint8_t ReadReplyCode = 0x31;
constexpr uint8_t RelayMark = 0x04;  // in the low four bits of a relayed reply's third byte
constexpr uint8_t UnreadableCount = 0xFF;
// Replies for other blocks that may come before the awaited one: the rest of the
// window and the answers to repeated requests. A unit that sends more is sending
// garbage, and the wait ends as if nothing had come.
constexpr int MaxOtherReplies = 4 * RemoteFileWindow;
// Bytes passed over looking for the next reply, at most: twice a window of replies. A
// line that brings more without a frame in them is bringing garbage.
constexpr int MaxSkippedBytes = 2 * RemoteFileWindow * (RemoteFileBlock + 16);

void SendReadRequest(uint8_t address, uint8_t drive, uint16_t file, uint32_t offset) {
  BeginPacket();
  PutByte(PacketStream, address);
  PutByte(PacketStream, FunctionFileBlock);
  PutByte(PacketStream, ReadRequestCode);
  PutByte(PacketStream, drive);
  PutWord(PacketStream, file);
  PutLong(PacketStream, offset);
  PutByte(PacketStream, RemoteFileBlock);
  SendLengthFramePacket(LinkPort, 11);
}

// The read request for a slot, numbered so that its reply tells which requests are
// older than the last one answered.
void AskFor(RemoteFileSlot& slot, uint8_t address, uint8_t drive, uint16_t file) {
  slot.asked = ++RemoteFile.readsAsked;
  SendReadRequest(address, drive, file, slot.offset);
}

void FillWindow(uint8_t address, uint8_t drive, uint16_t file) {
  while (!RingFull()) {
    AskFor(AddSlot(RemoteFile.nextReadOffset), address, drive, file);
    RemoteFile.nextReadOffset += RemoteFileBlock;
  }
}

// Whether the head slot's reply is lost: a reply to a later request has come, and so
// has every reply the requests after the head's owe. A unit answers its requests in
// order, all but rarely; waiting for the time-out would only delay asking again.
bool HeadReplyLost() {
  const RemoteFileSlot& head = HeadSlot();
  if (head.received || RemoteFile.lastAnswered <= head.asked) return false;
  for (int index = NextRingIndex(RemoteFile.head); index != RemoteFile.tail; index = NextRingIndex(index)) {
    const RemoteFileSlot& slot = RemoteFile.ring[index];
    if (!slot.received && slot.asked > head.asked) return false;
  }
  return true;
}

// The slot in flight for `offset` that still waits for its data.
RemoteFileSlot* WaitingSlot(uint32_t offset) {
  for (int index = RemoteFile.head; index != RemoteFile.tail; index = NextRingIndex(index)) {
    RemoteFileSlot& slot = RemoteFile.ring[index];
    if (slot.offset == offset && !slot.received) return &slot;
  }
  return nullptr;
}

enum class ReadReply { Nothing, Other, Unreadable };

// A frame with the shape of a read reply: its fields after the address and function.
struct ReadFrame {
  uint8_t drive;
  uint16_t file;
  uint32_t offset;
  uint8_t count;
  uint8_t data[RemoteFileBlock];
};

enum class Framing { Missing, Found, Misaligned };

// The frame at the front of what the line brought, if it is a read reply: function
// 0x47 (or 0x48 relayed), code 0x31, a count a block can have, and the data and CRC
// that count announces, the CRC correct. The header is read by its function byte, the
// data only once the count is known to fit the block, so that no count can carry the
// copy beyond it. Missing when the line brought no more.
Framing TakeReadFrame(ReadFrame& frame) {
  if (!RecvPartialPacket(LinkPort, 2)) return Framing::Missing;
  GetByte(PacketReader);  // the address is not looked at: the drive and file tell the reply
  uint8_t function = GetByte(PacketReader);
  bool relayed = function == FunctionRelayedFileBlock;
  if (function != FunctionFileBlock && !relayed) return Framing::Misaligned;
  if (!RecvPartialPacket(LinkPort, relayed ? 10 : 9)) return Framing::Missing;
  uint8_t relay = relayed ? GetByte(PacketReader) : RelayMark;
  uint8_t code = GetByte(PacketReader);
  frame.drive = GetByte(PacketReader);
  frame.file = GetWord(PacketReader);
  frame.offset = GetLong(PacketReader);
  frame.count = GetByte(PacketReader);
  bool carriesData = frame.count <= RemoteFileBlock;
  if (code != ReadReplyCode || (relay & 0x0F) != RelayMark || (!carriesData && frame.count != UnreadableCount)) {
    return Framing::Misaligned;
  }
  if (carriesData && frame.count > 0) {
    if (!RecvPartialPacket(LinkPort, frame.count)) return Framing::Missing;
    for (int i = 0; i < frame.count; ++i) frame.data[i] = GetByte(PacketReader);
  }
  if (!ReplyCrcCorrect()) return Framing::Misaligned;
  return EndRecvPacket(LinkPort) ? Framing::Found : Framing::Misaligned;
}

// One reply off the link, stored in its slot when it is one. Bytes that cannot begin a
// read reply (a stray byte, what is left of a damaged reply, a reply of another kind)
// are passed over one at a time, so that the replies behind them are found whole
// rather than lost with them: a stray byte costs nothing, a damaged reply its own
// block only.
ReadReply ReceiveReadReply(uint8_t drive, uint16_t file) {
  ReadFrame frame;
  int skipped = 0;
  for (;;) {
    Framing framing = TakeReadFrame(frame);
    if (framing == Framing::Missing) return ReadReply::Nothing;
    if (framing == Framing::Found) break;
    SlideReplyByOneByte();
    if (++skipped == MaxSkippedBytes) {
      PutLine(DetailStream, "[", skipped, " BYTES WITHOUT A FRAME]");
      return ReadReply::Nothing;
    }
  }
  if (skipped > 0) PutLine(DetailStream, "[", skipped, " BYTES PASSED OVER TO THE NEXT FRAME]");
  if (frame.drive != drive || frame.file != file) return ReadReply::Other;
  if (frame.count == UnreadableCount) return ReadReply::Unreadable;
  if (RemoteFileSlot* slot = WaitingSlot(frame.offset)) {
    std::memcpy(slot->data, frame.data, frame.count);
    slot->count = frame.count;
    slot->received = true;
    RemoteFile.lastAnswered = std::max(RemoteFile.lastAnswered, slot->asked);
  }
  return ReadReply::Other;
}

// Delivers what the head slot holds once its reply is in; `count` 0xFF when the unit
// could not read its flash. False when its reply did not come, or is lost.
bool CollectRead(uint8_t drive, uint16_t file, uint8_t* data, int room, int& count) {
  count = 0;
  for (int others = 0; !HeadSlot().received; ++others) {
    if (others == MaxOtherReplies || HeadReplyLost()) return false;
    ReadReply reply = ReceiveReadReply(drive, file);
    if (reply == ReadReply::Nothing) {
      PutText(DebugStream, "no data received from comm port\r\n");
      return false;
    }
    if (reply == ReadReply::Unreadable) {
      count = UnreadableCount;
      return true;
    }
  }
  RemoteFileSlot& slot = HeadSlot();
  int delivered = std::min<int>(std::max(room, 0), slot.count);
  std::memcpy(data, slot.data, static_cast<size_t>(delivered));
  if (delivered < slot.count) {
    std::memmove(slot.data, slot.data + delivered, static_cast<size_t>(slot.count - delivered));
    slot.count = static_cast<uint8_t>(slot.count - delivered);
    slot.offset += static_cast<uint32_t>(delivered);
  } else {
    RetireHeadSlot();
  }
  count = delivered;
  return true;
}

}  // namespace

FileReadFault ReadFileRemote(uint8_t address, uint8_t drive, uint16_t file, uint32_t offset, uint8_t* data,
                             int& count) {
  int room = count;
  FillWindow(address, drive, file);
  bool collected = false;
  for (int attempt = 0; attempt < FileBlockAttempts && !collected; ++attempt) {
    collected = CollectRead(drive, file, data, room, count);
    if (collected) break;
    PutText(DebugStream, "READ MISSING FOR ");
    PutHex8(DebugStream, offset);
    PutText(DebugStream, " - ");
    PutDriveDotFile(DebugStream, drive, file);
    PutText(DebugStream, "\r\n");
    MarkFailedAttempt();
    // The block awaited is the head slot's. It starts at the caller's offset unless a
    // short block came before it, as the last one of a file is; a request for the
    // caller's offset would then fetch a reply that no slot takes.
    AskFor(HeadSlot(), address, drive, file);
  }
  if (!collected) {
    CallFailed();
    count = 0;
    return UnansweredFault();
  }
  if (count == UnreadableCount) {
    PutText(ReportStream, "\r\nUnit reported hardware failure, cannot read from flash drive. Address=");
    PutTransferOffset(ReportStream, offset);
    PutText(ReportStream, "\r\n");
    count = 0;
    return FileReadFault::Unreadable;
  }
  return FileReadFault::None;
}

void OverlappedReadFinish(uint8_t drive, uint16_t file) {
  uint8_t discarded[RemoteFileBlock];
  int count = 0;
  while (RemoteFile.outstanding > 0 && CollectRead(drive, file, discarded, RemoteFileBlock, count)) {
  }
  EmptyRing();
}
