// Whole-file throughput at 115200: the payload bytes per second of SendFile and of
// ReceiveFile for a 1 MB file, divided by the line's capacity (115200 / 11 bytes a
// second), reported as the counter payload_ratio. The windowed form's limit is about
// 0.895 (128 data bytes in each 143-byte block with its length header and CRC, the
// replies overlapped); the goal is 0.85. Measured twice: in virtual time on the
// virtual line against the simulator in-process, and in real time over a
// pseudo-terminal against quarnet-sim.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "link/serial_device.h"
#include "link/virtual_line.h"
#include "platform/tty_device.h"
#include "runtime/virtual_clock.h"
#include "sim/simulator.h"
#include "sim/system_file.h"
#include "testing/simulator_process.h"
#include "testing/temporary_folder.h"
#include "transfer/line_use.h"

namespace {

void Report(benchmark::State& state, const LineUse& use) {
  if (!use.done) state.SkipWithError(use.failure.c_str());
  state.counters["payload_ratio"] = LineCapacityRatio(use, FileTransferSpeed);
  state.counters["transfer_s"] = use.seconds;
}

void InVirtualTime(benchmark::State& state, bool sending) {
  VirtualClock clock;
  InstallClock(&clock);
  VirtualLine line(clock, true);
  SystemDescription system;
  std::string error;
  if (!ReadSystemText(FileUnitSystem, system, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto simulator = std::make_unique<Simulator>(clock, system);
  simulator->Traffic().keepEntries = false;
  simulator->Attach(line);
  AttachVirtualLine(1, &line);
  for (auto _ : state) Report(state, MeasureFileTransfer(sending));
  AttachVirtualLine(1, nullptr);
  simulator.reset();
  InstallClock(nullptr);
}

void SendFileVirtual(benchmark::State& state) { InVirtualTime(state, true); }
void ReceiveFileVirtual(benchmark::State& state) { InVirtualTime(state, false); }
BENCHMARK(SendFileVirtual)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(ReceiveFileVirtual)->Unit(benchmark::kSecond)->Iterations(1);

void InRealTime(benchmark::State& state, bool sending) {
  TemporaryFolder folder("file-bench");
  folder.Write("system.ini", FileUnitSystem);
  auto simulator = std::make_unique<SimulatorProcess>(QUARNET_SIM_PROGRAM, folder.Path("com1"),
                                                      std::vector<std::string>{"--system", folder.Path("system.ini")});
  SerialDeviceOpener before = InstallSerialDeviceOpener(OpenTtyDevice);
  setenv("VELANTORDEVDIR", folder.Path().c_str(), 1);
  if (!simulator->Ready()) state.SkipWithError("quarnet-sim did not start");
  for (auto _ : state) Report(state, MeasureFileTransfer(sending));
  InstallSerialDeviceOpener(before);
  unsetenv("VELANTORDEVDIR");
}

void SendFileOverPseudoTerminal(benchmark::State& state) { InRealTime(state, true); }
void ReceiveFileOverPseudoTerminal(benchmark::State& state) { InRealTime(state, false); }
BENCHMARK(SendFileOverPseudoTerminal)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(ReceiveFileOverPseudoTerminal)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
