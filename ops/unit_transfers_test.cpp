// The transfers as values, against a simulated KD6 with a fieldbus interface in virtual
// time: what each says, which files it wrote (and that they are there, whole), and how
// it reports where it stands.
#include "ops/unit_transfers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/operation_progress.h"
#include "testing/temporary_folder.h"
#include "update/simulated_system_fixture.h"

namespace {

namespace fs = std::filesystem;

using UnitTransfers = SimulatedSystem;

// The simulated system: one attached unit at address 5, which the progress checks below expect to
// be named "Velantor Unit 5 (KD6)".
constexpr const char* System = R"([unit 5]
Attached = yes
Card = 653
Product = 61
Mcu = LPC4357
Software = 6.12r41
)";

// The progress lines the show hook received during the current case. Record is passed as a plain
// function and cannot capture, so the lines go to this namespace-level vector, cleared before each
// case.
std::vector<std::string> shown;

// A line that opens a new activity gets the prefix "new ". An empty text that opens one shows as
// just "new ", which the checks take as the end of a transfer.
void Record(const ProgressState& state, bool newActivity) {
  shown.push_back((newActivity ? "new " : "") + std::string(ProgressText(state).View()));
}

TEST_F(UnitTransfers, EachSaysWhatItDidAndNamesTheFilesItWrote) {
  Start(System);
  UnitInfo unit = Connected();
  TemporaryFolder folder{"transfers"};
  // Every case writes into or reads from the same temporary folder, so the order of the cases
  // matters: the two loads read the kd6.csv that "save setup" wrote first.
  auto file = [&](const char* name) { return String::Copy(folder.Path(name)); };
  struct Case {
    const char* what;
    std::function<TransferResult()> run;
    bool done;
    // Matched as a prefix, so the cause the transfer adds after it does not have to be spelled
    // out.
    const char* message;  // its start
    std::vector<std::string> files;
  };
  // In order: the successful save, load and table generations, then the failures, which write
  // nothing.
  const Case cases[] = {
      {"save setup", [&] { return TransferSetupToFile(unit, file("kd6.csv")); }, true, "Settings saved", {"kd6.csv"}},
      {"load setup", [&] { return TransferSetupToUnit(unit, file("kd6.csv"), 0); }, true,
       "Settings loaded - please restart the unit and reconnect", {}},
      {"modbus", [&] { return TransferModbusTable(unit, file("modbus.csv")); }, true, "Modbus files generated",
       {"modbus.csv"}},
      {"fieldbus", [&] { return TransferFieldbusTable(unit, file("table.csv")); }, true, "Fieldbus files generated",
       {"table.csv", "table EthernetIP.EDS", "table Profinet.xml", "table Profibus.gsd", "table CANopen.eds"}},
      {"a missing setup", [&] { return TransferSetupToUnit(unit, file("missing.csv"), 0); }, false,
       "Unable to Load Settings: Cannot open file", {}},
      {"no such load type", [&] { return TransferSetupToUnit(unit, file("kd6.csv"), 99); }, false,
       "Unable to Load Settings", {}},
      {"a missing folder", [&] { return TransferSetupToFile(unit, file("nowhere/kd6.csv")); }, false,
       "Unable to save settings: Cannot create file", {}},
  };
  // Installed once around the loop and removed after it, so later tests do not keep appending to
  // `shown`.
  InstallProgressShow(Record);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    TransferResult result = c.run();
    EXPECT_EQ(result.done, c.done);
    // rfind with position 0 is a starts-with test. On failure the whole message is printed.
    EXPECT_EQ(std::string(result.message.View()).rfind(c.message, 0), 0u) << result.message.View();
    std::vector<std::string> files;
    // Only the file names are compared, in the order the transfer lists them, because the folder's
    // path differs from run to run.
    for (const String& name : result.files) files.push_back(fs::path(std::string(name.View())).filename().string());
    EXPECT_EQ(files, c.files);
    // Each listed file must exist and hold bytes. file_size throws for a missing file, which fails
    // the test.
    for (const String& name : result.files) EXPECT_GT(fs::file_size(std::string(name.View())), 0u) << name.View();
    // The unit and the activity first, the milestones in between, the end last.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "new Velantor Unit 5 (KD6)");
    // The second line is the unit's name followed by ": " and the activity.
    EXPECT_EQ(shown[1].rfind("new Velantor Unit 5 (KD6): ", 0), 0u) << shown[1];
    EXPECT_EQ(shown.back(), "new ");
  }
  InstallProgressShow(nullptr);
  // The failed save into a missing subfolder must not have created that folder.
  EXPECT_FALSE(fs::exists(folder.Path("nowhere")));
}

// A transfer that fails part way says why, and a load the unit did not confirm is no
// success.
TEST_F(UnitTransfers, AFailureSaysItsCause) {
  Start(System);
  UnitInfo unit = Connected();
  TemporaryFolder folder{"transfers"};
  String setup = String::Copy(folder.Path("kd6.csv"));
  ASSERT_TRUE(TransferSetupToFile(unit, setup).done);
  std::string before = FileText(folder.Path("kd6.csv"));

  // The same load twice: the second time the unit falls silent before its last status reply.
  size_t replies = simulator->Traffic().Of(TrafficKind::Sent).size();
  // The difference in sent traffic before and after this load is how many replies one whole load
  // takes.
  ASSERT_TRUE(TransferSetupToUnit(unit, setup, 0).done);
  int loadReplies = static_cast<int>(simulator->Traffic().Of(TrafficKind::Sent).size() - replies);
  // With one reply fewer allowed, the unit goes mute just before its final status reply. For
  // example, if a load takes 6 replies, the unit falls silent after 5.
  simulator->OrderFault({.kind = FaultKind::Mute, .after = loadReplies - 1});
  TransferResult loaded = TransferSetupToUnit(unit, setup, 0);
  EXPECT_FALSE(loaded.done);
  EXPECT_EQ(std::string(loaded.message.View()),
            "Unable to Load Settings: the unit has the setup, but did not say that it had loaded it (no answer): "
            "restart the unit, connect again and check its settings");
  // Cleared so the next case runs with only its own fault.
  simulator->ClearFaults();

  // The message names file 74 in hex, as 004A.
  simulator->OrderFault({.kind = FaultKind::SilentFile, .file = 74});
  TransferResult saved = TransferSetupToFile(unit, setup);
  EXPECT_FALSE(saved.done);
  EXPECT_EQ(std::string(saved.message.View()),
            "Unable to save settings: the unit's file 004A could not be read: no answer");
  // The failed save must leave the copy written at the start of the test byte for byte as it was.
  EXPECT_EQ(FileText(folder.Path("kd6.csv")), before) << "the file saved before stays whole";
}

}  // namespace
