#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "runtime/program_state.h"

namespace {

// An open that fails leaves the kind the operator's messages are chosen by, the
// system's own error number and its own words for it: strerror knows no Win32 number.
TEST(ComDeviceWin32Test, AFailedOpenSaysWhyInTheSystemsWords) {
  struct Case {
    int port;
    const char* path;  // for PathPortNumber
    PortError error;
  };
  const Case cases[] = {
      {0, "", PortNotPresent},
      {250, "", PortNotPresent},  // no PC has that many ports
      {PathPortNumber, "\\\\.\\com250", PortNotPresent},
      // Opens, but takes no line settings.
      {PathPortNumber, "\\\\.\\NUL", PortOtherError},
  };
  String savedPath = PortPath;
  for (const Case& c : cases) {
    PortPath = String::Copy(c.path);
    SetLastPortError(PortOk, 0);
    EXPECT_EQ(OpenComPort(c.port), nullptr) << c.port << c.path;
    EXPECT_EQ(LastPortError(), c.error) << c.port << c.path;
    if (c.error == PortNotPresent) {
      EXPECT_EQ(LastPortErrorNumber(), 2) << c.port << c.path;
    }
    std::string text(PortErrorText().View());
    ASSERT_GT(text.size(), std::string("Error: ").size()) << c.port << c.path;
    // Quoted inside the operator's sentences: no full stop or line end of its own.
    EXPECT_TRUE(text.back() != '.' && text.back() != '\n' && text.back() != '\r') << text;
    EXPECT_NE(text, "Error: " + std::string(std::strerror(LastPortErrorNumber()))) << "the C library's words";
  }
  PortPath = savedPath;
}

// The virtual line and the tests report C library numbers: no earlier Win32 wording
// may stick to them.
TEST(ComDeviceWin32Test, ALaterFailureWithoutTextIsWordedByItsNumber) {
  EXPECT_EQ(OpenComPort(0), nullptr);
  SetLastPortError(PortInUse, EBUSY);
  EXPECT_EQ(PortErrorText(), "Error: " + std::string(std::strerror(EBUSY)));
}

// A port whose line never takes a byte, which tools/wine-silent-ports maps under Wine
// and names in QUARNET_SILENT_PORT: a write the driver holds ends as a time-out after
// its limit, and every write after it fails alike; a purge and a close with writes
// under way end.
TEST(ComDeviceWin32Test, AWriteThePortNeverTakesEndsAsATimeOut) {
  const char* silent = std::getenv("QUARNET_SILENT_PORT");
  if (silent == nullptr) GTEST_SKIP() << "no port that never takes a byte is mapped";
  std::unique_ptr<SerialDevice> device = OpenComPort(std::atoi(silent));
  ASSERT_NE(device, nullptr) << PortErrorText().View();
  ASSERT_TRUE(device->Configure(LineSettings{115200, 2, false, false, false}));
  ASSERT_TRUE(device->SetWriteTimeLimit(1000));
  uint8_t bytes[16] = {};
  ASSERT_EQ(device->Write(bytes, 16), 16);
  // Retires what has ended; a write of nothing fails once the held write has.
  DWORD start = GetTickCount();
  int result = 0;
  while (result == 0 && GetTickCount() - start < 10000) {
    Sleep(20);
    result = device->Write(bytes, 0);
  }
  EXPECT_EQ(result, -1) << "the held write did not end";
  EXPECT_EQ(LastPortError(), PortTimedOut) << PortErrorText().View();
  EXPECT_EQ(device->Write(bytes, 16), -1);
  EXPECT_FALSE(device->Drain());
  EXPECT_EQ(LastPortError(), PortTimedOut) << PortErrorText().View();

  for (bool purged : {true, false}) {
    device = OpenComPort(std::atoi(silent));
    ASSERT_NE(device, nullptr) << PortErrorText().View();
    ASSERT_TRUE(device->SetWriteTimeLimit(1000));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(device->Write(bytes, 16), 16);
    if (purged) {
      device->Purge();
      EXPECT_EQ(device->Write(bytes, 16), 16) << "the purge left room";
    }
    device.reset();
  }
}

}  // namespace
