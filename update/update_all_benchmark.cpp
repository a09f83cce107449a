// Update All of the update demo system.
//
// UpdateAllOverPty: against quarnet-sim over a pseudo-terminal, in real time: the wall time against the line time of the busier direction (11 bit
// times a byte at the programmer speed, 115200, at which nearly all of the bytes
// travel) plus the pause the restart after a direct update prescribes. What is
// left is the overhead: turnarounds, time-outs of unanswered requests, restarts and
// speed changes.
//
// UpdateAllOnAFaultyLine: in virtual time on a paced virtual line against the
// in-process simulator, once on a clean line and once with one fault in 100 replies
// (a stray byte before it, its middle byte corrupted, or the reply lost, in turn).
// ratio is the faulty run's time over the clean run's: the goal is at most 1.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "link/packet.h"
#include "link/port_control.h"
#include "link/serial_device.h"
#include "link/virtual_line.h"
#include "platform/tty_device.h"
#include "protocol/connection.h"
#include "protocol/discovery.h"
#include "protocol/identification.h"
#include "runtime/console_streams.h"
#include "runtime/clock.h"
#include "runtime/program_state.h"
#include "runtime/virtual_clock.h"
#include "sim/simulator.h"
#include "sim/system_file.h"
#include "testing/simulator_process.h"
#include "testing/temporary_folder.h"
#include "transfer/remote_file.h"
#include "update/system_update.h"

namespace {

constexpr double LineSpeed = 115200;
constexpr double PrescribedWaits = 1.0;  // seconds: the pause after the KD5's direct update

void UpdateAllOverPty(benchmark::State& state) {
  TemporaryFolder folder("update-all");
  std::string link = folder.Path("com1");
  auto simulator = std::make_unique<SimulatorProcess>(QUARNET_SIM_PROGRAM, link,
                                                      std::vector<std::string>{"--system", UPDATE_DEMO_SYSTEM});
  InstallSerialDeviceOpener(OpenTtyDevice);
  setenv("VELANTORDEVDIR", folder.Path().c_str(), 1);
  setenv("VELANTORIMAGEDIR", QUARNET_IMAGE_FOLDER, 1);
  InstallConsoleSink([](uint8_t) {});
  PortNumber = 1;
  BaudRate = 19200;
  EvenParity = false;
  UnitInfo local{};
  if (!simulator->Ready() || !OpenPort() || !FindUnitOnPort(local) || !Connect(local)) {
    state.SkipWithError("no unit on the port");
  }
  ReadExtendedInfo(local);
  ReadAdvancedInfo(local);
  uint32_t sent = TotalBytesSent;
  uint32_t received = TotalBytesReceived;
  double wall = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    FieldUpdateUnit(local);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double sentBytes = static_cast<double>(TotalBytesSent - sent);
  double receivedBytes = static_cast<double>(TotalBytesReceived - received);
  ClosePort();
  InstallConsoleSink(nullptr);
  unsetenv("VELANTORDEVDIR");
  simulator.reset();
  // The line is full duplex: acknowledgements travel while data is sent, so the line
  // time is that of the busier direction, not the sum of both.
  double sentTime = sentBytes * 11 / LineSpeed;
  double receivedTime = receivedBytes * 11 / LineSpeed;
  double line = std::max(sentTime, receivedTime);
  state.counters["sent_bytes"] = sentBytes;
  state.counters["received_bytes"] = receivedBytes;
  state.counters["sent_s"] = sentTime;
  state.counters["received_s"] = receivedTime;
  state.counters["wall_s"] = wall;
  state.counters["line_s"] = line;
  state.counters["prescribed_waits_s"] = PrescribedWaits;
  state.counters["overhead_s"] = wall - line - PrescribedWaits;
}
BENCHMARK(UpdateAllOverPty)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

constexpr int FaultEvery = 100;

// What the console said during the run, to find the closing message in.
std::string said;

struct VirtualRun {
  double seconds = -1;  // from the connected unit to the end; negative when it did not end in success
  double replies = 0;
  double faults = 0;    // the faults that acted
};

VirtualRun UpdateAllInVirtualTime(bool faulty) {
  VirtualClock clock;
  InstallClock(&clock);
  VirtualLine line(clock, true);
  SystemDescription system;
  std::string error;
  VirtualRun run;
  if (ReadSystemFile(UPDATE_DEMO_SYSTEM, system, error)) {
    auto simulator = std::make_unique<Simulator>(clock, system);
    simulator->Attach(line);
    AttachVirtualLine(1, &line);
    setenv("VELANTORIMAGEDIR", QUARNET_IMAGE_FOLDER, 1);
    said.clear();
    InstallConsoleSink([](uint8_t c) { said.push_back(static_cast<char>(c)); });
    DebugOn = DetailedDebugOn = false;
    PortNumber = 1;
    BaudRate = 19200;
    EvenParity = false;
    RemoteFile = RemoteFileState{};
    UnitInfo local{};
    if (OpenPort() && FindUnitOnPort(local) && Connect(local)) {
      ReadExtendedInfo(local);
      ReadAdvancedInfo(local);
      if (faulty) {
        const FaultKind kinds[] = {FaultKind::StrayBytes, FaultKind::CorruptReply, FaultKind::DropReply};
        for (int reply = FaultEvery / 2, n = 0; reply < 100'000; reply += FaultEvery, ++n) {
          simulator->OrderFault({.kind = kinds[n % 3], .after = reply});
        }
      }
      uint64_t start = TheClock().Now();
      FieldUpdateUnit(local);
      if (said.find("Success: all operations are complete") != std::string::npos) {
        run.seconds = static_cast<double>(TheClock().Now() - start) / 1e6;
      }
      for (const TrafficEntry& entry : simulator->Traffic().Entries()) {
        std::string line = TrafficLog::Line(entry);
        run.faults += line.find("fault:") != std::string::npos;
      }
      run.replies = static_cast<double>(simulator->Traffic().Of(TrafficKind::Sent).size());
    }
    ClosePort();
    InstallConsoleSink(nullptr);
    AttachVirtualLine(1, nullptr);
    simulator.reset();
  }
  InstallClock(nullptr);
  return run;
}

void UpdateAllOnAFaultyLine(benchmark::State& state) {
  VirtualRun clean, faulty;
  for (auto _ : state) {
    clean = UpdateAllInVirtualTime(false);
    faulty = UpdateAllInVirtualTime(true);
  }
  if (clean.seconds <= 0 || faulty.seconds <= 0) state.SkipWithError("Update All did not end in success");
  state.counters["clean_s"] = clean.seconds;
  state.counters["faulty_s"] = faulty.seconds;
  state.counters["ratio"] = clean.seconds > 0 ? faulty.seconds / clean.seconds : 0;
  state.counters["replies"] = faulty.replies;
  state.counters["faults"] = faulty.faults;
}
BENCHMARK(UpdateAllOnAFaultyLine)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
