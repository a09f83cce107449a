// How much of the line a flash write and a whole-file transfer use, measured against
// a simulated unit on a COM port on whatever clock and serial device opener are
// installed: in virtual time on the virtual line, in real time over a pseudo-terminal,
// or under Wine over a COM port. Shared by the benchmarks and quarnet_line_benchmark,
// which the Windows build has in their place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The simulated systems the measures need, as quarnet-sim's --system reads them: a
// KD6 in its boot loader, and a unit at 115200 holding a 1 MB file to read.
extern const char* const Kd6InBootLoaderSystem;
extern const char* const FileUnitSystem;

inline constexpr uint32_t FileTransferSpeed = 115200;

struct LineUse {
  bool done = false;
  std::string failure;  // what went wrong when not done
  double payloadBytes = 0;
  double seconds = 0;
};

// Payload bytes per second against the line's capacity, speed / 11 bytes a second.
double LineCapacityRatio(const LineUse& use, uint32_t speed);

// The KD6 software written into flash by the programmer at `speed`, the programmer
// downloaded first (not measured). The unit's software image comes from the image
// folder (VELANTORIMAGEDIR). `beforeWrite` runs just before the write starts (a
// benchmark orders its faults there).
LineUse MeasureFlashWrite(uint32_t speed, int port = 1, const std::function<void()>& beforeWrite = {});

// A 1 MB file sent to the unit (`sending`) or read from it, at FileTransferSpeed.
LineUse MeasureFileTransfer(bool sending, int port = 1);
