/*
 * Turns argc and argv into a CommandRequest. The long options of an operation and their values are
 * read here. Classic letters, positional items, and --port or --job with their values are copied
 * in order into rest for the classic option reader. A Reader walks the items once, and its loop
 * shares one index with the steps that consume a following value. Check then tests the combination
 * as a whole, so mistakes that depend on several options surface only after every item is read.
 * The Operations table maps option text to an operation while reading, and back to text for
 * messages and OperationOption.
 */
#include "app/command_request.h"

#include <cctype>
#include <charconv>
#include <string_view>

#include "ops/commissioning_settings.h"
#include "protocol/setup_calls.h"

namespace {

struct OperationSpelling {
  Operation operation;
  const char* option;
  bool takesFile;
};

// Help and Version are also reached by -h and -v in Read; Window has no row, so OperationOption
// gives "" for it.
constexpr OperationSpelling Operations[] = {
    {Operation::Help, "--help", false},
    {Operation::Version, "--version", false},
    {Operation::Ports, "--ports", false},
    {Operation::List, "--list", false},
    {Operation::UpdateAll, "--update-all", false},
    {Operation::SaveLogs, "--save-logs", false},
    {Operation::SaveSetup, "--save-setup", true},
    {Operation::LoadSetup, "--load-setup", true},
    {Operation::GenerateModbus, "--generate-modbus", true},
    {Operation::GenerateFieldbus, "--generate-fieldbus", true},
    {Operation::Settings, "--settings", false},
    {Operation::Set, "--set", false},  // read by ReadSettingChange: it takes NUMBER=VALUE, and comes again
};

const OperationSpelling* FindOperation(std::string_view option) {
  for (const OperationSpelling& spelling : Operations) {
    if (option == spelling.option) return &spelling;
  }
  return nullptr;
}

// These operations need --unit, and every other operation refuses it; see Check.
bool WorksOnOneUnit(Operation operation) {
  return operation == Operation::SaveSetup || operation == Operation::LoadSetup ||
         operation == Operation::GenerateModbus || operation == Operation::GenerateFieldbus ||
         operation == Operation::Settings || operation == Operation::Set;
}

// Setting numbers are 16 bits wide; 0 is none.
bool ReadSettingNumber(std::string_view text, uint16_t& number) {
  const char* end = text.data() + text.size();
  // from_chars takes no sign, space or trailing text: "70000" overflows uint16_t, "weight" is no
  // number and "80a" stops short of end, and each of them fails.
  auto [stop, fault] = std::from_chars(text.data(), end, number);
  return fault == std::errc() && stop == end && number != 0;
}

// Modbus addresses run from 1 to 247.
bool ReadUnitAddress(std::string_view text, int& address) {
  const char* end = text.data() + text.size();
  // "5x" stops short of end, "0" and "248" parse but fall outside the range, and an empty text
  // fails.
  auto [stop, fault] = std::from_chars(text.data(), end, address);
  return fault == std::errc() && stop == end && address >= 1 && address <= 247;
}

// The letters the classic option reader takes: -d, -dd, and -p with its port.
bool IsClassicOption(std::string_view item) {
  if (item == "-p" || item == "-P") return true;
  if (item.size() < 2 || item[0] != '-') return false;
  // Any run of d letters counts, so -ddd is classic too; a lone "-" is not.
  for (char c : item.substr(1)) {
    if (c != 'd' && c != 'D') return false;
  }
  return true;
}

class Reader {
 public:
  Reader(int argc, const char* const* argv, CommandRequest& request, std::string& error)
      : argc_(argc), argv_(argv), request_(request), error_(error) {}

  bool Read() {
    if (argc_ > 0) request_.rest.emplace_back(argv_[0]);
    // index_ is a member because TakeValue and the --port/--job branch step it past the value they
    // consume.
    for (index_ = 1; index_ < argc_; ++index_) {
      std::string_view item = argv_[index_];
      // Of the short letters, -h, -v and -q are read here and kept out of rest; every other one
      // goes on to the classic reader.
      if (item == "-h" || item == "-v") {
        if (!Choose(item == "-h" ? Operation::Help : Operation::Version, item)) return false;
      } else if (item == "-q") {
        request_.quiet = true;
      } else if (item.size() < 3 || item.substr(0, 2) != "--") {
        // The first unknown dash item is only remembered here; Check decides whether it is an
        // error.
        if (!IsClassicOption(item) && item.size() > 1 && item[0] == '-' && unknownShort_.empty()) unknownShort_ = item;
        request_.rest.emplace_back(item);
      } else if (!ReadLongOption(item)) {
        return false;
      }
    }
    return Check();
  }

 private:
  bool Fail(std::string reason) {
    error_ = std::move(reason);
    return false;
  }

  bool Choose(Operation operation, std::string_view spelled) {
    // The first operation wins and any second one fails, even a repeat of the same one; spelled is
    // the text as typed, so "-v" shows in the message as "-v".
    if (request_.operation != Operation::Window) {
      return Fail(std::string("one operation at a time: ") + OperationOption(request_.operation) + " and " +
                  std::string(spelled));
    }
    request_.operation = operation;
    return true;
  }

  // "--name value" and "--name=value" alike. A next item that is itself a long option
  // is no value: "--save-setup --unit 5" lacks its file, it does not save into "--unit".
  bool TakeValue(std::string_view attached, bool hasAttached, std::string& value) {
    // An attached value is taken even when empty, so "--save-setup=" gives an empty file that the
    // caller refuses. A next item is refused as a value only when it starts with "--", so "-d"
    // would be taken.
    if (hasAttached) {
      value = attached;
    } else if (index_ + 1 < argc_ && std::string_view(argv_[index_ + 1]).substr(0, 2) != "--") {
      value = argv_[++index_];
    } else {
      return false;
    }
    return true;
  }

  bool ReadLongOption(std::string_view item) {
    size_t equals = item.find('=');
    bool hasValue = equals != std::string_view::npos;
    // Split at the first '=': "--set=8044=105" gives the name "--set" and the value "8044=105".
    std::string_view name = item.substr(0, equals);
    std::string_view attached = hasValue ? item.substr(equals + 1) : std::string_view();
    std::string value;
    // This comes before the table lookup because --set may repeat, while Choose refuses a second
    // operation.
    if (name == "--set") return ReadSettingChange(attached, hasValue);
    if (const OperationSpelling* spelling = FindOperation(name)) {
      if (!Choose(spelling->operation, name)) return false;
      if (!spelling->takesFile) return !hasValue || Fail(std::string(name) + " takes no value");
      if (!TakeValue(attached, hasValue, request_.file) || request_.file.empty()) {
        return Fail(std::string(name) + " needs a file name");
      }
      return true;
    }
    if (name == "--port" || name == "--job") {
      // The classic option reader's, as the port and the job file named by position are.
      request_.rest.emplace_back(item);
      // Unlike TakeValue, the next item is taken whatever it looks like, so in "--job --yes" the
      // --yes becomes the job file; a --port with nothing after it goes alone.
      if (!hasValue && index_ + 1 < argc_) request_.rest.emplace_back(argv_[++index_]);
      return true;
    }
    if (name == "--yes") {
      request_.yes = true;
      return !hasValue || Fail("--yes takes no value");
    }
    if (name == "--check") {
      request_.check = true;
      return !hasValue || Fail("--check takes no value");
    }
    if (name == "--skip") {
      int address = 0;
      if (!TakeValue(attached, hasValue, value)) return Fail("--skip needs an address");
      if (!ReadUnitAddress(value, address)) return Fail("--skip " + value + ": an address is 1 to 247");
      // Each --skip adds one address in order, and duplicates are kept.
      request_.skip.push_back(address);
      return true;
    }
    if (name == "--json") {
      request_.json = true;
      return !hasValue || Fail("--json takes no value");
    }
    if (name == "--quiet") {
      request_.quiet = true;
      return !hasValue || Fail("--quiet takes no value");
    }
    if (name == "--calibration") {
      request_.calibration = true;
      return !hasValue || Fail("--calibration takes no value");
    }
    if (name == "--unit") {
      if (!TakeValue(attached, hasValue, value)) return Fail("--unit needs an address");
      if (!ReadUnitAddress(value, request_.unit)) return Fail("--unit " + value + ": an address is 1 to 247");
      // unitGiven_ marks that an address came, which unit's default of 0 cannot show; a repeated
      // --unit overwrites the earlier one.
      unitGiven_ = true;
      return true;
    }
    if (name == "--type") {
      if (!TakeValue(attached, hasValue, value) || value.empty()) return Fail("--type needs a load type");
      typeGiven_ = true;
      return FindLoadType(value) || Fail("--type " + value + ": the load types are " + LoadTypeList());
    }
    return Fail("unknown option " + std::string(name));
  }

  // NUMBER=VALUE, the value read as the window reads a typed one: a value that is no
  // number the unit can take is a mistake found before any port is opened.
  bool ReadSettingChange(std::string_view attached, bool hasAttached) {
    // Only the first --set chooses the operation; a later one finds Set already, while after
    // --settings the Choose fails.
    if (request_.operation != Operation::Set && !Choose(Operation::Set, "--set")) return false;
    std::string item;
    if (!TakeValue(attached, hasAttached, item)) return Fail("--set needs NUMBER=VALUE, such as 8060=6000");
    size_t equals = item.find('=');
    SettingChange change;
    if (equals == std::string::npos) return Fail("--set " + item + ": give NUMBER=VALUE, such as 8060=6000");
    // The number is the text before the first '='; the typed value is everything after it, unit
    // letters included.
    if (!ReadSettingNumber(std::string_view(item).substr(0, equals), change.number)) {
      return Fail("--set " + item + ": a setting number is 1 to 65535");
    }
    // A repeated number fails here, while reading, so before its value is read and before the
    // --unit check.
    for (const SettingChange& earlier : request_.changes) {
      if (earlier.number == change.number) return Fail("--set " + std::to_string(change.number) + " is given twice");
    }
    change.typed = item.substr(equals + 1);
    String typed = String::Copy(change.typed);
    TypedNumber number = ReadTypedNumber(typed);
    if (number.refusal != TypedRefusal::None) {
      return Fail("--set " + item + ": " + std::string(RefusalReason(number.refusal, typed).View()));
    }
    change.value = number.value;
    request_.changes.push_back(change);
    return true;
  }

  // Zero and span take the load on the unit now as the value: written only when the
  // command line says it means a calibration.
  bool CheckCalibration() {
    // Outside Set, --calibration is a mistake. Within Set, each change whose number has a
    // commissioning row flagged calibration needs it, and the message names that row's label.
    if (request_.operation != Operation::Set) return !request_.calibration || Fail(NotTaken("--calibration"));
    for (const SettingChange& change : request_.changes) {
      int row = CommissioningRowOf(change.number);
      // A number with no row (row < 0) is let through here.
      if (row < 0 || !CommissioningSettings[row].calibration || request_.calibration) continue;
      return Fail("--set " + std::to_string(change.number) + "=" + change.typed + " is a " +
                  CommissioningSettings[row].label + " calibration of the unit; add --calibration to write it");
    }
    return true;
  }

  bool Check() {
    Operation operation = request_.operation;
    // The order of these tests decides which message a command line with several mistakes gets:
    // "--set 8060=1" with no --unit passes the calibration test and then fails on the missing
    // unit.
    if (!CheckCalibration()) return false;
    if (WorksOnOneUnit(operation) && !unitGiven_) {
      return Fail(std::string(OperationOption(operation)) + " needs --unit ADDRESS");
    }
    if (!WorksOnOneUnit(operation) && unitGiven_) return Fail(NotTaken("--unit"));
    if (operation != Operation::LoadSetup && typeGiven_) return Fail(NotTaken("--type"));
    if (operation != Operation::UpdateAll && request_.check) return Fail(NotTaken("--check"));
    if (operation != Operation::UpdateAll && !request_.skip.empty()) return Fail(NotTaken("--skip"));
    // Help and Version run nothing either, so --yes, --quiet and --json are refused with them too.
    bool runsAnOperation = operation != Operation::Window && operation != Operation::Help &&
                           operation != Operation::Version;
    // The window's own reader answers a wrong letter with its usage text; a script
    // gets the usage mistake.
    if (runsAnOperation && !unknownShort_.empty()) return Fail("unknown option " + unknownShort_);
    if (request_.yes && !runsAnOperation) return Fail("--yes answers the questions of an operation; name one");
    if (request_.quiet && !runsAnOperation) return Fail("--quiet leaves an operation's results alone; name one");
    if (request_.json && !runsAnOperation) return Fail("--json gives an operation's results; name one");
    return true;
  }

  // As the Load Setup window shows them; letter case does not matter.
  bool FindLoadType(const std::string& text) {
    for (int i = 0; i < LoadTypeCount; ++i) {
      if (EqualIgnoringCase(text, LoadTypes[i].text)) {
        // The index into LoadTypes becomes loadType: "LOAD OTHER" gives 8, and "clone" matches
        // nothing since the lengths must agree.
        request_.loadType = i;
        return true;
      }
    }
    return false;
  }

  static std::string LoadTypeList() {
    std::string list;
    for (int i = 0; i < LoadTypeCount; ++i) {
      list += i == 0 ? "\"" : ", \"";
      list += LoadTypes[i].text;
      list += '"';
    }
    return list;
  }

  static bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      // The unsigned char cast keeps tolower defined for bytes above 127.
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
  }

  std::string NotTaken(const char* option) const {
    // With no operation chosen, the message asks for one, as in "--unit needs an operation".
    if (request_.operation == Operation::Window) return std::string(option) + " needs an operation";
    return std::string(OperationOption(request_.operation)) + " does not take " + option;
  }

  int argc_;
  const char* const* argv_;
  CommandRequest& request_;
  std::string& error_;
  int index_ = 0;
  // Only the first one is kept, so "--list -x -dd" reports -x.
  std::string unknownShort_;
  // These are kept apart from the request because unit and loadType read 0 whether given or not.
  bool unitGiven_ = false;
  bool typeGiven_ = false;
};

}  // namespace

bool ReadCommandRequest(int argc, const char* const* argv, CommandRequest& request, std::string& error) {
  // The request is reset first so nothing from an earlier call survives; error is written only on
  // failure.
  request = CommandRequest{};
  return Reader(argc, argv, request, error).Read();
}

const char* OperationOption(Operation operation) {
  for (const OperationSpelling& spelling : Operations) {
    if (spelling.operation == operation) return spelling.option;
  }
  return "";
}

bool OperationAsks(const CommandRequest& request) {
  // Only UpdateAll without --check asks; its --check plan and every other operation do not.
  return request.operation == Operation::UpdateAll && !request.check;
}
