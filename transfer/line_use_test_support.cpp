/*
 * Measures how much of a serial line's capacity a flash write or a remote file transfer uses.
 * OnPort sets the program-wide link settings, opens the port, runs one measurement and restores
 * the settings afterwards. Each measurement times only the transfer itself and returns the payload
 * bytes, the seconds taken and any failure in a LineUse. The flash write first looks for a unit on
 * the port, then starts a flash programmer for the unit that Kd6BootLoader describes. The file
 * transfer either sends or reads 1 MiB of counting bytes.
 */
#include <vector>

#include "link/packet.h"
#include "link/port_control.h"
#include "protocol/connection.h"
#include "protocol/discovery.h"
#include "protocol/remote_call.h"
#include "protocol/speed_negotiation.h"
#include "runtime/clock.h"
#include "runtime/console_streams.h"
#include "runtime/program_state.h"
#include "transfer/download_image.h"
#include "transfer/file_sending.h"
#include "transfer/flash_programming.h"
#include "transfer/image_catalogue.h"
#include "transfer/line_use.h"
#include "transfer/programmer_download.h"

const char* const Kd6InBootLoaderSystem =
    "[unit 5]\nCard = 653\nSoftware = 6.12r41\nProgram = bootloader\nBootLoaderVersion = 3\n"
    "BootLoaderRelease = 18\nBufferSize = 8192\n";

const char* const FileUnitSystem =
    "[unit 5]\nCard = 653\nSoftware = 6.12\nSpeed = 115200\nFile = 1:0x0100, 1048576, counting\n";

namespace {

constexpr uint32_t FileSize = 1 << 20;
constexpr uint16_t StoredFile = 0x0100;  // FileUnitSystem's file, for the reads
constexpr uint16_t SentFile = 0x0200;

// The KD6 as its boot loader reports it.
UnitInfo Kd6BootLoader() {
  UnitInfo unit{};
  unit.unitmode = ModeBootLoader;
  unit.SlaveAddress = 1;
  unit.cardnumber = 653;
  unit.mcu = 6;
  unit.unittype = UnitDisplay;
  unit.bootversion = 3;
  unit.bootrelease = 18;
  unit.buffersize = 8192;
  return unit;
}

// FileUnitSystem's unit as its software reports it.
UnitInfo FileUnit() {
  UnitInfo unit{};
  unit.unitmode = ModeSoftware;
  unit.SlaveAddress = 5;
  unit.softwareversion = 612;
  return unit;
}

// Clock values are in microseconds, so the difference divided by 1e6 gives seconds.
double SecondsSince(uint64_t start) { return static_cast<double>(TheClock().Now() - start) / 1e6; }

LineUse Failed(const char* failure) {
  LineUse use;
  use.failure = failure;
  return use;
}

LineUse FlashWriteOnOpenPort(uint32_t speed, const std::function<void()>& beforeWrite) {
  UnitInfo found{};
  if (!FindUnitOnPort(found)) return Failed("no unit answers on the port");
  UnitInfo unit = Kd6BootLoader();
  ProgrammerBaudRate = speed;
  if (!SelectFlashProgrammer(unit) || !DownloadProgrammer(unit, unit.ProgrammerImage, "") ||
      !SelectSoftwareImage(unit)) {
    return Failed("the flash programmer did not start");
  }
  // beforeWrite runs once the programmer is up but before the clock starts, so its time is not
  // counted.
  if (beforeWrite) beforeWrite();
  LineUse use;
  uint64_t start = TheClock().Now();
  use.done = WriteSoftware(unit, unit.SoftwareImage);
  use.seconds = SecondsSince(start);
  use.payloadBytes = ImageTotalSize(unit.SoftwareImage);
  if (!use.done) use.failure = "the flash write failed";
  return use;
}

LineUse FileTransferOnOpenPort(bool sending) {
  // The read may fill all of data.size(), which is 128 bytes beyond the file, but the size check
  // still requires exactly FileSize bytes; byte i holds i mod 256.
  std::vector<uint8_t> data(FileSize + 128);
  for (uint32_t i = 0; i < FileSize; ++i) data[i] = static_cast<uint8_t>(i);
  LineUse use;
  uint64_t start = TheClock().Now();
  if (sending) {
    use.done = SendFile(FileUnit(), 1, SentFile, data.data(), FileSize, true);
  } else {
    uint32_t size = 0;
    use.done = ReceiveFile(FileUnit(), 1, StoredFile, data.data(), static_cast<uint32_t>(data.size()), size) ==
                   FileReadFault::None &&
               size == FileSize;
  }
  use.seconds = SecondsSince(start);
  use.payloadBytes = FileSize;
  if (!use.done) use.failure = "the file transfer failed";
  return use;
}

// The port opened at `speed` with the console's lines dropped, around `measure`.
template <typename Measure>
LineUse OnPort(int port, uint32_t speed, Measure measure) {
  InstallConsoleSink([](uint8_t) {});
  DebugOn = DetailedDebugOn = false;
  PortNumber = static_cast<int16_t>(port);
  BaudRate = speed;
  EvenParity = false;
  LoaderAddress = 1;
  ResetPacketCache();
  ClearReceiveStaging();
  // measure runs only when the port opened, but the port is closed and the settings reset in both
  // cases.
  LineUse use = OpenPort() ? measure() : Failed("the port did not open");
  ClosePort();
  ProgrammerBaudRate = 0;
  InstallConsoleSink(nullptr);
  return use;
}

}  // namespace

double LineCapacityRatio(const LineUse& use, uint32_t speed) {
  // Compares bytes per second with the line's rate at 11 bits per byte: at 115200, 1048576 bytes
  // in 120 s give 8738 / 10472.7 ≈ 0.83. Zero seconds gives 0 rather than a division by zero.
  return use.seconds > 0 ? use.payloadBytes / use.seconds / (speed / 11.0) : 0;
}

LineUse MeasureFlashWrite(uint32_t speed, int port, const std::function<void()>& beforeWrite) {
  // The port always opens at 9600; speed reaches only ProgrammerBaudRate, which OnPort sets back
  // to 0 afterwards.
  return OnPort(port, 9600, [speed, &beforeWrite] { return FlashWriteOnOpenPort(speed, beforeWrite); });
}

LineUse MeasureFileTransfer(bool sending, int port) {
  return OnPort(port, FileTransferSpeed, [sending] {
    // As a connection to a unit of software 6.12 leaves the link.
    PacketTimeout = 1000;
    RelayCapable = true;
    return FileTransferOnOpenPort(sending);
  });
}
