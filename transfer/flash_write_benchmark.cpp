// How much of the line the KD6 software's flash write uses: payload bytes written
// per second against the line's capacity (speed / 11 bit times a byte), at 115200
// and at the fastest programmer speed. Once in virtual time on the virtual line
// against the in-process simulator (the protocol's own cost: request and reply
// heads, CRCs, turnarounds), once in real time over a pseudo-terminal against
// quarnet-sim, which paces every byte at the line speed. The counter
// line_capacity_ratio is the measure; 8192-byte records allow about 0.998.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "link/serial_device.h"
#include "link/virtual_line.h"
#include "platform/tty_device.h"
#include "runtime/virtual_clock.h"
#include "sim/simulator.h"
#include "testing/simulator_process.h"
#include "testing/temporary_folder.h"
#include "transfer/line_use.h"

namespace {

void Report(benchmark::State& state, uint32_t speed, const LineUse& use) {
  if (!use.done) state.SkipWithError(use.failure.c_str());
  state.SetIterationTime(use.seconds);
  state.counters["payload_bytes_per_s"] = use.seconds > 0 ? use.payloadBytes / use.seconds : 0;
  state.counters["line_capacity_ratio"] = LineCapacityRatio(use, speed);
}

void FlashWriteVirtual(benchmark::State& state) {
  uint32_t speed = static_cast<uint32_t>(state.range(0));
  setenv("VELANTORIMAGEDIR", QUARNET_IMAGE_FOLDER, 1);
  VirtualClock clock;
  InstallClock(&clock);
  {
    VirtualLine line(clock, true);
    SystemDescription system;
    std::string error;
    ReadSystemText(Kd6InBootLoaderSystem, system, error);
    Simulator simulator(clock, system);
    simulator.Attach(line);
    AttachVirtualLine(1, &line);
    for (auto _ : state) Report(state, speed, MeasureFlashWrite(speed));
    AttachVirtualLine(1, nullptr);
  }
  InstallClock(nullptr);
}
BENCHMARK(FlashWriteVirtual)->Arg(115200)->Arg(921600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void FlashWriteOverPty(benchmark::State& state) {
  uint32_t speed = static_cast<uint32_t>(state.range(0));
  TemporaryFolder folder("flash");
  folder.Write("system.ini", Kd6InBootLoaderSystem);
  auto simulator = std::make_unique<SimulatorProcess>(QUARNET_SIM_PROGRAM, folder.Path("com1"),
                                                      std::vector<std::string>{"--system", folder.Path("system.ini")});
  SerialDeviceOpener before = InstallSerialDeviceOpener(OpenTtyDevice);
  setenv("VELANTORDEVDIR", folder.Path().c_str(), 1);
  setenv("VELANTORIMAGEDIR", QUARNET_IMAGE_FOLDER, 1);
  if (!simulator->Ready()) state.SkipWithError("quarnet-sim did not start");
  for (auto _ : state) Report(state, speed, MeasureFlashWrite(speed));
  InstallSerialDeviceOpener(before);
  unsetenv("VELANTORDEVDIR");
}
BENCHMARK(FlashWriteOverPty)->Arg(115200)->Arg(921600)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
