// The command line's device paths as Windows has them: the device namespace names a
// port that is no COMn (a virtual port driver's), and nothing else is a device path.
#include <gtest/gtest.h>

#include <string>

#include "runtime/command_line.h"
#include "runtime/command_line_fixture.h"
#include "runtime/program_state.h"

namespace {

TEST(ReadPortItem, OnlyTheDeviceNamespaceNamesADevice) {
  struct Case {
    const char* item;
    PortItem kind;
  };
  const Case cases[] = {
      {"\\\\.\\CNCA0", PortItem::DevicePath}, {"\\\\.\\COM12", PortItem::DevicePath},
      {"\\\\.\\", PortItem::NotAPort},        {"/dev/ttyUSB0", PortItem::NotAPort},
      {"C:\\ports\\com7", PortItem::NotAPort}, {"\\\\server\\share\\job.ini", PortItem::NotAPort},
  };
  for (const Case& c : cases) {
    int16_t number = 0;
    EXPECT_EQ(ReadPortItem(c.item, number), c.kind) << c.item;
  }
}

TEST_F(Options, ADevicePathIsThePortAndAMistypedPortNamesTheFormsWindowsHas) {
  Read("prog -p \\\\.\\CNCA0 job.ini");
  EXPECT_EQ(PortNumber, PathPortNumber);
  EXPECT_EQ(PortPath.View(), "\\\\.\\CNCA0");
  EXPECT_EQ(JobFile.View(), "job.ini");

  SetUp();
  SplitCommandLine("prog --port=COM1x");
  std::string error;
  EXPECT_EQ(CheckPortAndJobFile(error), ItemsFault::Mistake);
  EXPECT_EQ(error, "COM1x is not a port: a port is COM1 to COM255, its number alone, or a device path such as \\\\.\\CNCA0");
}

}  // namespace
