/*
 * Tests ReadCommandRequest through Parse, which puts a fixed program path in as item 0 and returns
 * the result, the request and the error together. The cases cover choosing one operation with its
 * value in both "--name value" and "--name=value" forms, and what lands in rest for the classic
 * reader. They also cover the update-all and setting options, and a table of mistakes, each
 * matched against its exact message.
 */
#include "app/command_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ok is the return value; error means something only when ok is false.
struct Parsed {
  bool ok;
  CommandRequest request;
  std::string error;
};

Parsed Parse(std::vector<const char*> items) {
  // Item 0 goes into rest first, so every expected rest begins with "/opt/quarnet".
  items.insert(items.begin(), "/opt/quarnet");
  Parsed parsed;
  // items.data() gives const char**, which converts to the const char* const* that the reader
  // takes.
  parsed.ok = ReadCommandRequest(static_cast<int>(items.size()), items.data(), parsed.request, parsed.error);
  return parsed;
}

TEST(CommandRequest, OperationsTheirValuesAndTheClassicItems) {
  // "-d", the positional "job.ini" and "COM3" pass to rest in order. The file name with a space
  // stays one item, and "replace unit" is load type 1.
  Parsed parsed = Parse({"-d", "--load-setup", "plant a.csv", "job.ini", "--unit=12", "--type", "replace unit", "COM3"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.request.operation, Operation::LoadSetup);
  EXPECT_EQ(parsed.request.file, "plant a.csv");
  EXPECT_EQ(parsed.request.unit, 12);
  EXPECT_EQ(parsed.request.loadType, 1);
  EXPECT_FALSE(parsed.request.yes);
  EXPECT_EQ(parsed.request.rest, (std::vector<std::string>{"/opt/quarnet", "-d", "job.ini", "COM3"}));

  // "LOAD OTHER" matches "load other" regardless of letter case, which is index 8 in the list that
  // the mistake table shows.
  parsed = Parse({"--load-setup", "a.csv", "--unit", "5", "--type=LOAD OTHER"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.request.loadType, 8);

  // An item before the operation changes nothing; options are read wherever they stand.
  parsed = Parse({"COM4", "--update-all", "--yes"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.request.operation, Operation::UpdateAll);
  EXPECT_TRUE(parsed.request.yes);

  // 247 is the highest address ReadUnitAddress accepts; the file comes attached after '='.
  parsed = Parse({"--generate-fieldbus=out/table.csv", "--unit", "247"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.request.operation, Operation::GenerateFieldbus);
  EXPECT_EQ(parsed.request.file, "out/table.csv");

  // No long option leaves the window operation, and "5" is a positional item that needs no --unit.
  parsed = Parse({"-dd", "5"});
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.request.operation, Operation::Window);

  // The short forms a shell user tries first; -q and --json stay out of the classic items.
  const std::pair<std::vector<const char*>, Operation> shortForms[] = {
      {{"-h"}, Operation::Help}, {{"-v"}, Operation::Version}, {{"-q", "--list", "--json"}, Operation::List}};
  // Each case checks that rest holds only item 0: -h, -v and -q are not passed on, and neither are
  // the long options.
  for (const auto& [items, operation] : shortForms) {
    parsed = Parse(items);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.request.operation, operation);
    EXPECT_EQ(parsed.request.rest, std::vector<std::string>{"/opt/quarnet"});
  }
  // parsed holds the last case here, so these check that the -q and --json of the list case set
  // their flags.
  EXPECT_TRUE(parsed.request.quiet);
  EXPECT_TRUE(parsed.request.json);
}

// --check asks nothing, so it needs neither --yes nor a terminal; each --skip adds a unit.
TEST(CommandRequest, UpdateAllsCheckAndSkips) {
  // --skip in both forms collects 9 then 12 in order, and --check makes OperationAsks false.
  Parsed parsed = Parse({"--update-all", "--check", "--skip", "9", "--skip=12", "COM3"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_TRUE(parsed.request.check);
  EXPECT_EQ(parsed.request.skip, (std::vector<int>{9, 12}));
  EXPECT_FALSE(OperationAsks(parsed.request));
  // Without --check, update-all asks even when it skips units.
  parsed = Parse({"--update-all", "--skip", "9"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_TRUE(OperationAsks(parsed.request));
}

// --set comes again for each setting; its value is read as the window reads a typed one.
TEST(CommandRequest, SettingsAreListedAndSet) {
  Parsed parsed = Parse({"--settings", "--unit", "5", "COM3"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.request.operation, Operation::Settings);
  EXPECT_EQ(parsed.request.unit, 5);

  // --set repeats around --unit=5, and "--set=8044=105" splits at the first '=' only; 8910 is let
  // through because --calibration is given.
  parsed = Parse({"--set", "8060=6000", "--unit=5", "--set=8044=105", "--set", "8910=-0.5kg", "--calibration"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.request.operation, Operation::Set);
  EXPECT_TRUE(parsed.request.calibration);
  ASSERT_EQ(parsed.request.changes.size(), 3u);
  EXPECT_EQ(parsed.request.changes[0].number, 8060);
  EXPECT_EQ(parsed.request.changes[0].value, 6000);
  EXPECT_EQ(parsed.request.changes[1].number, 8044);
  EXPECT_EQ(parsed.request.changes[1].value, 105) << "snapped when it is written";
  EXPECT_EQ(parsed.request.changes[2].typed, "-0.5kg");
  // The typed text keeps its "kg", while the value is the number alone.
  EXPECT_EQ(parsed.request.changes[2].value, -0.5);
  EXPECT_EQ(parsed.request.rest, std::vector<std::string>{"/opt/quarnet"});
  EXPECT_STREQ(OperationOption(Operation::Set), "--set");
}

// The classic reader checks them, and says what is missing.
TEST(CommandRequest, ThePortAndTheJobFileGoToTheClassicReaderWithTheirValues) {
  // --port and --job take the next item even when it starts with "--", so "--yes" here is the job
  // file and yes stays false; -p and COM3 pass as plain items.
  Parsed parsed = Parse({"--port", "/dev/ttyUSB0", "--list", "--job=line 4.ini", "-p", "COM3", "--job", "--yes"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.request.operation, Operation::List);
  EXPECT_FALSE(parsed.request.yes);
  EXPECT_EQ(parsed.request.rest, (std::vector<std::string>{"/opt/quarnet", "--port", "/dev/ttyUSB0", "--job=line 4.ini",
                                                           "-p", "COM3", "--job", "--yes"}));
  // A trailing --port with nothing after it goes into rest alone; this reader does not refuse it.
  parsed = Parse({"--port=5", "--port"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.request.rest, (std::vector<std::string>{"/opt/quarnet", "--port=5", "--port"}));
}

TEST(CommandRequest, MistakesAreNamed) {
  struct Case {
    std::vector<const char*> items;
    const char* error;
  };
  // Each message must match exactly. When mistakes combine, the order of Check's tests and of
  // reading decides which one appears: a repeated --set number is reported before the missing
  // --unit.
  const Case cases[] = {
      {{"--lits"}, "unknown option --lits"},
      {{"--list", "--save-logs"}, "one operation at a time: --list and --save-logs"},
      {{"--save-setup"}, "--save-setup needs a file name"},
      {{"--save-setup="}, "--save-setup needs a file name"},
      {{"--save-setup", "--unit", "5"}, "--save-setup needs a file name"},
      {{"--save-setup", "a.csv", "--unit", "--yes"}, "--unit needs an address"},
      {{"--save-setup", "a.csv"}, "--save-setup needs --unit ADDRESS"},
      {{"--save-setup", "a.csv", "--unit"}, "--unit needs an address"},
      {{"--save-setup", "a.csv", "--unit", "0"}, "--unit 0: an address is 1 to 247"},
      {{"--save-setup", "a.csv", "--unit", "248"}, "--unit 248: an address is 1 to 247"},
      {{"--save-setup", "a.csv", "--unit", "5x"}, "--unit 5x: an address is 1 to 247"},
      {{"--list", "--unit", "5"}, "--list does not take --unit"},
      {{"--save-setup", "a.csv", "--unit", "5", "--type", "clone unit"}, "--save-setup does not take --type"},
      {{"--load-setup", "a.csv", "--unit", "5", "--type"}, "--type needs a load type"},
      {{"--load-setup", "a.csv", "--unit", "5", "--type", "clone"},
       "--type clone: the load types are \"clone unit\", \"replace unit\", \"load macros\", \"load loadcell cal\", "
       "\"load memory\", \"load comms ports\", \"load fieldbus\", \"load customisation\", \"load other\""},
      {{"--unit", "5"}, "--unit needs an operation"},
      {{"--yes"}, "--yes answers the questions of an operation; name one"},
      {{"--list=all"}, "--list takes no value"},
      {{"--update-all", "--yes=no"}, "--yes takes no value"},
      {{"-q"}, "--quiet leaves an operation's results alone; name one"},
      {{"--json", "-d"}, "--json gives an operation's results; name one"},
      {{"--list", "-v"}, "one operation at a time: --list and -v"},
      {{"--list", "-x", "-dd"}, "unknown option -x"},
      {{"--list", "--check"}, "--list does not take --check"},
      {{"--save-logs", "--skip", "9"}, "--save-logs does not take --skip"},
      {{"--update-all", "--skip"}, "--skip needs an address"},
      {{"--update-all", "--skip", "0"}, "--skip 0: an address is 1 to 247"},
      {{"--update-all", "--check=yes"}, "--check takes no value"},
      {{"--settings"}, "--settings needs --unit ADDRESS"},
      {{"--set", "8060=6000"}, "--set needs --unit ADDRESS"},
      {{"--set", "8060=abc", "--unit", "5"}, "--set 8060=abc: 'abc' is not a number"},
      {{"--set", "8060=", "--unit", "5"}, "--set 8060=: no number was given"},
      {{"--set", "8060=1e999", "--unit", "5"}, "--set 8060=1e999: '1e999' is beyond the range of a unit's setting"},
      {{"--set", "8124=2,1", "--unit", "5"},
       "--set 8124=2,1: '2,1' has a comma: type the decimal point as '.' and no thousands separator"},
      {{"--set", "8060", "--unit", "5"}, "--set 8060: give NUMBER=VALUE, such as 8060=6000"},
      {{"--set", "--unit", "5"}, "--set needs NUMBER=VALUE, such as 8060=6000"},
      {{"--set", "weight=5", "--unit", "5"}, "--set weight=5: a setting number is 1 to 65535"},
      {{"--set", "70000=5", "--unit", "5"}, "--set 70000=5: a setting number is 1 to 65535"},
      {{"--set", "8060=1", "--set", "8060=2", "--unit", "5"}, "--set 8060 is given twice"},
      {{"--set", "8910=0", "--unit", "5"}, "--set 8910=0 is a zero calibration of the unit; add --calibration to write it"},
      {{"--settings", "--unit", "5", "--calibration"}, "--settings does not take --calibration"},
      {{"--settings", "--set", "8060=1", "--unit", "5"}, "one operation at a time: --settings and --set"},
      {{"--set", "8060=1", "--calibration=yes", "--unit", "5"}, "--calibration takes no value"},
  };
  // The expected error is streamed into EXPECT_FALSE so that a failing case names itself.
  for (const Case& c : cases) {
    Parsed parsed = Parse(c.items);
    EXPECT_FALSE(parsed.ok) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

}  // namespace
