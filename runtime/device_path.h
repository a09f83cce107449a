// Which command-line items name a serial device by its path rather than as COMn:
// a tty on Linux ("/dev/ttyUSB0"), a name in the device namespace on Windows
// ("\\.\CNCA0", as virtual port drivers name theirs).
#pragma once

bool IsDevicePath(const char* item);
// One such path, for the message that tells the operator the forms of a port.
extern const char* const DevicePathExample;
