#include <cstring>

#include "runtime/device_path.h"

const char* const DevicePathExample = "\\\\.\\CNCA0";

// Only the device namespace: "C:\ports\com7" is a file, however it is named, and
// whether the device is there is for the open to report.
bool IsDevicePath(const char* item) { return std::strncmp(item, "\\\\.\\", 4) == 0 && item[4] != '\0'; }
