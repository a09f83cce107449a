#include <sys/stat.h>

#include <cstring>

#include "runtime/device_path.h"

const char* const DevicePathExample = "/dev/ttyUSB0";

// A tty, or a path under /dev/ that leads nowhere yet: a serial adapter unplugged for
// the moment is still the port named, its absence for the open to report. Whatever
// else is in /dev/ (a disk, a folder, a file in /dev/shm) is no port.
bool IsDevicePath(const char* item) {
  struct stat status;
  if (stat(item, &status) == 0) return S_ISCHR(status.st_mode);
  return std::strncmp(item, "/dev/", 5) == 0;
}
