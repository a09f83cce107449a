/*
 * Tests the overlapped serial port layer against a device whose output room, failures and input
 * each test sets, with time passing only on a virtual clock so that time-outs cost no real time.
 * Each test gets a fresh OverlappedPort with a ThrottledDevice put straight into it, without an
 * open, and every line sent through CommTraceHook is kept for checking. The cases cover splitting
 * at the end of the ring, queue order and fullness, write and flush time-outs, the write limit set
 * at open, reads retiring writes, ByteTrace's format and a virtual line with mismatched settings.
 */
#include "link/comm_port.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "link/virtual_line.h"
#include "runtime/program_state.h"
#include "runtime/virtual_clock.h"

namespace {

// Every trace line the port layer emitted during the current test; SetUp clears it.
std::vector<std::string> traces;
void CollectTrace(const String& line) { traces.emplace_back(line.View()); }

// A device whose output side the test controls: it takes at most `room` bytes per
// call, and time passes only through the virtual clock.
class ThrottledDevice : public SerialDevice {
 public:
  explicit ThrottledDevice(VirtualClock& clock) : clock_(clock) {}
  bool Configure(const LineSettings&) override { return true; }
  void Purge() override {}
  // Line errors are reported once: taking them clears them.
  uint32_t TakeLineErrors() override { return std::exchange(lineErrors, 0); }
  int Read(uint8_t* buffer, int count) override {
    if (failReads) return -1;
    int taken = std::min<int>(count, static_cast<int>(input.size()));
    for (int i = 0; i < taken; ++i) {
      buffer[i] = input.front();
      input.pop_front();
    }
    return taken;
  }
  // With writeFailure set, this sets the port error as a real device would and takes nothing;
  // otherwise it takes at most room bytes, so room 0 is a line that accepts nothing.
  int Write(const uint8_t* bytes, int count) override {
    if (writeFailure != PortOk) {
      SetLastPortError(writeFailure, writeFailureNumber);
      return -1;
    }
    int taken = std::min(count, room);
    written.insert(written.end(), bytes, bytes + taken);
    ++writeCalls;
    return taken;
  }
  bool WaitForInput(uint32_t milliseconds) override {
    // Each wait advances the virtual clock by its whole length, in microseconds, so a wait that
    // gets nothing costs its full time.
    clock_.Sleep(uint64_t{milliseconds} * 1000);
    return !input.empty();
  }
  bool WaitForOutputRoom(uint32_t milliseconds) override {
    clock_.Sleep(uint64_t{milliseconds} * 1000);
    return room > 0;
  }
  // A failed drain reports ETIMEDOUT under drainFailure, so that a flush can tell a held write's
  // time-out from another failure.
  bool Drain() override {
    if (drainFailure == PortOk) return true;
    SetLastPortError(drainFailure, ETIMEDOUT);
    return false;
  }
  // Kept so that a test can check which limit the open asked for.
  bool SetWriteTimeLimit(uint32_t constantMs) override {
    writeTimeLimitMs = constantMs;
    return true;
  }

  // Room large enough that every write is taken whole unless a test lowers it.
  int room = 1 << 30;
  PortError writeFailure = PortOk;
  PortError drainFailure = PortOk;
  int writeFailureNumber = 0;
  uint32_t writeTimeLimitMs = 0;
  int writeCalls = 0;
  bool failReads = false;
  uint32_t lineErrors = 0;
  std::deque<uint8_t> input;
  std::vector<uint8_t> written;

 private:
  VirtualClock& clock_;
};

class CommPort : public ::testing::Test {
 protected:
  void SetUp() override {
    // The port reads time from the installed clock; TearDown removes it again.
    InstallClock(&clock);
    traces.clear();
    CommTraceHook = CollectTrace;
    port = std::make_unique<OverlappedPort>();
    auto owned = std::make_unique<ThrottledDevice>(clock);
    device = owned.get();
    // The raw pointer lets the test steer the device that the port now owns.
    port->device = std::move(owned);
  }
  void TearDown() override {
    CommTraceHook = nullptr;
    InstallClock(nullptr);
  }
  std::vector<uint8_t> Bytes(int count, int first = 0) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    // Byte values run first, first + 1 and so on, wrapping past 255 as uint8_t.
    std::iota(bytes.begin(), bytes.end(), static_cast<uint8_t>(first));
    return bytes;
  }

  VirtualClock clock;
  std::unique_ptr<OverlappedPort> port;
  ThrottledDevice* device;
};

TEST_F(CommPort, WriteIsSplitAtTheEndOfTheRing) {
  std::vector<uint8_t> first = Bytes(65000);
  ASSERT_EQ(WriteCommPortOverlapped(*port, first.data(), 65000), 65000);
  std::vector<uint8_t> second = Bytes(1000, 7);
  ASSERT_EQ(WriteCommPortOverlapped(*port, second.data(), 1000), 1000);
  // The first write still counts as in flight until it is retired, which leaves room
  // for 535 bytes; then one byte fills the ring's end and the rest starts at offset 0.
  EXPECT_EQ(port->txFill, 464u);
  ASSERT_TRUE(FlushCommPortOverlapped(*port));
  std::vector<uint8_t> all = first;
  all.insert(all.end(), second.begin(), second.end());
  EXPECT_EQ(device->written, all);
  EXPECT_EQ(port->txHead, port->txTail);
  EXPECT_EQ(port->txDone, port->txFill);
  std::vector<std::string> pieces;
  for (const std::string& trace : traces) {
    // Index 24 is the '(' after the 24-character prefix, and the length find(')') - 23 runs
    // through the ')', so each piece reads like "(535)".
    if (trace.starts_with("<WriteCommPortOverlapped(")) pieces.push_back(trace.substr(24, trace.find(')') - 23));
  }
  // Each queued piece is bounded by both the ring's free space and the room left before its end,
  // whichever is less.
  EXPECT_EQ(pieces, (std::vector<std::string>{"(65000)", "(535)", "(1)", "(464)"}));
}

TEST_F(CommPort, PendingWritesGoOutInOrderAndAFullQueueWaitsForTheOldest) {
  device->room = 0;
  port->timeoutMs = 50;
  // With room 0 no write is taken or retired, so 255 single bytes fill the queue: it counts as
  // full when tail + 1 meets head.
  for (int i = 0; i < 255; ++i) {
    uint8_t byte = static_cast<uint8_t>(i);
    ASSERT_EQ(WriteCommPortOverlapped(*port, &byte, 1), 1);
  }
  EXPECT_EQ((port->txTail + 1) % TxQueueSize, port->txHead);
  uint64_t before = clock.Now();
  uint8_t last = 0xFF;
  // The next write finds the queue full, waits on the oldest entry for the port's 50 ms, gets 0
  // from the poll and then stops at its time limit, having queued nothing.
  EXPECT_EQ(WriteCommPortOverlapped(*port, &last, 1), 0) << "nothing could drain within the time limit";
  EXPECT_GE(clock.Now() - before, 50'000u);

  // With one byte of room per call, the held bytes leave one at a time, in the order they were
  // queued.
  device->room = 1;
  ASSERT_EQ(WriteCommPortOverlapped(*port, &last, 1), 1);
  ASSERT_TRUE(FlushCommPortOverlapped(*port));
  std::vector<uint8_t> expected = Bytes(255);
  expected.push_back(0xFF);
  EXPECT_EQ(device->written, expected);
}

TEST_F(CommPort, AWriteThatNeverDrainsTimesOut) {
  device->room = 0;
  uint8_t byte = 1;
  ASSERT_EQ(WriteCommPortOverlapped(*port, &byte, 1), 1);
  // The flush waits until the write is older than one millisecond per byte plus the one-second
  // minimum limit; the clock check shows it stops soon after that.
  EXPECT_FALSE(FlushCommPortOverlapped(*port));
  EXPECT_NE(std::find(traces.begin(), traces.end(), "Write error: TIMEOUT"), traces.end());
  EXPECT_EQ(port->txHead, port->txTail) << "the failed write is retired";
  EXPECT_LT(clock.Now(), 2'000'000u);
}

// A device that holds its writes (a Windows driver's) ends one that the line did not
// take in time itself: that is the port's write time-out, as on a device that never
// took the bytes, and the port is still there; any other failure means it is gone.
TEST_F(CommPort, AWriteTheDeviceEndedForItsTimeLimitIsATimeOutNotALostPort) {
  struct Case {
    PortError failure;
    int number;
    const char* trace;
    bool vanished;
  };
  // ETIMEDOUT is traced as a write time-out and leaves the port usable; EIO is traced as the
  // system's error text and marks the port as gone.
  const Case cases[] = {
      {PortTimedOut, ETIMEDOUT, "Write error: TIMEOUT", false},
      {PortOtherError, EIO, "Error: Input/output error", true},
  };
  for (const Case& c : cases) {
    traces.clear();
    port->vanished = false;
    device->writeFailure = c.failure;
    device->writeFailureNumber = c.number;
    uint8_t byte = 1;
    EXPECT_EQ(WriteCommPortOverlapped(*port, &byte, 1), -1) << c.trace;
    ASSERT_FALSE(traces.empty());
    // traces[0] is the queued byte's "<WriteCommPortOverlapped" line, written before the device is
    // called, so the reason comes second.
    EXPECT_EQ(traces[1], c.trace);
    EXPECT_EQ(port->vanished, c.vanished) << c.trace;
    // The failed request is dropped by hand so that the next case starts with an empty queue.
    port->txHead = port->txTail;
  }
}

// Bytes the device took at once and held may run out of time only when the port is
// flushed: the flush reports that time-out as a write's.
TEST_F(CommPort, AFlushReportsAHeldWriteThatRanOutOfTime) {
  for (PortError failure : {PortTimedOut, PortOtherError}) {
    traces.clear();
    device->drainFailure = failure;
    uint8_t byte = 1;
    // The byte is taken at once, so only the drain in the flush fails; only PortTimedOut adds a
    // time-out trace.
    ASSERT_EQ(WriteCommPortOverlapped(*port, &byte, 1), 1);
    EXPECT_FALSE(FlushCommPortOverlapped(*port)) << failure;
    bool reported = std::find(traces.begin(), traces.end(), "Write error: TIMEOUT") != traces.end();
    EXPECT_EQ(reported, failure == PortTimedOut) << failure;
  }
}

SerialDevice* openedDevice = nullptr;
std::unique_ptr<SerialDevice> OpenThrottledDevice(int) {
  // The device needs a clock that outlives this call; nothing here advances it.
  static VirtualClock clock;
  auto device = std::make_unique<ThrottledDevice>(clock);
  openedDevice = device.get();
  return device;
}

// The device's own limit on a held write is the one the driver above keeps for bytes
// not yet taken: a millisecond a byte plus the port's time limit, at least a second.
TEST_F(CommPort, TheOverlappedOpenLimitsTheDevicesHeldWrites) {
  SerialDeviceOpener saved = InstallSerialDeviceOpener(OpenThrottledDevice);
  // A port time limit below a second is raised to 1000 ms; a longer one, here 2500, is kept.
  for (auto [timeoutMs, limitMs] : {std::pair{0, 1000u}, {300, 1000u}, {2500, 2500u}}) {
    auto opened = std::make_unique<OverlappedPort>();
    ASSERT_TRUE(OpenCommPortOverlapped(*opened, 3, 115200, 2, false, false, false, static_cast<int16_t>(timeoutMs)));
    EXPECT_EQ(static_cast<ThrottledDevice*>(openedDevice)->writeTimeLimitMs, limitMs) << timeoutMs;
    CloseCommPortOverlapped(*opened);
  }
  InstallSerialDeviceOpener(saved);
}

TEST_F(CommPort, ReadsRetireCompletedWritesAndReportFailures) {
  uint8_t byte = 9;
  // The device takes the byte at once; the first read's poll then retires the write.
  ASSERT_EQ(WriteCommPortOverlapped(*port, &byte, 1), 1);
  device->input = {1, 2, 3};
  uint8_t buffer[8];
  EXPECT_EQ(ReadCommPortOverlapped(*port, buffer, 8), 3);
  EXPECT_EQ(port->txHead, port->txTail);
  // With no input and a port time limit of 0 the read does not wait, returns 0 and traces nothing,
  // so the last trace is still the first read's.
  EXPECT_EQ(ReadCommPortOverlapped(*port, buffer, 8), 0);
  EXPECT_EQ(traces.back(), "[ReadCommPortOverlapped(3) 01 02 03]");

  device->failReads = true;
  // Of several line errors only the first in the order framing, overrun, parity, break is
  // reported, here the overrun.
  device->lineErrors = LineOverrun | LineBreak;
  // The read failure reports the last port error's text, so it is set first.
  SetLastPortError(PortOtherError, EIO);
  EXPECT_EQ(ReadCommPortOverlapped(*port, buffer, 8), -1);
  EXPECT_EQ(traces[traces.size() - 2], "Error: Input/output error");
  EXPECT_EQ(traces.back(), "Comm port overrun");
}

TEST(ByteTrace, Format) {
  uint8_t bytes[20];
  std::iota(bytes, bytes + 20, 0);
  EXPECT_EQ(ByteTrace("<W", bytes, 4, ">"), "<W(4) 00 01 02 03>");
  // A count of 0 prints neither the count nor any byte.
  EXPECT_EQ(ByteTrace("[R", bytes, 0, "]"), "[R]");
  // Only the first 17 bytes are shown; any further bytes are marked with "...".
  EXPECT_EQ(ByteTrace("<W", bytes, 18, ">"),
            "<W(18) 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10...>");
}

TEST(VirtualLineTest, MismatchedSpeedArrivesAsGarbageWithAFramingError) {
  VirtualClock clock;
  VirtualLine line(clock, true);
  line.Tool().Configure(LineSettings{9600, 2, false, false, false});
  line.Peer().Configure(LineSettings{19200, 2, false, false, false});
  std::vector<uint8_t> request = {0x05, 0x45, 0x10, 0x1B};
  line.Tool().Write(request.data(), 4);
  // Just before four byte times at 9600 baud, three of the four bytes have arrived.
  clock.AdvanceTo(4 * VirtualLine::ByteTime(9600) - 1);
  EXPECT_EQ(line.Peer().Available(), 3) << "the last byte is still on the wire";
  clock.AdvanceTo(4 * VirtualLine::ByteTime(9600));
  uint8_t received[4];
  ASSERT_EQ(line.Peer().Read(received, 4), 4);
  // Read at twice the sender's speed, the bytes arrive changed and with a framing error.
  EXPECT_NE(std::vector<uint8_t>(received, received + 4), request);
  EXPECT_EQ(line.Peer().TakeLineErrors(), LineFramingError);

  // At matching speed, parity on the receiving side only still gives a framing error.
  line.Peer().Configure(LineSettings{9600, 2, true, true, false});
  line.Tool().Write(request.data(), 4);
  clock.Sleep(100'000);
  line.Peer().Read(received, 4);
  EXPECT_EQ(line.Peer().TakeLineErrors(), LineFramingError) << "parity differs";
}

}  // namespace
