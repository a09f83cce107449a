// quarnet_line_benchmark: the flash-write and file benchmarks' measures over a real
// port, as a plain program, so that the Windows build, which has no Google Benchmark,
// measures them under Wine just as the Linux build does (tools/wine-benchmarks runs
// both against quarnet-sim).
//
//   quarnet_line_benchmark --system flash|file     the simulated system, for quarnet-sim
//   quarnet_line_benchmark PORT flash SPEED        the KD6 software's flash write
//   quarnet_line_benchmark PORT send|receive       a 1 MB file sent or read at 115200
//
// It measures against the unit on COM port number PORT and prints one line of figures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/serial_device.h"
#include "platform/serial_port.h"
#include "transfer/line_use.h"

namespace {

int Usage() {
  std::fputs("usage: quarnet_line_benchmark --system flash|file | PORT flash SPEED | PORT send | PORT receive\n",
             stderr);
  return 64;
}

bool Number(const char* text, unsigned long lowest, unsigned long highest, unsigned long& value) {
  char* end = nullptr;
  value = std::strtoul(text, &end, 10);
  return end != text && *end == '\0' && value >= lowest && value <= highest;
}

int Print(const char* name, uint32_t speed, const LineUse& use) {
  if (!use.done) {
    std::fprintf(stderr, "%s: %s\n", name, use.failure.c_str());
    return 1;
  }
  std::printf("%s speed=%u payload_bytes=%.0f seconds=%.3f line_capacity_ratio=%.3f\n", name, speed,
              use.payloadBytes, use.seconds, LineCapacityRatio(use, speed));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--system") == 0) {
    if (std::strcmp(argv[2], "flash") == 0) return std::fputs(Kd6InBootLoaderSystem, stdout) < 0;
    if (std::strcmp(argv[2], "file") == 0) return std::fputs(FileUnitSystem, stdout) < 0;
    return Usage();
  }
  unsigned long port = 0;
  if (argc < 3 || !Number(argv[1], 1, 255, port)) return Usage();
  InstallSerialDeviceOpener(OpenComPort);
  unsigned long speed = 0;
  if (argc == 4 && std::strcmp(argv[2], "flash") == 0 && Number(argv[3], 9600, 921600, speed)) {
    uint32_t lineSpeed = static_cast<uint32_t>(speed);
    return Print("FlashWrite", lineSpeed, MeasureFlashWrite(lineSpeed, static_cast<int>(port)));
  }
  if (argc == 3 && std::strcmp(argv[2], "send") == 0) {
    return Print("SendFile", FileTransferSpeed, MeasureFileTransfer(true, static_cast<int>(port)));
  }
  if (argc == 3 && std::strcmp(argv[2], "receive") == 0) {
    return Print("ReceiveFile", FileTransferSpeed, MeasureFileTransfer(false, static_cast<int>(port)));
  }
  return Usage();
}
