// Save System Logs as the front ends tell it: every unit and log not saved named with
// its cause, against a simulated system in virtual time.
#include "ops/save_logs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/program_folder_fixture.h"

namespace {

using SaveSystemLogs = SimulatedSystemInFolder;

// Unit 5 is on the port with two debug logs, units 2 and 12 run 6.12, and unit 9 runs 6.00, which
// the report calls too old. The faults ordered below decide what fails.
constexpr const char* System = R"([unit 5]
Attached = yes
Card = 653
Software = 6.12r41
Logs = yes
DebugLogs = 0x0200, 0x0201
[unit 2]
Card = 659
Software = 6.12r41
Logs = yes
[unit 9]
Card = 649
Software = 6.00r00
[unit 12]
Card = 659
Software = 6.12r41
)";

// Turns the lines into std::string so that EXPECT_EQ compares them as text and prints them on a
// mismatch.
std::vector<std::string> Texts(const std::vector<String>& lines) {
  std::vector<std::string> texts;
  for (const String& line : lines) texts.emplace_back(line.View());
  return texts;
}

TEST_F(SaveSystemLogs, EveryUnitAndLogNotSavedIsNamedWithItsCause) {
  Start(System);
  // A silent file 0200 on unit 5 fails that one debug log with "no answer", while 0201 is still
  // read; the mute unit 12 answers nothing.
  simulator->OrderFault({.kind = FaultKind::SilentFile, .unit = 5, .file = 0x0200});
  simulator->OrderFault({.kind = FaultKind::Mute, .unit = 12});
  UnitInfo local = Connected();

  SaveLogsResult result = SaveLogs(local, OperationHooks{});

  EXPECT_FALSE(EveryLogSaved(result));
  // Unit 2 gives no line because all its logs were saved; each other unit gives exactly one.
  EXPECT_EQ(Texts(LogsNotSaved(result)),
            (std::vector<std::string>{"Velantor Unit 5 (KD6): debug log 0200 could not be read: no answer",
                                      "Velantor Unit 9 (KR5): runs software 6.00; logs are read from 6.01 on",
                                      "Velantor Unit 12: did not answer, none of its logs was read"}));
  // The folder the report must name, under the fixture's folder.
  std::string folderPath = folder.Path("VelantorLogFiles");
  EXPECT_EQ(std::string(SaveLogsReport(result).View()),
            "Not saved:\r\n"
            "Velantor Unit 5 (KD6): debug log 0200 could not be read: no answer;\r\n"
            "Velantor Unit 9 (KR5): runs software 6.00; logs are read from 6.01 on;\r\n"
            "Velantor Unit 12: did not answer, none of its logs was read.\r\n"
            "\r\nThe other system logs have been saved into the following folder:-\r\n\r\n" +
                folderPath);
  // Unit 5's debug log file is still written: it opens with a line for the unreadable 0200, and
  // rfind at position 0 checks that prefix, then 0201's log follows.
  std::string debugLog = FileText(folderPath + "/DebugLog_05 KQ0 KD6 0.txt");
  EXPECT_EQ(debugLog.rfind("-- file 0200 could not be read: no answer\r\n", 0), 0u) << debugLog;
  EXPECT_NE(debugLog.find("Debug log 0201 of unit 5"), std::string::npos) << debugLog;
}

// One unit and no faults: the report is only the sentence naming the folder.
TEST_F(SaveSystemLogs, AWholeRunSaysWhereTheLogsWent) {
  Start("[unit 5]\nAttached = yes\nCard = 653\nSoftware = 6.12r41\nLogs = yes\n");
  UnitInfo local = Connected();
  SaveLogsResult result = SaveLogs(local, OperationHooks{});
  EXPECT_TRUE(EveryLogSaved(result));
  EXPECT_EQ(std::string(SaveLogsReport(result).View()),
            "The system logs from all units have been saved into the following folder:-\r\n\r\n" +
                folder.Path("VelantorLogFiles"));
}

}  // namespace
