// Whole systems updated against the simulator in virtual time: which units are listed
// and in what order, what each gets, and how the run ends.
#include "testing/environment.h"
#include "update/system_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "testing/special_files.h"
#include "testing/temporary_folder.h"
#include "update/simulated_system_fixture.h"

namespace {

using SystemUpdate = SimulatedSystem;

// A KR5 (LPC1768) that takes update files, at `software`; `more` added.
std::string Kr5(int address, const std::string& software, const std::string& more = "") {
  std::string checks = software == "6.10r57" ? "Checksum = 0x46199722\nSoftwareCrc = 0x687D\n" : "";
  return "[unit " + std::to_string(address) + "]\nCard = 649\nMcu = LPC1768\nBootLoaderVersion = 4\n" +
         "BootLoaderRelease = 18\nBufferSize = 8192\nUnitFlags = 0x01\nSoftware = " + software + "\n" + checks +
         "Information = unit " + std::to_string(address) + "\n" + more;
}

TEST_F(SystemUpdate, TheUnitsAreListedAndUpdatedInAddressOrder) {
  struct Case {
    int local;
    std::vector<int> remote;
    std::string listing;
    std::vector<int> order;
  };
  for (const Case& c : {Case{5, {2, 9, 12}, "      2  unit 2\r\n      5  unit 5\r\n      9  unit 9\r\n     12  unit 12\r\n",
                             {2, 5, 9, 12}},
                        Case{20, {2, 9}, "      2  unit 2\r\n      9  unit 9\r\n     20  unit 20\r\n", {2, 9, 20}}}) {
    SCOPED_TRACE(c.local);
    console.Clear();
    std::string system = Kr5(c.local, "6.10r57", "Attached = yes\n");
    for (int address : c.remote) system += Kr5(address, "6.10r57");
    Start(system);
    UnitInfo local = Connected();
    DebugOn = false;  // the lines the operator sees, in their order
    EXPECT_TRUE(EveryUnitUpdated(FieldUpdateUnit(local)));
    EXPECT_TRUE(Said("Velantor Unit(s) found:\r\nAddress  Information\r\n" + c.listing + "\r\n")) << console.Text();
    size_t last = 0;
    for (int address : c.order) {
      size_t at = Where("Velantor Unit: " + std::to_string(address) + " updated\r\n");
      ASSERT_NE(at, std::string::npos) << address;
      EXPECT_GT(at, last) << address;
      last = at;
    }
    EXPECT_TRUE(Said("Success: all operations are complete\r\n"));
  }
}

TEST_F(SystemUpdate, TheRemoteUnitsGetUpdateFilesAndTheSystemRestarts) {
  Start(Kr5(5, "6.10r57", "Attached = yes\n") + Kr5(2, "6.08r12") +
        "[unit 7]\nCard = 652\nSoftware = 6.10r57\nInformation = jig\n" + Kr5(9, "5.80r03"));
  UnitInfo local = Connected();
  EXPECT_FALSE(EveryUnitUpdated(FieldUpdateUnit(local)));

  EXPECT_TRUE(Said("1. The software update will be downloaded to the above units.\r\n"
                   "2. After the download is complete the software update will be applied \r\n"
                   "   the next time the units are restarted.\r\n"
                   "3. You can either restart the units immediately after the download is \r\n"
                   "   complete, or wait until a convenient time and restart them yourself.\r\n\r\n"
                   "Downloading software updates...\r\n"));
  EXPECT_TRUE(Said("-- KJ5 at address 7 ignored\r\n"));
  EXPECT_EQ(Where("jig"), std::string::npos) << "a test jig is never listed";
  EXPECT_TRUE(Said("Velantor Unit: 2 updated\r\n"));
  EXPECT_EQ(simulator->Unit(2)->Identity().softwareVersion, 610) << "the restart applied its update files";
  EXPECT_TRUE(Said("Velantor Unit 9 must be running version 6.00 or later of the Velantor software for remote "
                   "update.\r\n\r\nIMPORTANT: Please connect the serial port to the COM1 RS232 port on the unit and "
                   "run Quarnet again to update unit 9\r\n\r\nUnable to update Velantor Unit: 9\r\n"))
      << console.Text();
  // What each unit runs after the restart, in list order, then the verdict.
  size_t last = Where("Checking the software of every unit...\r\n");
  for (const char* line : {"Velantor Unit 2 (KR5): updated, 6.08r12 -> 6.10r57\r\n",
                           "Velantor Unit 5 (KR5): already current, 6.10r57\r\n",
                           "Velantor Unit 9 (KR5): not updated, still on 5.80: update files need software 6.00 "
                           "or later; connect the PC to its COM1 port and run Update All again\r\n",
                           "Complete: some units could not be updated\r\n"}) {
    size_t at = Where(line);
    EXPECT_TRUE(at != std::string::npos && at > last) << line << console.Text();
    last = at;
  }
  EXPECT_TRUE(HeardStart("05 45 ")) << "addressed to the local unit";
}

TEST_F(SystemUpdate, ALocalUnitBeforeSoftwareSixIsProgrammedDirectlyAndRestarted) {
  Start(Kr5(5, "5.90r11", "Attached = yes\nChecksum = 0x12345678\nRestartTime = 500\n") + Kr5(2, "6.08r12"));
  UnitInfo local = Connected();
  FieldUpdateUnit(local);
  EXPECT_FALSE(Said("Velantor Unit(s) found:"));
  EXPECT_TRUE(Said("restarting unit...\r\n"));
  EXPECT_TRUE(Said("Success: all operations are complete\r\n"));
  EXPECT_EQ(local.unitmode, ModeSoftware);
  const UnitIdentity& identity = simulator->Unit(5)->Identity();
  EXPECT_EQ(identity.softwareVersion, 610) << console.Text();
  EXPECT_EQ(identity.checksum, 0x46199722u);
  EXPECT_EQ(simulator->Unit(2)->Identity().softwareVersion, 608) << "the network is left alone";
}

// A large system: every unit is listed, visited and checked.
TEST_F(SystemUpdate, ASystemOfOneHundredAndTwentyUnitsIsUpdatedWhole) {
  std::string system = Kr5(1, "6.10r57", "Attached = yes\n");
  for (int address = 2; address <= 121; ++address) system += Kr5(address, "6.10r57");
  Start(system);
  UnitInfo local = Connected();
  DebugOn = false;
  SystemUpdateOutcome outcome = FieldUpdateUnit(local);
  EXPECT_EQ(outcome.count, 121);
  EXPECT_TRUE(EveryUnitUpdated(outcome));
  EXPECT_TRUE(Said("    121  unit 121\r\n"));
  EXPECT_TRUE(Said("Velantor Unit: 121 updated\r\n"));
  EXPECT_TRUE(Said("Velantor Unit 121 (KR5): already current, 6.10r57\r\n"));
}

// The reply to the system restart is lost, but the system restarted: what the units run
// afterwards decides, not the one reply.
TEST_F(SystemUpdate, ALostReplyToTheSystemRestartIsJudgedByWhatTheUnitsRun) {
  const std::string system = Kr5(5, "6.08r12", "Attached = yes\n") + Kr5(2, "6.08r12");
  Start(system);
  UnitInfo local = Connected();
  FieldUpdateUnit(local);
  std::vector<std::string> replies = simulator->Traffic().Of(TrafficKind::Sent);
  auto restart = std::find_if(replies.begin(), replies.end(),
                              [](const std::string& reply) { return reply.starts_with("05 45 10 18"); });
  ASSERT_NE(restart, replies.end());

  console.Clear();
  Start(system);
  simulator->OrderFault({.kind = FaultKind::DropReply, .after = static_cast<int>(restart - replies.begin())});
  local = Connected();
  EXPECT_TRUE(EveryUnitUpdated(FieldUpdateUnit(local))) << console.Text();
  EXPECT_TRUE(Said("-- the system restart was not confirmed; checking whether the units restarted\r\n"));
  EXPECT_TRUE(Said("Success: all operations are complete\r\n"));
}

// A KT7 on the port at address 5, found in its boot loader; `more` added.
std::string Kt7InItsBootLoader(const std::string& more) {
  return "[unit 5]\nAttached = yes\nProgram = bootloader\nCard = 659\nMcu = LPC4337\nSoftware = 6.08r12\n"
         "BootLoaderVersion = 3\nBootLoaderRelease = 18\nUnitFlags = 0x01\nInformation = unit 5\n" +
         more;
}

// The unit on the port is programmed and restarted; its software then lists the units
// behind it, which get their update files; every unit is named by its address.
TEST_F(SystemUpdate, AUnitFoundInItsBootLoaderIsRecoveredThenItsSystemIsUpdated) {
  Start(Kt7InItsBootLoader("BufferSize = 8192\n") + Kr5(2, "6.08r12") + Kr5(9, "6.08r12"));
  UnitInfo local = Connected();
  ASSERT_EQ(local.unitmode, ModeBootLoader);
  DebugOn = false;
  SystemUpdateOutcome outcome = FieldUpdateUnit(local);
  EXPECT_TRUE(EveryUnitUpdated(outcome)) << console.Text();
  ASSERT_EQ(outcome.count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(outcome.units[i].address, std::vector<int>({2, 5, 9})[i]);
    EXPECT_EQ(outcome.units[i].result, UnitUpdateResult::Updated);
  }
  for (SimUnit& unit : simulator->Units()) {
    EXPECT_EQ(unit.program, Program::Software) << int{unit.Address()};
    EXPECT_EQ(unit.Identity().softwareVersion, 610) << int{unit.Address()};
    EXPECT_EQ(unit.Identity().softwareBuild, 57) << int{unit.Address()};
  }
  EXPECT_TRUE(Said("The unit on the port is in its boot loader. It is programmed first and restarted;\r\n"));
  EXPECT_TRUE(Said("Velantor Unit 5 (KT7): updated, 6.08 -> 6.10r57\r\n"));
  EXPECT_EQ(Where("Velantor Unit 1"), std::string::npos) << "the boot loader's address is no unit's";
  EXPECT_EQ(Where("please turn the unit power off and on"), std::string::npos)
      << "a unit already in its boot loader needs no power cycle";
}

// A boot loader whose buffer cannot take the flash programmer's blocks: nothing is
// sent, and the operator hears that the unit stays in its boot loader and what to do.
TEST_F(SystemUpdate, AUnitInItsBootLoaderThatCannotBeProgrammedIsNamedWithWhatToDo) {
  struct Case {
    const char* flags;
    const char* advice;
  };
  const Case cases[] = {
      {"BootFlags = 0\n", "It stays in its boot loader: switch it off and on, which starts its software again, "
                          "then connect again"},
      {"BootFlags = 0x01\n", "It stays in its boot loader, without working software: the unit needs its maker's "
                             "service (contact your supplier)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    console.Clear();
    Start(Kt7InItsBootLoader(std::string("BufferSize = 4096\n") + c.flags) + Kr5(2, "6.08r12"));
    UnitInfo local = Connected();
    SystemUpdateOutcome outcome = FieldUpdateUnit(local);
    ASSERT_EQ(outcome.count, 1);
    EXPECT_EQ(outcome.units[0].result, UnitUpdateResult::NotUpdated);
    std::string line(UnitOutcomeLine(outcome.units[0]).View());
    EXPECT_EQ(line.rfind("The Velantor unit on the port (KT7): not updated, still on 6.08: its boot loader takes "
                         "blocks of 4096 bytes, the flash programmer's are 8192 bytes. ",
                         0),
              0u)
        << line;
    EXPECT_NE(line.find(c.advice), std::string::npos) << line;
    EXPECT_TRUE(Said("Complete: some units could not be updated\r\n"));
    EXPECT_EQ(simulator->Unit(5)->program, Program::BootLoader);
    EXPECT_TRUE(simulator->Unit(5)->ram.banks.empty()) << "no programmer was sent";
    EXPECT_EQ(simulator->Unit(2)->Identity().softwareVersion, 608);
  }
}

using SystemUpdateDeathTest = SystemUpdate;

// Watched by the death test's child as it ends: whether every unit still runs its
// software with nothing of an update on its drives.
Simulator* watched = nullptr;

void SayWhetherUnitsWereTouched() {
  bool untouched = true;
  for (const SimUnit& unit : watched->Units()) {
    untouched = untouched && unit.program == Program::Software && watched->File(unit.Address(), 193, 0) == nullptr;
    for (uint16_t file : {258, 259, 260}) untouched = untouched && watched->File(unit.Address(), 1, file) == nullptr;
  }
  std::fprintf(stderr, untouched ? "\nevery unit untouched\n" : "\nsome unit was changed\n");
}

// An image folder without one of the files the run will write, with a damaged
// programmer, or with a FIFO in a file's place (which would hold the run for ever):
// the run stops naming the file and where it looked, before it changes any unit, the
// remote KD6's resource pack included.
TEST_F(SystemUpdateDeathTest, AMissingOrDamagedFileStopsTheRunBeforeAnyUnitIsChanged) {
  namespace fs = std::filesystem;
  enum class Fault { Missing, Truncated, Fifo };
  struct Case {
    const char* file;
    Fault fault;
    const char* message;
  };
  const Case cases[] = {
      {"font-KD6-450.res", Fault::Missing, "Cannot read image file .*/font-KD6-450.res: No such file or directory"},
      {"programmer-KR5-LPC1768-large-C4.img", Fault::Truncated,
       "Image file .*/programmer-KR5-LPC1768-large-C4.img is not a download image: the record at offset .+ runs "
       "past the end"},
      {"software-KR5-LPC1768.img", Fault::Fifo,
       "Cannot read image file .*/software-KR5-LPC1768.img: it is a FIFO, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TemporaryFolder images("images");
    fs::copy(QUARNET_IMAGE_FOLDER, images.Path());
    if (c.fault == Fault::Truncated) {
      fs::resize_file(images.Path(c.file), fs::file_size(images.Path(c.file)) - 7);
    } else {
      fs::remove(images.Path(c.file));
    }
    if (c.fault == Fault::Fifo && !MakeFifo(images.Path(c.file))) continue;  // no FIFOs on this system
    SetVariable("VELANTORIMAGEDIR", images.Path().c_str());
    Start(Kr5(5, "6.08r12", "Attached = yes\n") +
          "[unit 12]\nCard = 653\nSoftware = 6.08r12\nBootLoaderVersion = 3\nBootLoaderRelease = 18\n"
          "UnitFlags = 0x01\n");
    UnitInfo local = Connected();
    EXPECT_EXIT(
        {
          ReportToStandardError();
          watched = simulator.get();
          std::atexit(SayWhetherUnitsWereTouched);
          FieldUpdateUnit(local);
        },
        testing::ExitedWithCode(1),
        std::string(c.message) + ". The image folders searched: " + images.Path() +
            ". Put the unit maker's image files into one of them, or name their folder in VELANTORIMAGEDIR.\r?\n"
            "(.|\n)*every unit untouched");
  }
}

}  // namespace

namespace {

// A unit whose every file write is refused ends the run; the closing line names the
// units that already hold update files they will apply at their next restart.
TEST_F(SystemUpdateDeathTest, ARunThatFailsNamesTheUnitsLeftWithUpdateFiles) {
  Start(Kr5(5, "6.08r12", "Attached = yes\n") + Kr5(2, "6.08r12") + Kr5(9, "6.08r12"));
  simulator->OrderFault({.kind = FaultKind::RefuseWrite, .count = 0, .unit = 9});
  UnitInfo local = Connected();
  EXPECT_EXIT(
      {
        ReportToStandardError();
        FieldUpdateUnit(local);
      },
      testing::ExitedWithCode(1),
      "Fatal Error: Unable to update unit. Velantor Units 2, 5 hold update files they apply at their next restart. "
      "Velantor Unit 9 was being sent its update files; it still runs its old software. Run Update All again, "
      "which completes the update.");
}

}  // namespace
