// The flash path against the simulator in virtual time: a programmer downloaded into
// the unit's RAM, software written into its flash, and the unit restarted into it.
#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/identification.h"
#include "protocol/unit_procedures.h"
#include "sim/unit_memory.h"
#include "transfer/flash_programming.h"
#include "transfer/image_catalogue.h"
#include "transfer/programmer_download.h"
#include "transfer/simulated_unit_fixture.h"

namespace {

using FlashUpdate = SimulatedUnit;

// Matches by prefix, so "... block $1A0" counts every block whose address begins with 1A0.
long CountOf(const std::vector<std::string>& lines, const std::string& start) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
}

// The whole update path: programmer download, software write, reset, then a fresh search and
// connection to the restarted unit.
TEST_F(FlashUpdate, TheNewSoftwareRunsOnceTheUnitRestarts) {
  Start(Kd6System);
  UnitInfo unit = ReadyForUpdate();
  DebugOn = false;  // the console shows what the operator sees
  ASSERT_TRUE(SelectFlashProgrammer(unit));
  ASSERT_TRUE(DownloadProgrammer(unit, unit.ProgrammerImage, ""));
  EXPECT_EQ(unit.unitmode, ModeProgrammer);
  // The simulator's own unit now runs the programmer, not only the tool's record of it.
  EXPECT_EQ(simulator->AttachedUnit().program, Program::Programmer);
  ASSERT_TRUE(SelectSoftwareImage(unit));
  ASSERT_TRUE(WriteSoftware(unit, unit.SoftwareImage));
  ASSERT_TRUE(ResetProgrammer(unit));
  ASSERT_TRUE(ResetUnit(unit));
  clock.Sleep(3'000'000);
  // A new record, so nothing read before the restart can satisfy the checks below.
  UnitInfo restarted{};
  ASSERT_TRUE(FindUnitOnPort(restarted));
  ASSERT_TRUE(Connect(restarted));
  ASSERT_TRUE(ReadAdvancedInfo(restarted));

  EXPECT_EQ(restarted.unitmode, ModeSoftware);
  EXPECT_EQ(restarted.softwareversion, CatalogueSoftwareVersion);
  EXPECT_EQ(restarted.softwarebuild, CatalogueSoftwareBuild);
  uint32_t checksum = 0;
  uint16_t crc = 0;
  // The expected checksum and CRC come from the catalogue's software row for the restarted unit's
  // type and MCU.
  ASSERT_TRUE(ExpectedSoftwareChecks(restarted, checksum, crc));
  EXPECT_EQ(restarted.checksum, checksum);
  EXPECT_EQ(restarted.softwarecrc, crc);

  // Each expected progress line is 60 dots followed by CRLF.
  std::string dots(60, '.');
  EXPECT_TRUE(Said("Downloading programmer...\r\n" + dots + "\r\n")) << console.Text();
  EXPECT_TRUE(Said("Updating Velantor software (do not turn off the power!)...\r\n" + dots + "\r\n"));
  std::vector<std::string> heard = Heard();
  EXPECT_EQ(CountOf(heard, "01 45 10 24 block $100"), 5) << "the LARGE programmer's five records";
  EXPECT_EQ(CountOf(heard, "01 45 10 42 block $1A0"), 121);
  auto erase = std::find_if(heard.begin(), heard.end(), [](const std::string& line) {
    return line.starts_with("01 45 10 35 1A 00 40 00 1A 0F 51 FF");
  });
  auto firstWrite = std::find(heard.begin(), heard.end(), "01 45 10 42 block $1A004000 (8192 bytes)");
  // If no such line was heard, erase is end() and this comparison fails.
  EXPECT_LT(erase, firstWrite);
}

TEST_F(FlashUpdate, AFailedWriteLeavesTheUnitInItsBootLoaderWithItsFlashCheckFailed) {
  Start(Kt5System);
  UnitInfo unit = ReadyForUpdate();
  ASSERT_TRUE(SelectFlashProgrammer(unit));
  EXPECT_TRUE(Said("-- selected flash programmer for KT5 LPC1768 LARGE C4\r\n-- using large packet flash programmer\r\n"));
  ASSERT_TRUE(DownloadProgrammer(unit, unit.ProgrammerImage, ""));
  ASSERT_TRUE(SelectSoftwareImage(unit));
  // The simulator fails the flash write at address 0x6000 with result 0x01, which the expected
  // message prints as $00006000 and 01.
  simulator->OrderFault({.kind = FaultKind::FlashFail, .address = 0x6000, .result = 0x01});
  EXPECT_FALSE(WriteSoftware(unit, unit.SoftwareImage));
  EXPECT_TRUE(Said("\r\nUnit reported hardware failure, cannot write to MCU flash memory. Address=$00006000, "
                   "Result=01\r\n"));
  std::vector<std::string> heard = Heard();
  auto erase = std::find_if(heard.begin(), heard.end(),
                            [](const std::string& line) { return line.starts_with("01 45 10 35 "); });
  ASSERT_NE(erase, heard.end());
  EXPECT_TRUE(erase->starts_with("01 45 10 35 00 00 40 00 00 07 56 FF")) << *erase;
  // The failed block must be the last line heard, so nothing was sent after it.
  EXPECT_EQ(heard.back(), "01 45 10 42 block $00006000 (8192 bytes)") << "nothing after the failed block";

  ASSERT_TRUE(ResetUnit(unit));
  clock.Sleep(3'000'000);
  UnitInfo found{};
  ASSERT_TRUE(FindUnitOnPort(found));
  EXPECT_EQ(found.unitmode, ModeBootLoader);
  ASSERT_TRUE(ReadBootLoaderRelease(found));
  // The unit comes back in its boot loader with the flags value this test expects after a failed
  // write.
  EXPECT_EQ(found.bootflags, 0x04);
}

TEST_F(FlashUpdate, ABootLoaderImageIsWrittenWithoutAnErase) {
  Start(Kd6System);
  UnitInfo unit = ReadyForUpdate();
  ASSERT_TRUE(SelectFlashProgrammer(unit));
  ASSERT_TRUE(DownloadProgrammer(unit, unit.ProgrammerImage, ""));
  ASSERT_TRUE(SelectBootLoader(unit));
  ASSERT_TRUE(WriteSoftware(unit, unit.BootLoaderImage));
  std::vector<std::string> heard = Heard();
  // No line with the erase prefix is heard at all.
  EXPECT_EQ(CountOf(heard, "01 45 10 35"), 0);
  // The three blocks are contiguous: 0x1A000000 + 1024 = 0x1A000400, and that plus 8192 (0x2000) =
  // 0x1A002400.
  EXPECT_EQ(std::vector<std::string>(heard.end() - 3, heard.end()),
            (std::vector<std::string>{"01 45 10 42 block $1A000000 (1024 bytes)",
                                      "01 45 10 42 block $1A000400 (8192 bytes)",
                                      "01 45 10 42 block $1A002400 (5126 bytes)"}));
  // The programmer runs on, for the software to follow.
  EXPECT_EQ(simulator->AttachedUnit().program, Program::Programmer);
}

// A reply that comes after its time-out answers the block sent again; the second reply
// to that block, which the next block meets first, is set aside, and the write is back
// in step: at most the one block is sent twice, however many follow.
TEST_F(FlashUpdate, ALateReplyCostsOneBlockNotTheRestOfTheImage) {
  // The reply delay for one case, and how many extra blocks that case expects to be sent.
  struct Case {
    uint32_t lateMs;
    long blocksSentAgain;
  };
  // A 500 ms delay must cost nothing, while 1200 and 2500 ms must each cost exactly one block,
  // however much later the reply comes.
  for (Case late : {Case{500, 0}, Case{1200, 1}, Case{2500, 1}}) {
    SCOPED_TRACE(late.lateMs);
    Start(Kd6System);
    UnitInfo unit = ReadyForUpdate();
    ASSERT_TRUE(SelectFlashProgrammer(unit));
    ASSERT_TRUE(DownloadProgrammer(unit, unit.ProgrammerImage, ""));
    ASSERT_TRUE(SelectSoftwareImage(unit));
    // The console is cleared and the heard lines counted, so only this write's messages and blocks
    // are judged.
    console.Clear();
    size_t heardBefore = Heard().size();
    // The erase's reply and 19 blocks' pass; the 20th block's comes late.
    simulator->OrderFault({.kind = FaultKind::LateReply, .after = 20, .milliseconds = late.lateMs});
    ASSERT_TRUE(WriteSoftware(unit, unit.SoftwareImage)) << console.Text();
    std::vector<std::string> heard = Heard();
    heard.erase(heard.begin(), heard.begin() + static_cast<long>(heardBefore));
    // The 121 blocks, plus the one sent again when the reply was late.
    EXPECT_EQ(CountOf(heard, "01 45 10 42 block $1A0"), 121 + late.blocksSentAgain);
    EXPECT_EQ(CheckSoftware(simulator->AttachedUnit().flash, 6), SoftwareState::Complete);
    bool resent = late.blocksSentAgain > 0;
    // With 8192-byte blocks from $1A004000, the 20th block is at 0x1A004000 + 19 × 0x2000 =
    // 0x1A02A000, the address named in both messages.
    EXPECT_EQ(Said("BAD REPLY FOR 1A02A000 - GOT 0 FC00 $0000 $00000000 0\r\n"), resent) << console.Text();
    EXPECT_EQ(Said("LATE REPLY FOR 1A02A000 SET ASIDE\r\n"), resent);
    EXPECT_FALSE(Said("FAILED"));
    // The port is closed and opened again, so the next case starts on a reopened port against a
    // newly started simulator.
    ClosePort();
    ASSERT_TRUE(OpenPort());
  }
}

}  // namespace
