#include "transfer/block_transfer.h"

#include <algorithm>

#include "link/link_speed.h"
#include "link/packet.h"
#include "link/port_control.h"
#include "protocol/remote_call.h"
#include "runtime/clock.h"
#include "runtime/console_streams.h"
#include "runtime/log.h"
#include "runtime/program_state.h"

namespace {

void Debug(std::string_view text) { PutText(DebugStream, text); }

void WriteBadReply(uint32_t address, const ReplyHead& head, const BlockReply& reply) {
  Debug("BAD REPLY FOR ");
  PutHex8(DebugStream, address);
  Debug(" - GOT ");
  PutInt(DebugStream, head.address);
  Debug(" FC");
  PutHex2(DebugStream, head.function);
  Debug(" $");
  PutHex4(DebugStream, head.code);
  Debug(" $");
  PutHex8(DebugStream, reply.address);
  Debug(" ");
  PutInt(DebugStream, reply.length);
  Debug("\r\n");
  PutChar(StandardOutput, '!');
}

// A unit takes a request as ended when the line has been quiet for 3.5 characters
// (1.75 ms above 19200 baud). A reply that was already waiting when the request left,
// a late one, would send the next request after it at once, and the unit would hear
// the two as one garbled request.
void KeepRequestsApart(uint64_t leftAt) {
  uint64_t quiet = BaudRate > 19200 ? 1750 : 38'500'000 / std::max<uint32_t>(BaudRate, 1) + 1;
  uint64_t now = TheClock().Now();
  if (now < leftAt + quiet) TheClock().Sleep(leftAt + quiet - now);
}

// The block whose reply was taken last.
struct BlockEcho {
  uint16_t code;
  uint32_t address;
  uint16_t length;
};
BlockEcho lastAnswered{};

// Takes replies until this block's comes, all within one reply time-out. A whole reply
// that echoes the block answered last is set aside and the wait goes on: it is the
// second reply to that block, whose first reply came after its time-out and answered
// the block sent again. Taken as this block's reply, it would put every later block
// one reply behind, each sent and written twice. Any other reply is a failed attempt.
bool AwaitBlockReply(const BlockCodes& codes, uint16_t code, uint32_t address, uint16_t length, ReplyHead& echoed,
                     BlockReply& reply) {
  bool small = code == codes.small;
  uint32_t timeout = PacketTimeout;
  uint32_t start = TickMilliseconds();
  bool answered = false;
  for (;;) {
    RecvPacket(LinkPort, (small ? 9 : 10) + (codes.result ? 1 : 0));
    echoed = ReadReplyHead();
    reply.address = GetLong(PacketReader);
    reply.length = small ? GetByte(PacketReader) : GetWord(PacketReader);
    reply.result = codes.result ? GetByte(PacketReader) : 0;
    bool whole = EndCall(echoed, LoaderAddress, code);
    if (whole && reply.address == address && reply.length == length) {
      answered = true;
      lastAnswered = BlockEcho{code, address, length};
      break;
    }
    bool late = whole && reply.address == lastAnswered.address && reply.length == lastAnswered.length &&
                code == lastAnswered.code;
    uint32_t waited = TickMilliseconds() - start;
    if (!late || waited >= timeout || ExitRequested) break;
    Debug("LATE REPLY FOR ");
    PutHex8(DebugStream, reply.address);
    Debug(" SET ASIDE\r\n");
    PacketTimeout = timeout - waited;
  }
  PacketTimeout = timeout;
  return answered;
}

}  // namespace

bool SendBlock(const BlockCodes& codes, uint32_t address, const uint8_t* data, uint16_t length, BlockReply& reply) {
  bool small = length <= LargestSmallBlock;
  uint16_t code = small ? codes.small : codes.large;
  uint32_t head = small ? 9 : 10;
  for (int attempt = 0; attempt < BlockAttempts && !ExitRequested; ++attempt) {
    BeginCall(LoaderAddress, code);
    PutLong(PacketStream, address);
    if (small) PutByte(PacketStream, static_cast<uint8_t>(length));
    else PutWord(PacketStream, length);
    PutRaw(PacketStream, std::string_view(reinterpret_cast<const char*>(data), length));
    SendPacket(LinkPort, length + head);
    // A large block takes longer on the line than the reply time-out: the wait for
    // the reply starts once the request has left.
    if (!small) FlushCommPortOverlapped(LinkPort);
    uint64_t leftAt = TheClock().Now() + (small ? uint64_t{TransmitTimeMs(length + head + 2, BaudRate)} * 1000 : 0);
    ReplyHead echoed{};
    bool answered = AwaitBlockReply(codes, code, address, length, echoed, reply);
    KeepRequestsApart(leftAt);
    if (answered) return true;
    WriteBadReply(address, echoed, reply);
  }
  Debug("FAILED\r\n");
  return false;
}

BulkTransfer BeginBulkTransfer() {
  BulkTransfer transfer{TickMilliseconds(), TotalBytesSent, ReportLevel};
  --ReportLevel;
  return transfer;
}

void RestoreReportLevel(const BulkTransfer& transfer) { ReportLevel = transfer.reportLevel; }

void WriteTransferStatistics(const BulkTransfer& transfer) {
  uint32_t bytes = TotalBytesSent - transfer.bytesSentBefore;
  uint32_t milliseconds = TickMilliseconds() - transfer.startTick;
  uint64_t rate = uint64_t{bytes} * 11 * 1000 / (milliseconds == 0 ? 1 : milliseconds);
  Debug("Bytes sent = ");
  PutInt(DebugStream, bytes);
  Debug(" : Time = ");
  PutInt(DebugStream, milliseconds);
  Debug(" mS : Data rate = ");
  PutInt(DebugStream, static_cast<int64_t>(rate));
  Debug(" baud\r\n");
}
