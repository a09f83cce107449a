/*
 * Tests the link port's opening and closing, its lock file, its retries and refusals, and its
 * speed changes. The VirtualLink fixture supplies the virtual line, the console and the clock. The
 * fixture leaves COM1 open at 19200, so most tests call ClosePort first. The tests change globals
 * (PortNumber, PortPath, ExitRequested, the installed opener), and the ones that change them set
 * them back before they end. Waits run on the fixture's clock, so a ten-second retry is measured
 * rather than slept.
 */
#include "link/port_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "link/link_speed.h"
#include "link/virtual_link_fixture.h"
#include "testing/saved_variable.h"
#include "testing/special_files.h"
#include "testing/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

class PortControl : public VirtualLink {
 protected:
  // The environment variable naming the lock folder. Each test sets or unsets it through this
  // member.
  SavedVariable lockFolder{"VELANTORLOCKDIR"};
};

TEST_F(PortControl, LockFileLivesWhileThePortIsOpen) {
  ClosePort();
  // With or without a trailing '/', the lock file gets the same name in the folder. The console
  // line quotes the folder exactly as the variable gives it.
  for (const char* suffix : {"", "/"}) {
    TemporaryFolder folder("lock");
    lockFolder.Set(folder.Path() + suffix);
    console.Clear();
    ASSERT_TRUE(OpenPort());
    EXPECT_EQ(LockFileName, folder.Path("lockVelantorCommPort1").c_str());
    EXPECT_TRUE(fs::exists(folder.Path("lockVelantorCommPort1")));
    EXPECT_TRUE(Said("OpenPort creating lock file: " + folder.Path() + suffix + "\r\n"));
    ClosePort();
    EXPECT_FALSE(fs::exists(folder.Path("lockVelantorCommPort1")));
    EXPECT_TRUE(LockFileName.Empty());
    EXPECT_TRUE(Said("ClosePort deleting lock file: " + folder.Path("lockVelantorCommPort1") + "\r\n"));
  }
  // With the variable unset, OpenPort makes no lock file and writes nothing about one.
  lockFolder.Unset();
  console.Clear();
  ASSERT_TRUE(OpenPort());
  EXPECT_FALSE(Said("lock file"));
}

TEST_F(PortControl, MissingPortAndPortHeldElsewhere) {
  TemporaryFolder folder("lock");
  lockFolder.Set(folder.Path());
  ClosePort();
  PortNumber = 7;
  console.Clear();
  // A port that is not present fails at once and leaves no lock file behind.
  EXPECT_FALSE(OpenPort());
  EXPECT_TRUE(Said("COM7 is not present on this computer\r\n"));
  EXPECT_FALSE(fs::exists(folder.Path("lockVelantorCommPort7")));

  // Another program holds COM1 for the whole ten seconds.
  PortNumber = 1;
  // Opens COM1 directly, as another program would, so every attempt OpenPort makes finds it busy.
  CommHandle other = OpenCommPort(1, 9600, 2, false, false, false, 0);
  ASSERT_NE(other, nullptr);
  console.Clear();
  // With detailed tracing off, the operator sees one dot per attempt and never the port's name.
  DetailedDebugOn = false;  // what the operator sees
  uint64_t start = clock.Now();
  EXPECT_FALSE(OpenPort());
  // 100 dots in at least 9.9 seconds, the clock counting microseconds: one attempt about every 100
  // ms for ten seconds.
  EXPECT_TRUE(Said(std::string(100, '.') + "\r\n")) << console.Text();
  EXPECT_EQ(std::count(console.Text().begin(), console.Text().end(), '.'), 100);
  EXPECT_FALSE(Said("COM1"));
  EXPECT_GE(clock.Now() - start, 9'900'000u);
  EXPECT_FALSE(fs::exists(folder.Path("lockVelantorCommPort1")));
  CloseCommPort(other);
}

// The lock file of the program holding the port tells the next one to keep out: a
// failed open must not take it away; once the port is ours, so is its lock file.
TEST_F(PortControl, AFailedOpenLeavesTheLockFileItFound) {
  TemporaryFolder folder("lock");
  lockFolder.Set(folder.Path());
  ClosePort();
  std::string lockFile = folder.Path("lockVelantorCommPort1");
  CommHandle other = OpenCommPort(1, 9600, 2, false, false, false, 0);
  ASSERT_NE(other, nullptr);
  // An empty regular file counts as a lock file. Compare "a file with content" below, which does
  // not.
  ASSERT_TRUE(std::ofstream(lockFile).good());
  EXPECT_FALSE(OpenPort());
  EXPECT_TRUE(fs::exists(lockFile));
  EXPECT_TRUE(LockFileName.Empty());
  EXPECT_FALSE(Said("OpenPort deleting lock file"));

  CloseCommPort(other);
  // Once the other handle is gone the open succeeds, and ClosePort deletes the file it found,
  // because the port and its lock are now this program's.
  ASSERT_TRUE(OpenPort());
  ClosePort();
  EXPECT_FALSE(fs::exists(lockFile));
}

// Whatever else stands under the lock file's name, a link planted there above all,
// is no lock: the port is used without one, the operator is told, and the thing is
// left as it is, the file a link leads to unchanged and a link to nothing still
// leading nowhere.
TEST_F(PortControl, WhatIsNoLockFileIsNeverFollowedNorRemoved) {
  TemporaryFolder folder("lock");
  TemporaryFolder elsewhere("victim");
  lockFolder.Set(folder.Path());
  ClosePort();
  std::string lockFile = folder.Path("lockVelantorCommPort1");
  elsewhere.Write("passwords", "the operator's own file\n");
  struct Case {
    std::function<bool()> plant;
    const char* what;
  };
  // The second link leads to a file that does not exist. Following it would create "created" in
  // the other folder, which the listing check would catch.
  const Case cases[] = {
      {[&] { return MakeLink(elsewhere.Path("passwords"), lockFile); }, "a link"},
      {[&] { return MakeLink(elsewhere.Path("created"), lockFile); }, "a link"},
      {[&] { return MakeFifo(lockFile); }, "a FIFO"},
      {[&] { return fs::create_directory(lockFile); }, "a folder"},
      {[&] { return (std::ofstream(lockFile) << "another program's data").good(); }, "a file with content"},
  };
  for (const Case& c : cases) {
    // Clears what the previous case planted. For a link, only the link itself is removed, not its
    // target.
    fs::remove(lockFile);
    if (!c.plant()) continue;  // no links or FIFOs on this system
    // symlink_status looks at the planted thing itself, not at what a link leads to, so the type
    // compared after ClosePort is the link's own.
    fs::file_status before = fs::symlink_status(lockFile);
    console.Clear();
    ASSERT_TRUE(OpenPort()) << c.what;
    EXPECT_TRUE(LockFileName.Empty()) << c.what;
    EXPECT_TRUE(Said("The lock folder holds " + lockFile + ", which is " + c.what +
                     ", not a lock file: it is left as it is, and the port is used without a lock file\r\n"))
        << console.Text();
    ClosePort();
    EXPECT_EQ(fs::symlink_status(lockFile).type(), before.type()) << c.what;
    EXPECT_EQ(elsewhere.Listing(), std::vector<std::string>{"passwords"}) << c.what;
    EXPECT_EQ(elsewhere.Read("passwords"), "the operator's own file\n") << c.what;
  }
  // The last case is never removed, so its content shows that the file was neither truncated nor
  // rewritten.
  EXPECT_EQ(folder.Read("lockVelantorCommPort1"), "another program's data");
}

TEST_F(PortControl, AStopRequestEndsTheWaitForAPortHeldElsewhere) {
  ClosePort();
  CommHandle other = OpenCommPort(1, 9600, 2, false, false, false, 0);
  ASSERT_NE(other, nullptr);
  uint64_t start = clock.Now();
  // The stop request arrives one second in. The open must give up within about 100 ms of it
  // instead of retrying for the full ten seconds.
  clock.Schedule(start + 1'000'000, [] { ExitRequested = true; });
  EXPECT_FALSE(OpenPort());
  EXPECT_LE(clock.Now() - start, 1'100'000u);
  // ExitRequested is a global and would stop every later test if left set.
  ExitRequested = false;
  CloseCommPort(other);
}

// A tty named by its path has no COM number: its messages, its traces and its lock file
// carry the path, each '/' of the lock file's name written as '_'.
TEST_F(PortControl, APortNamedByItsPathIsNamedAndLockedByIt) {
  TemporaryFolder folder("lock");
  lockFolder.Set(folder.Path());
  ClosePort();
  // Puts the test's line behind PathPortNumber so that the path opens. It is detached below, so
  // the second path finds nothing.
  AttachVirtualLine(PathPortNumber, &line);
  PortNumber = PathPortNumber;
  PortPath = "/dev/serial/by-id/usb-FTDI-if00";
  // Each '/' of "/dev/serial/by-id/usb-FTDI-if00" becomes '_', giving
  // "_dev_serial_by-id_usb-FTDI-if00" after the fixed prefix.
  std::string lockFile = folder.Path("lockVelantorCommPort_dev_serial_by-id_usb-FTDI-if00");
  console.Clear();
  ASSERT_TRUE(OpenPort());
  EXPECT_TRUE(Said("OpenPort opening comm port: /dev/serial/by-id/usb-FTDI-if00 19200\r\n")) << console.Text();
  EXPECT_EQ(LockFileName, lockFile.c_str());
  EXPECT_TRUE(fs::exists(lockFile));
  ClosePort();
  EXPECT_FALSE(fs::exists(lockFile));
  AttachVirtualLine(PathPortNumber, nullptr);

  PortPath = "/dev/ttyUSB9";
  console.Clear();
  EXPECT_FALSE(OpenPort());
  EXPECT_TRUE(Said("/dev/ttyUSB9 is not present on this computer\r\n")) << console.Text();
  // A path that failed to open leaves nothing in the lock folder.
  EXPECT_TRUE(fs::is_empty(folder.Path()));
  PortPath.Clear();
  PortNumber = 1;
}

// Ports 3 and 5 may not be opened by this user and port 4 is held by another program:
// the first refusal and the first busy port are kept, with the system's reason, until
// they are forgotten; the dialout hint goes to the report as ever.
std::unique_ptr<SerialDevice> RefuseSomePorts(int port) {
  // Port 2 is not present (ENOENT), port 3 is refused with EACCES, port 4 is busy (EBUSY), and
  // port 5 is refused with EPERM. Every open fails.
  bool denied = port == 3 || port == 5;
  if (port == 4) {
    SetLastPortError(PortInUse, EBUSY);
  } else {
    SetLastPortError(denied ? PortPermissionDenied : PortNotPresent, denied ? (port == 3 ? EACCES : EPERM) : ENOENT);
  }
  return nullptr;
}

TEST_F(PortControl, TheFirstRefusalForWantOfPermissionIsKept) {
  ClosePort();
  SerialDeviceOpener before = InstallSerialDeviceOpener(RefuseSomePorts);
  ForgetRefusedPorts();
  console.Clear();
  // In order, 3 is the first refusal, 4 the first busy port, and 5 a later refusal that must not
  // replace 3.
  for (int port : {2, 3, 4, 5}) {
    PortNumber = static_cast<int16_t>(port);
    EXPECT_FALSE(OpenPort()) << port;
  }
  EXPECT_EQ(FirstPermissionRefusal().port, 3);
  EXPECT_EQ(FirstPermissionRefusal().systemErrorNumber, EACCES);
  // The report names the port, the system's error number and its words, then adds the group hint.
  EXPECT_TRUE(Said("COM3:13:Error: Permission denied\r\nSerial ports need membership of the dialout group"))
      << console.Text();
  EXPECT_EQ(FirstBusyPort().port, 4);
  EXPECT_EQ(std::string(PortOpenFailureMessage(FirstBusyPort()).View()), "COM4 is being used by another application");
  EXPECT_EQ(std::string(PortOpenFailureMessage(FirstPermissionRefusal()).View()),
            "COM3 could not be opened: Permission denied");
  ForgetRefusedPorts();
  EXPECT_EQ(FirstPermissionRefusal().port, 0);
  EXPECT_EQ(FirstBusyPort().port, 0);
  // After ForgetRefusedPorts, the next refusal is the first again, so port 5 and EPERM are kept.
  PortNumber = 5;
  EXPECT_FALSE(OpenPort());
  EXPECT_EQ(FirstPermissionRefusal().port, 5);
  EXPECT_EQ(FirstPermissionRefusal().systemErrorNumber, EPERM);
  InstallSerialDeviceOpener(before);
  PortNumber = 1;
}

TEST_F(PortControl, ReopeningAtAnotherSpeed) {
  BaudRate = 115200;
  // ChangeBaudRate closes COM1 and reopens it. The line's own settings show the new speed took
  // effect.
  ASSERT_TRUE(ChangeBaudRate());
  EXPECT_EQ(line.Tool().Settings().baud, 115200u);
  EXPECT_TRUE(IsPortOpen());
  EXPECT_TRUE(Said("ChangeBaudRate closing comm port: 1\r\n"));
  EXPECT_TRUE(Said("ChangeBaudRate opening comm port: 1 115200\r\n"));
}

using LinkSpeed = VirtualLink;

TEST_F(LinkSpeed, SameSpeedLeavesThePortButForgetsPackets) {
  RecvPacketSize = 8;
  SendPacketSize = 3;
  SerialDevice* device = LinkPort.device.get();
  // The arguments are the speed, even parity, the packet timeout in ms, and whether the speed is
  // set directly. 19200 is the speed already in use.
  EXPECT_TRUE(ChangePacketBaudRate(19200, false, 250, false));
  // The same device object means the port was not reopened. The timeout is still updated, and both
  // packet sizes are reset to 0.
  EXPECT_EQ(LinkPort.device.get(), device);
  EXPECT_EQ(PacketTimeout, 250u);
  EXPECT_EQ(RecvPacketSize, 0u);
  EXPECT_EQ(SendPacketSize, 0u);
  EXPECT_TRUE(Said("baud rate = 19200 (no change) timeout=250ms\r\n"));
}

TEST_F(LinkSpeed, DirectAndReopeningChanges) {
  SerialDevice* device = LinkPort.device.get();
  // A direct change sets the new speed on the open device instead of reopening it.
  EXPECT_TRUE(ChangePacketBaudRate(57600, true, 100, true));
  EXPECT_EQ(LinkPort.device.get(), device) << "a direct change keeps the port open";
  EXPECT_TRUE(Said("ChangePacketBaudRate: direct call to comm port\r\n"
                   "baud rate = 57600 timeout=100ms (direct baud rate setting)\r\n"));
  EXPECT_TRUE(EvenParity);

  // Saves 57600. The reopen to 115200 that follows must not overwrite it, and the restore brings
  // back 57600 with even parity.
  SaveConnectionBaudRate();
  EXPECT_TRUE(ChangePacketBaudRate(115200, true, 50, false));
  EXPECT_TRUE(Said("ChangePacketBaudRate: re-opening comm port to change baud rate\r\n"));
  EXPECT_TRUE(Said("baud rate = 115200 timeout=50ms (even parity)\r\n"));
  EXPECT_EQ(BaudRate, 115200u);

  RestoreConnectionBaudRate(1000);
  EXPECT_EQ(BaudRate, 57600u);
  EXPECT_TRUE(EvenParity);
  EXPECT_TRUE(Said("-- saved connection baud rate = 57600\r\n"));
  EXPECT_TRUE(Said("-- restoring saved connection baud rate = 57600\r\n"));
}

TEST(TransmitTime, ElevenBitTimesPerByte) {
  // Eleven bits per byte: 1000 × 11 × 1000 / 115200 = 95.5 gives 95 ms, and 100 × 11 × 1000 / 9600
  // = 114.6 gives 114 ms, both rounded down. A speed of 0 gives 11000 ms for one byte, as if the
  // speed were one bit per second.
  EXPECT_EQ(TransmitTimeMs(1000, 115200), 95u);
  EXPECT_EQ(TransmitTimeMs(100, 9600), 114u);
  EXPECT_EQ(TransmitTimeMs(1, 0), 11000u);
}

}  // namespace
