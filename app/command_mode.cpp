#include "app/command_mode.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_answers.h"
#include "app/json_text.h"
#include "generic/string_utility.h"
#include "link/port_control.h"
#include "ops/commissioning_settings.h"
#include "ops/connect_unit.h"
#include "ops/save_logs.h"
#include "ops/system_list.h"
#include "ops/tool_settings.h"
#include "ops/unit_transfers.h"
#include "ops/update_all.h"
#include "protocol/setting_access.h"
#include "protocol/unit_info.h"
#include "runtime/console_streams.h"
#include "runtime/ini_file.h"
#include "runtime/log.h"
#include "runtime/message_box.h"
#include "runtime/operation_progress.h"
#include "runtime/operator_stop.h"
#include "runtime/program_state.h"
#include "runtime/utf8.h"
#include "transfer/image_catalogue.h"
#include "update/update_plan_text.h"

namespace {

int resultDescriptor = -1;

void WriteResult(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t written = write(resultDescriptor, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

// A box's text on one line, as a job file keeps it.
String OneLine(const String& text) {
  String line;
  bool breakPending = false;
  for (char c : text.View()) {
    if (c == '\r' || c == '\n') {
      breakPending = true;
      continue;
    }
    if (breakPending && !line.Empty()) line += ' ';
    breakPending = false;
    line += c;
  }
  return line;
}

// A unit's text as one field of a result line, in UTF-8 as a terminal and a script
// expect it: its own tabs and line breaks would split it.
std::string Field(std::string_view text) {
  std::string field = DecodeWindowsText(text);
  for (char& c : field) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return field;
}

struct Outcome {
  bool completed = false;
  String message;
  std::string results;             // the lines standard output carries without --json
  std::vector<std::string> files;  // what the operation wrote
  JsonObject details;              // the operation's own members of the --json document
};

bool jsonWanted = false;
const char* operationName = "";

// The --json document: the outcome, the files written and what the operation adds.
std::string JsonDocument(const Outcome& outcome, int exitCode) {
  JsonObject document;
  document.Add("operation", operationName)
      .AddBool("completed", outcome.completed)
      .Add("message", outcome.message.View())
      .AddNumber("exitCode", exitCode)
      .AddJson("files", JsonStrings(outcome.files))
      .AddMembers(outcome.details);
  return document.Text() + "\n";
}

// A fatal error ends the program on its way: the document still says how it ended.
void WriteFatalOutcome(const String& message, int exitCode) {
  Outcome outcome;
  outcome.message = OneLine(message);
  WriteResult(JsonDocument(outcome, exitCode));
}

std::string SoftwareText(int16_t version, int8_t build) {
  return std::string(VersionReleaseText(version, build).View());
}

// A port named on the command line is the one the window offers next time; without
// one the search starts at the port the window last used. Either way at the speed
// the window last used.
void RememberThePort(bool portGiven) {
  if (!portGiven) {
    PortNumber = static_cast<int16_t>(SettingsFilePort());
  } else if (PortNumber != PathPortNumber) {
    WriteToolSetting("CommPort", IntText(PortNumber));
  }
  BaudRate = SettingsFileSpeed();
}

// The port named on the command line is the one to connect on, at the remembered
// speed; without one the window's search runs: the environment's ports, then the
// remembered port and all. The system is not listed on the way, as the window would:
// each operation reads what it needs.
ConnectResult ConnectToTheSystem(UnitInfo& connected, bool portGiven) {
  ConnectResult result = portGiven ? ConnectOnPort(connected) : SearchAndConnect(connected);
  if (result.outcome == ConnectOutcome::NoUnit || result.outcome == ConnectOutcome::NotConnected) ReportNoUnitFound();
  if (result.outcome == ConnectOutcome::Connected) {
    PutText(StandardOutput, "Connected\r\n");
  } else {
    ClosePort();
  }
  return result;
}

// How the connection ended, for a script: the outcome, and the port that could not be
// opened with why.
JsonObject ConnectionJson(const ConnectResult& result) {
  JsonObject connection;
  connection.Add("connection", ConnectOutcomeName(result.outcome));
  if (result.port.port != 0) {
    connection.Add("port", PortName(result.port.port).View()).Add("portError", PortErrorName(result.port.error));
  }
  return connection;
}

std::string ResultLine(const ListedUnit& listed) {
  std::string line = std::string(IntText(listed.address, 2).View()) + "\t";
  if (!listed.answers) return line + "-\t-\t-\tnot answering";
  const UnitInfo& unit = listed.identity;
  return line + std::string(ModelName(unit.cardnumber).View()) + "\t" +
         SoftwareText(unit.softwareversion, unit.softwarebuild) + "\t" + std::to_string(unit.serialnumber) + "\t" +
         Field(unit.information.View());
}

std::string UnitJson(const ListedUnit& listed) {
  JsonObject unit;
  unit.AddNumber("address", listed.address).AddBool("answers", listed.answers);
  if (listed.answers) {
    const UnitInfo& identity = listed.identity;
    unit.Add("model", ModelName(identity.cardnumber).View())
        .Add("software", SoftwareText(identity.softwareversion, identity.softwarebuild))
        .AddNumber("serialNumber", identity.serialnumber)
        .Add("information", DecodeWindowsText(identity.information.View()))
        .AddBool("hasSettings", listed.hasSettings)
        .AddBool("fieldbusCapable", listed.fieldbusCapable);
  }
  return unit.Text();
}

String UnitText(int address, std::string_view what) {
  String text = "Unit ";
  text += IntText(address).View();
  text += what;
  return text;
}

// A line per unit in the window's list order: address, model, software, serial number
// and information text, separated by tabs, so that a script can cut the fields. A unit
// that does not answer is listed as such, and the listing is then no success.
Outcome ListTheSystem(const UnitInfo& connected) {
  static SystemList list;
  ListSystem(connected, list);
  Outcome outcome;
  std::vector<std::string> units;
  String silent;
  for (int i = 0; i < list.count; ++i) {
    outcome.results += ResultLine(list.units[i]) + "\n";
    units.push_back(UnitJson(list.units[i]));
    if (list.units[i].answers) continue;
    silent += silent.Empty() ? "; not answering: " : ", ";
    silent += IntText(list.units[i].address).View();
  }
  outcome.details.AddJson("units", JsonArray(units));
  outcome.message = "Units listed: ";
  outcome.message += IntText(list.count, 0).View();
  outcome.message += silent.View();
  outcome.completed = silent.Empty();
  return outcome;
}

// The unit chosen as the window's list chooses it, and refused where the window's
// button for the operation would be greyed out.
bool ChooseUnit(const UnitInfo& connected, const CommandRequest& request, UnitInfo& chosen, String& refusal) {
  static SystemList list;
  ListSystem(connected, list);
  const ListedUnit* found = nullptr;
  for (int i = 0; i < list.count && found == nullptr; ++i) {
    if (list.units[i].address == request.unit) found = &list.units[i];
  }
  if (found == nullptr) {
    refusal = UnitText(request.unit, " is not in the system");
  } else if (!found->answers || !found->described) {
    refusal = UnitText(request.unit, found->answers ? " has no commissioning settings" : " does not answer");
  } else if (request.operation == Operation::GenerateFieldbus ? !found->fieldbusCapable : !found->hasSettings) {
    refusal = UnitText(request.unit, request.operation == Operation::GenerateFieldbus
                                         ? " has no fieldbus description to generate"
                                         : " has no commissioning settings");
  } else {
    chosen = found->identity;
    return true;
  }
  return false;
}

TransferResult Transfer(const CommandRequest& request, const UnitInfo& unit, const String& file) {
  switch (request.operation) {
    case Operation::SaveSetup:
      return TransferSetupToFile(unit, file);
    case Operation::LoadSetup:
      return TransferSetupToUnit(unit, file, request.loadType);
    case Operation::GenerateModbus:
      return TransferModbusTable(unit, file);
    default:
      return TransferFieldbusTable(unit, file);
  }
}

// The transfer the window's file form runs once its file is chosen, with the same box.
Outcome TransferWithUnit(const CommandRequest& request, const UnitInfo& connected) {
  String refusal;
  UnitInfo unit{};
  Outcome outcome;
  if (!ChooseUnit(connected, request, unit, refusal)) {
    outcome.message = refusal;
    return outcome;
  }
  TransferResult result = Transfer(request, unit, String::Copy(request.file));
  outcome.completed = TellTransferResult(result);
  outcome.message = OneLine(result.message);
  outcome.details.AddNumber("unit", request.unit);
  for (const String& file : result.files) outcome.files.emplace_back(file.View());
  return outcome;
}

// A setting as the window's row shows it: number, label, value as the unit formats it
// and its units. Zero and span are calibration points, whose row shows no value.
std::string SettingLine(int row, const SettingRecord& record) {
  const CommissioningSetting& setting = CommissioningSettings[row];
  std::string value = setting.calibration ? "-" : std::string(ShownValue(record).View());
  return std::to_string(setting.number) + "\t" + setting.label + "\t" + value + "\t" + Field(record.unitstext.View());
}

JsonObject SettingJson(int row, const SettingRecord& record) {
  const CommissioningSetting& setting = CommissioningSettings[row];
  JsonObject entry;
  entry.AddNumber("number", setting.number).Add("name", setting.label).AddBool("calibration", setting.calibration);
  if (!setting.calibration) entry.Add("value", ShownValue(record).View());
  entry.Add("units", DecodeWindowsText(record.unitstext.View()));
  return entry;
}

// "Velantor Unit 5 (KD6) did not answer ...": the unit as the operator's messages name it.
String Named(const UnitInfo& unit, std::string_view what) {
  return TextOf(UnitTitle(unit.SlaveAddress, unit.cardnumber), what);
}

// The settings the window's rows show for the unit, read one by one as the window
// reads them. The first that goes unanswered ends the listing: the link is lost.
Outcome ListSettings(const CommandRequest& request, const UnitInfo& connected) {
  Outcome outcome;
  UnitInfo unit{};
  if (!ChooseUnit(connected, request, unit, outcome.message)) return outcome;
  outcome.details.AddNumber("unit", request.unit);
  std::vector<std::string> settings;
  for (int row = 0; row < CommissioningRowCount; ++row) {
    if (!UnitOffersRow(unit, row)) continue;
    SettingRecord record;
    if (!AccessSetting(unit, CommissioningSettings[row].number, SettingRead, record)) {
      outcome.message = Named(unit, TextOf(" did not answer the read of setting ", CommissioningSettings[row].number,
                                           " (", CommissioningSettings[row].label, ")")
                                        .View());
      break;
    }
    outcome.results += SettingLine(row, record) + "\n";
    settings.push_back(SettingJson(row, record).Text());
  }
  outcome.details.AddJson("settings", JsonArray(settings));
  if (outcome.message.Empty()) {
    outcome.completed = true;
    outcome.message = TextOf("Settings listed: ", static_cast<int>(settings.size()));
  }
  return outcome;
}

// The numbers of the settings the unit offers, for the refusal of one it does not.
String OfferedNumbers(const UnitInfo& unit) {
  String numbers;
  for (int row = 0; row < CommissioningRowCount; ++row) {
    if (!UnitOffersRow(unit, row)) continue;
    numbers = TextOf(numbers, numbers.Empty() ? "" : ", ", CommissioningSettings[row].number);
  }
  return numbers;
}

// Every change names a setting the unit offers, or none is written.
bool CheckChanges(const CommandRequest& request, const UnitInfo& unit, String& refusal) {
  String unknown;
  int count = 0;
  for (const SettingChange& change : request.changes) {
    int row = CommissioningRowOf(change.number);
    if (row >= 0 && UnitOffersRow(unit, row)) continue;
    unknown = TextOf(unknown, count++ == 0 ? "" : ", ", change.number);
  }
  if (count == 0) return true;
  refusal = TextOf(UnitText(request.unit, count == 1 ? " has no setting " : " has no settings "), unknown,
                   " to set; its settings are ", OfferedNumbers(unit), "; nothing was sent");
  return false;
}

// What became of the change that failed: a write without an answer may have been
// taken or not.
String ChangeFailure(const UnitInfo& unit, int row, const SettingChange& change, SettingWriteResult result,
                     const SettingRecord& record) {
  if (result == SettingWriteResult::WriteFailed) {
    return TextOf(SettingName(row), ": ", Named(unit, " did not answer the write of "), std::string_view(change.typed),
                  "; whether it took the value is not known");
  }
  return TextOf(ConfirmationLine(row, record), ", but ", Named(unit, " did not answer when it was read back"));
}

// The changes in the order given, each through the window's rules: the weight units
// and the response time snapped, then read back (zero and span, calibration points,
// are not: the window does not read them back either), and confirmed as the window's
// status line confirms it. The first change that fails ends the run.
Outcome SetSettings(const CommandRequest& request, const UnitInfo& connected) {
  Outcome outcome;
  UnitInfo unit{};
  if (!ChooseUnit(connected, request, unit, outcome.message) || !CheckChanges(request, unit, outcome.message)) {
    return outcome;
  }
  outcome.details.AddNumber("unit", request.unit);
  std::vector<std::string> settings;
  String lines;
  size_t done = 0;
  for (; done < request.changes.size(); ++done) {
    const SettingChange& change = request.changes[done];
    int row = CommissioningRowOf(change.number);
    bool calibration = CommissioningSettings[row].calibration;
    SettingRecord record;
    float value = ValueToWrite(row, change.value);
    SettingWriteResult result = WriteCommissioningSetting(unit, row, value, !calibration, record);
    if (result != SettingWriteResult::Written) {
      lines = TextOf(lines, lines.Empty() ? "" : "; ", ChangeFailure(unit, row, change, result, record));
      break;
    }
    String line = ConfirmationLine(row, record);
    outcome.results += Field(line.View()) + "\n";
    lines = TextOf(lines, lines.Empty() ? "" : "; ", line);
    JsonObject entry = SettingJson(row, record);
    entry.Add("typed", change.typed).Add("line", DecodeWindowsText(line.View()));
    settings.push_back(entry.Text());
  }
  String notSent;
  for (size_t i = done + 1; i < request.changes.size(); ++i) {
    notSent = TextOf(notSent, notSent.Empty() ? "; not sent: " : ", ", request.changes[i].number);
  }
  outcome.completed = done == request.changes.size();
  outcome.message = TextOf(lines, notSent);
  outcome.details.AddJson("settings", JsonArray(settings));
  return outcome;
}

bool AskOnTheTerminal(const String& question) {
  return ShowMessage(question, "Quarnet", MessageOkCancel | MessageIconWarning) == ButtonOk;
}

// The verdict, and on a failure the units that are not on the tool's software, so
// that the job file says which units need attention.
const char* ResultName(UnitUpdateResult result) {
  switch (result) {
    case UnitUpdateResult::Updated: return "updated";
    case UnitUpdateResult::AlreadyCurrent: return "current";
    case UnitUpdateResult::NotTaken: return "not taken";
    case UnitUpdateResult::NotUpdated: return "not updated";
    default: return "not answering";
  }
}

std::string UnitJson(const UnitUpdateOutcome& unit) {
  JsonObject entry;
  entry.AddNumber("address", unit.address)
      .Add("model", ModelName(unit.cardnumber).View())
      .Add("result", ResultName(unit.result))
      .Add("before", UnitVersionText(unit.versionBefore, unit.buildBefore).View());
  if (unit.result != UnitUpdateResult::NotAnswering) {
    entry.Add("after", UnitVersionText(unit.versionAfter, unit.buildAfter).View());
  }
  entry.Add("line", UnitOutcomeLine(unit).View());
  return entry.Text();
}

std::string PlanAddress(uint8_t address) {
  return address != 0 ? std::string(IntText(address, 2).View()) : std::string("--");
}

// A line per unit, tab-separated as --list's: address ("--" for the unit on the port
// in its boot loader, whose address its software tells), model, software, target,
// how, what goes to it (or why it cannot be updated), about how long it keeps the line busy.
std::string PlanLine(const UnitPlan& unit, uint32_t lineSpeed) {
  const UnitInfo& identity = unit.unit;
  bool cannot = unit.judgement.way == UpdateWay::Cannot;
  std::string line = PlanAddress(unit.address) + "\t" + std::string(ModelName(identity.cardnumber).View()) + "\t" +
                     std::string(UnitVersionText(identity.softwareversion, identity.softwarebuild).View()) + "\t";
  line += cannot ? std::string("-") : SoftwareText(CatalogueSoftwareVersion, CatalogueSoftwareBuild);
  line += std::string("\t") + UpdateWayName(unit.judgement.way) + "\t";
  line += std::string(cannot ? unit.reason.View() : PlanFilesText(unit).View()) + "\t";
  uint32_t seconds = PlanSeconds(unit, lineSpeed);
  line += cannot || seconds == 0 ? std::string("-") : std::string(DurationText(seconds).View());
  return line;
}

std::string PlanJson(const UnitPlan& unit, uint32_t lineSpeed) {
  JsonObject entry;
  const UnitInfo& identity = unit.unit;
  bool cannot = unit.judgement.way == UpdateWay::Cannot;
  entry.AddNumber("address", unit.address)
      .Add("model", ModelName(identity.cardnumber).View())
      .Add("software", UnitVersionText(identity.softwareversion, identity.softwarebuild).View())
      .Add("target", cannot ? std::string() : SoftwareText(CatalogueSoftwareVersion, CatalogueSoftwareBuild))
      .Add("how", UpdateWayName(unit.judgement.way))
      .Add("reason", unit.reason.View())
      .Add("files", cannot ? std::string_view() : PlanFilesText(unit).View())
      .AddNumber("seconds", cannot ? 0 : PlanSeconds(unit, lineSpeed))
      .Add("line", UnitPlanLine(unit, lineSpeed).View());
  return entry.Text();
}

// --check: the plan, and whether the run would go ahead with it.
Outcome TellPlan(const UpdateAllResult& result) {
  const UpdatePlan& plan = result.plan;
  Outcome outcome;
  std::vector<std::string> units;
  uint32_t seconds = 0;
  for (int i = 0; i < plan.count; ++i) {
    outcome.results += PlanLine(plan.units[i], plan.lineSpeed) + "\n";
    units.push_back(PlanJson(plan.units[i], plan.lineSpeed));
    seconds += PlanSeconds(plan.units[i], plan.lineSpeed);
  }
  PutLine(ReportStream, UpdatePlanText(plan));
  outcome.completed = PlanAccepted(result);
  if (!outcome.completed) {
    outcome.message = TextOf("Update All would be refused: ", result.refusal);
  } else {
    outcome.message = TextOf("Update plan: ", plan.count, plan.count == 1 ? " unit" : " units", ", line time about ",
                             DurationText(seconds), " at ", plan.lineSpeed, " baud");
    int cannot = UnitsThatCannot(plan);
    if (cannot > 0) outcome.message += TextOf("; left as they are (--skip): ", UnitsThatCannotText(plan)).View();
    if (!plan.systemListed && plan.start == UpdateStart::OnPortFirst) {
      outcome.message += "; the unit on the port is programmed first, the units behind it are judged once its "
                         "software runs";
    }
  }
  outcome.details.AddNumber("lineSpeed", plan.lineSpeed)
      .AddNumber("lineSeconds", seconds)
      .AddBool("systemListed", plan.systemListed)
      .AddJson("units", JsonArray(units));
  return outcome;
}

Outcome UpdateAllUnits(UnitInfo& connected, const CommandRequest& request) {
  static UpdateAllResult result;
  UpdateAllChoices choices;
  choices.checkOnly = request.check;
  choices.refuseUnitsThatCannot = true;
  for (int address : request.skip) {
    if (choices.skipCount < MaxListedUnits) choices.skip[choices.skipCount++] = static_cast<uint8_t>(address);
  }
  UpdateAll(connected, OperationHooks{AskOnTheTerminal, nullptr}, choices, result);
  if (request.check) return TellPlan(result);
  Outcome outcome;
  if (!result.ran) {
    outcome.message = result.refusal.Empty() ? String::Constant("Software update was cancelled")
                                             : TextOf("Update refused, nothing changed: ", result.refusal);
    return outcome;
  }
  const SystemUpdateOutcome& update = result.outcome;
  outcome.message = UpdateVerdict(update);
  std::vector<std::string> units;
  for (int i = 0; i < update.count; ++i) {
    units.push_back(UnitJson(update.units[i]));
    UnitUpdateResult unit = update.units[i].result;
    if (unit == UnitUpdateResult::Updated || unit == UnitUpdateResult::AlreadyCurrent) continue;
    outcome.message += "; ";
    outcome.message += UnitOutcomeLine(update.units[i]).View();
  }
  if (!result.refusal.Empty()) outcome.message += TextOf("; refused for the units behind it: ", result.refusal).View();
  outcome.completed = UpdateAllSucceeded(result);
  outcome.details.AddBool("verified", update.verified).AddJson("units", JsonArray(units));
  return outcome;
}

const char* UnitLogsResultName(UnitLogsResult result) {
  switch (result) {
    case UnitLogsResult::Visited: return "visited";
    case UnitLogsResult::NotAnswering: return "not answering";
    default: return "software too old";
  }
}

// A unit's logs for a script: each with its file number, saved, absent or failed, and
// the cause of a failure.
std::string UnitLogsJson(const UnitLogsOutcome& unit) {
  JsonObject entry;
  entry.AddNumber("address", unit.address).Add("result", UnitLogsResultName(unit.result));
  if (unit.result != UnitLogsResult::NotAnswering) entry.Add("model", ModelName(unit.cardnumber).View());
  std::vector<std::string> logs;
  for (const LogOutcome& log : unit.logs) {
    JsonObject item;
    item.Add("log", LogKindName(log.kind))
        .Add("file", TextOf(Hex{log.file, 4}).View())
        .Add("result", LogResultName(log.result));
    if (log.result == LogResult::Failed) item.Add("cause", FileReadFaultText(log.cause));
    logs.push_back(item.Text());
  }
  entry.AddJson("logs", JsonArray(logs));
  if (unit.debugListFault != FileReadFault::None) {
    entry.Add("debugListCause", FileReadFaultText(unit.debugListFault));
  }
  return entry.Text();
}

Outcome SaveSystemLogs(UnitInfo& connected) {
  SaveLogsResult result = SaveLogs(connected, OperationHooks{});
  String report = SaveLogsReport(result);
  bool whole = EveryLogSaved(result);
  ShowMessage(report, String::Constant(whole ? "Information" : "Error"), whole ? MessageIconInformation : MessageIconError);
  Outcome outcome;
  outcome.completed = whole;
  outcome.message = OneLine(report);
  std::vector<std::string> units;
  std::vector<std::string> notSaved;
  for (const UnitLogsOutcome& unit : result.logs.units) {
    for (const String& file : unit.saved) outcome.files.emplace_back(file.View());
    units.push_back(UnitLogsJson(unit));
  }
  for (const String& line : LogsNotSaved(result)) notSaved.emplace_back(line.View());
  outcome.details.Add("folder", result.folder.View())
      .AddJson("units", JsonArray(units))
      .AddJson("notSaved", JsonStrings(notSaved));
  return outcome;
}

Outcome RunOperation(const CommandRequest& request, UnitInfo& connected) {
  switch (request.operation) {
    case Operation::List:
      return ListTheSystem(connected);
    case Operation::SaveSetup:
    case Operation::LoadSetup:
    case Operation::GenerateModbus:
    case Operation::GenerateFieldbus:
      return TransferWithUnit(request, connected);
    case Operation::Settings:
      return ListSettings(request, connected);
    case Operation::Set:
      return SetSettings(request, connected);
    case Operation::UpdateAll:
      return UpdateAllUnits(connected, request);
    default:
      return SaveSystemLogs(connected);
  }
}

// A production line reads the outcome from the job file: one it cannot find there is
// no success, whatever the operation did.
void Finish(const Outcome& outcome) {
  bool jobFile = !JobFile.Empty();
  String jobFault;
  bool recorded = !jobFile || WriteIniQuietly(JobFile, "Message", outcome.message, &jobFault);
  PutText(ReportStream, outcome.completed ? "Done: " : "Failed: ");
  PutString(ReportStream, outcome.message);
  PutText(ReportStream, "\r\n");
  if (!outcome.completed) TellFailure(outcome.message.View());
  if (!recorded) {
    std::string fault = "cannot write the job file's message: " + std::string(jobFault.View());
    PutText(ReportStream, "Failed: " + fault + "\r\n");
    TellFailure(fault);
  }
  ExitCode = outcome.completed && recorded ? 0 : jobFile ? 2 : 1;
  if (jsonWanted) {
    WriteResult(JsonDocument(outcome, ExitCode));
    return;
  }
  std::string results = outcome.results;
  for (const std::string& file : outcome.files) results += file + "\n";
  WriteResult(results);
}

}  // namespace

void SetCommandResults(int descriptor) { resultDescriptor = descriptor; }

int RefuseCommand(const CommandRequest& request, std::string_view reason) {
  jsonWanted = request.json;
  operationName = OperationOption(request.operation) + 2;
  std::fprintf(stderr, "quarnet: %.*s\n", static_cast<int>(reason.size()), reason.data());
  Outcome outcome;
  outcome.message = String::Copy(reason);
  bool jobFile = !JobFile.Empty();
  String jobFault;
  if (jobFile && !WriteIniQuietly(JobFile, "Message", outcome.message, &jobFault)) {
    std::fprintf(stderr, "quarnet: cannot write the job file's message: %s\n", std::string(jobFault.View()).c_str());
  }
  int exitCode = jobFile ? 2 : 1;
  if (jsonWanted) WriteResult(JsonDocument(outcome, exitCode));
  return exitCode;
}

void RunCommand(const CommandRequest& request) {
  AnswerMessagesOnTerminal(request.yes, request.quiet);
  jsonWanted = request.json;
  operationName = OperationOption(request.operation) + 2;
  if (jsonWanted) FatalOutcomeHook = WriteFatalOutcome;
  ShowProgressOnTerminal();
  Outcome outcome;
  UnitInfo connected{};
  bool portGiven = PortNumber != 0;
  RememberThePort(portGiven);
  ConnectResult connection = ConnectToTheSystem(connected, portGiven);
  if (connection.outcome != ConnectOutcome::Connected) {
    outcome.message = ConnectFailureText(connection);
    outcome.details = ConnectionJson(connection);
  } else {
    outcome = RunOperation(request, connected);
  }
  if (ExitRequested) {
    outcome.completed = false;
    outcome.message = StopMessage();
  }
  ClosePort();
  InstallProgressShow(nullptr);
  Finish(outcome);
}
