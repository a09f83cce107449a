// What a fault on the line costs a transfer, in virtual time on a paced virtual line
// against the in-process simulator: each measure runs once on a clean line and once
// with the faults, in a fresh simulator each time.
//
// LateReplyDuringFlashWrite: the KD6 software written by the programmer at 115200,
// one block's reply 1.2 s late (longer than the reply's time-out, as behind a busy
// USB hub). The lateness itself cannot be saved; what the tool adds to it is
// cost_blocks, the extra time beyond the lateness in blocks' line time: the goal is
// at most 1. blocks_sent_again counts the write requests the unit heard more.
//
// FileReadWithStrayBytes: a 26 KB file (a setup's size) read at 19200 with a stray
// byte before one reply in 30. ratio is the faulty read's time over the clean one's:
// the goal is at most 1.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "link/packet.h"
#include "link/port_control.h"
#include "link/serial_device.h"
#include "link/virtual_line.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "protocol/remote_call.h"
#include "runtime/clock.h"
#include "runtime/console_streams.h"
#include "runtime/program_state.h"
#include "runtime/virtual_clock.h"
#include "sim/simulator.h"
#include "sim/system_file.h"
#include "transfer/file_sending.h"
#include "transfer/line_use.h"
#include "transfer/remote_file.h"

namespace {

constexpr uint32_t ProgrammerSpeed = 115200;
constexpr uint32_t LateMilliseconds = 1200;
constexpr int LateBlock = 20;  // among the writes
constexpr uint32_t BlockBytes = 8192 + 12;  // a large write request with its head and CRC

constexpr uint32_t SetupSize = 26 * 1024;
constexpr uint16_t SetupFile = 0x0300;
constexpr int StrayEvery = 30;
const char* const SetupUnitSystem = "[unit 5]\nCard = 653\nSoftware = 6.12\nFile = 1:0x0300, 26624, counting\n";

// A simulator on a paced virtual line at COM1, in virtual time, around `measure`.
template <typename Measure>
auto OnSimulatedLine(const char* systemText, Measure measure) {
  VirtualClock clock;
  InstallClock(&clock);
  VirtualLine line(clock, true);
  SystemDescription system;
  std::string error;
  ReadSystemText(systemText, system, error);
  auto simulator = std::make_unique<Simulator>(clock, system);
  simulator->Traffic().keepEntries = true;
  simulator->Attach(line);
  AttachVirtualLine(1, &line);
  auto result = measure(*simulator);
  AttachVirtualLine(1, nullptr);
  simulator.reset();
  InstallClock(nullptr);
  return result;
}

struct FlashRun {
  LineUse use;
  long blocksHeard = 0;
};

FlashRun WriteFlash(bool late) {
  return OnSimulatedLine(Kd6InBootLoaderSystem, [late](Simulator& simulator) {
    FlashRun run;
    size_t heardBefore = 0;
    run.use = MeasureFlashWrite(ProgrammerSpeed, 1, [&] {
      heardBefore = simulator.Traffic().Of(TrafficKind::Received).size();
      if (late) {
        simulator.OrderFault({.kind = FaultKind::LateReply, .after = LateBlock, .milliseconds = LateMilliseconds});
      }
    });
    std::vector<std::string> heard = simulator.Traffic().Of(TrafficKind::Received);
    run.blocksHeard = std::count_if(heard.begin() + static_cast<long>(heardBefore), heard.end(),
                                    [](const std::string& line) { return line.starts_with("01 45 10 42 block"); });
    return run;
  });
}

void LateReplyDuringFlashWrite(benchmark::State& state) {
  setenv("VELANTORIMAGEDIR", QUARNET_IMAGE_FOLDER, 1);
  FlashRun clean, late;
  for (auto _ : state) {
    clean = WriteFlash(false);
    late = WriteFlash(true);
  }
  if (!clean.use.done || !late.use.done) state.SkipWithError("the flash write failed");
  double blockLine = BlockBytes * 11.0 / ProgrammerSpeed;
  double extra = late.use.seconds - clean.use.seconds;
  state.counters["clean_s"] = clean.use.seconds;
  state.counters["late_s"] = late.use.seconds;
  state.counters["lateness_s"] = LateMilliseconds / 1000.0;
  state.counters["block_line_s"] = blockLine;
  state.counters["cost_blocks"] = (extra - LateMilliseconds / 1000.0) / blockLine;
  state.counters["blocks_sent_again"] = static_cast<double>(late.blocksHeard - clean.blocksHeard);
}
BENCHMARK(LateReplyDuringFlashWrite)->Unit(benchmark::kSecond)->Iterations(1);

// The seconds a whole read of the setup-sized file takes; negative when it failed or
// delivered other bytes.
double ReadSetupFile(bool stray) {
  return OnSimulatedLine(SetupUnitSystem, [stray](Simulator& simulator) {
    InstallConsoleSink([](uint8_t) {});
    DebugOn = DetailedDebugOn = false;
    PortNumber = 1;
    BaudRate = 19200;
    EvenParity = false;
    RemoteFile = RemoteFileState{};
    double seconds = -1;
    if (OpenPort()) {
      PacketTimeout = 1000;
      RelayCapable = true;
      if (stray) {
        for (int reply = StrayEvery - 1; reply < 400; reply += StrayEvery) {
          simulator.OrderFault({.kind = FaultKind::StrayBytes, .after = reply});
        }
      }
      UnitInfo unit{};
      unit.unitmode = ModeSoftware;
      unit.SlaveAddress = 5;
      unit.softwareversion = 612;
      std::vector<uint8_t> data(SetupSize + 128);
      uint32_t size = 0;
      uint64_t start = TheClock().Now();
      bool done = ReceiveFile(unit, 1, SetupFile, data.data(), static_cast<uint32_t>(data.size()), size) ==
                  FileReadFault::None;
      bool whole = size == SetupSize;
      for (uint32_t i = 0; whole && i < size; ++i) whole = data[i] == static_cast<uint8_t>(i);
      if (done && whole) seconds = static_cast<double>(TheClock().Now() - start) / 1e6;
    }
    ClosePort();
    InstallConsoleSink(nullptr);
    return seconds;
  });
}

void FileReadWithStrayBytes(benchmark::State& state) {
  double clean = 0, stray = 0;
  for (auto _ : state) {
    clean = ReadSetupFile(false);
    stray = ReadSetupFile(true);
  }
  if (clean <= 0 || stray <= 0) state.SkipWithError("the read failed or delivered other bytes");
  state.counters["clean_s"] = clean;
  state.counters["stray_s"] = stray;
  state.counters["ratio"] = clean > 0 ? stray / clean : 0;
}
BENCHMARK(FileReadWithStrayBytes)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
