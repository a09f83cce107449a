/*
 * Simulates a system of units behind one serial line, with time on a virtual clock. Bytes from the
 * line go to receiver_, which groups them into chunks for ChunkHeard. ChunkHeard unframes and logs
 * each chunk, then passes it to the boot ROM or to RequestHeard. RequestHeard routes by address,
 * applies mute faults and sends file blocks to ServeFileBlock; other requests go to Answer. Reply
 * schedules the framed answer, applies the reply faults and the line hold, and hands it to
 * Deliver. Every scheduled event goes through Later and records a unit epoch, so a restart or
 * program change drops events queued before it. The attached unit's speed is the line's speed.
 */
#include "sim/simulator.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "runtime/check.h"
#include "sim/new_software.h"
#include "sim/file_blocks.h"
#include "sim/procedures.h"
#include "sim/setup_service.h"
#include "sim/unit_logs.h"
#include "sim/update_files.h"
#include "sim/virtual_line_end.h"

namespace {

// The clock counts in microseconds, as After takes them.
constexpr uint64_t Millisecond = 1000;
// How long a unit takes from the end of a request to the start of its reply, and
// what the round trip over the system network adds for a unit behind the local one.
constexpr uint64_t ReplyDelay = 1 * Millisecond;
constexpr uint64_t NetworkDelay = 5 * Millisecond;
// If a request reaches the unit while this window is open, it stays in its boot loader; otherwise
// its software starts.
constexpr uint64_t BootWindow = 250 * Millisecond;
// After a confirmed speed change, the unit goes back to FallbackSpeed unless it hears a request
// within this time.
constexpr uint64_t SpeedConfirmTime = 2000 * Millisecond;
constexpr uint32_t FallbackSpeed = 115200;
// The LPC boot ROM finds the speed from the "?" itself; Quarnet only ever syncs at 115200.
constexpr uint32_t BootRomSpeed = 115200;
// Where a flash programmer starts listening once the boot loader has started it.
constexpr uint32_t ProgrammerStartSpeed = 115200;
// These flags are stored in the unit's identity when its software cannot start.
constexpr uint8_t BootFlagNoSoftware = 0x01;
constexpr uint8_t BootFlagFlashCheckFailed = 0x04;
constexpr uint8_t FileBlock = 0x47;
constexpr uint8_t RelayedFileBlock = 0x48;
constexpr uint8_t SetupFunction = 0x46;
// The software that relays file blocks to the units behind it.
constexpr int RelaySoftware = 604;

LineSettings NoParity(uint32_t baud) { return LineSettings{baud, 1, false, false, false}; }

std::string UnitName(const SimUnit& unit) { return "unit " + std::to_string(unit.Address()); }

std::string SpeedText(const LineSettings& settings) {
  std::string text = std::to_string(settings.baud);
  if (settings.parityOn) text += settings.even ? " even parity" : " odd parity";
  return text;
}

// Four uppercase hex digits, so 0x1030 becomes "1030".
std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// The length a block request (a download into RAM or a flash write) names; 0 for
// any other request.
size_t BlockLength(const Bytes& body) {
  // Only procedure calls (function 0x45) of at least ten bytes can count. Two of the codes give a
  // one-byte length at index 8, and the other two give a word there.
  if (body.size() < 10 || body[1] != 0x45) return 0;
  switch (WordAt(body, 2)) {
    case 0x1020:
    case 0x1040: return body[8];
    case 0x1024:
    case 0x1042: return WordAt(body, 8);
  }
  return 0;
}

}  // namespace

// receiver_ is given a way to schedule events on the clock and a callback for each complete chunk.
Simulator::Simulator(VirtualClock& clock, const SystemDescription& system)
    : clock_(clock),
      receiver_([this](uint64_t when, std::function<void()> event) { Later(when, std::move(event)); },
                [this](Bytes chunk) { ChunkHeard(std::move(chunk)); }) {
  units_.reserve(system.units.size());  // the units stay where they are: events refer to them
  for (const UnitDescription& description : system.units) {
    SimUnit& unit = units_.emplace_back();
    unit.description = description;
    unit.files = description.files;
    unit.settings = description.settings;
    if (description.keepsLogs) WriteUnitLogs(unit);
    // If more than one unit is marked attached, the last one wins.
    if (description.attached) attached_ = &unit;
  }
  Assert(attached_ != nullptr);
  for (SimUnit& unit : units_) {
    // Start makes software ready readyAfter milliseconds from now. Overwriting readyAt right after
    // makes every unit ready at once.
    Start(unit, unit.description.program);
    unit.readyAt = Now();  // it has been running since before the simulation began
  }
}

Simulator::~Simulator() {
  // The line outlives the simulator, so its byte callback is cleared to stop it calling into a
  // destroyed simulator.
  if (line_ != nullptr) line_->onByte = nullptr;
}

void Simulator::Attach(VirtualLine& line) {
  ownedLine_.reset();  // lets go of the line before the new end takes it over
  ownedLine_ = std::make_unique<VirtualLineEnd>(line);
  Attach(*ownedLine_);
}

void Simulator::Attach(SimulatorLine& line) {
  line_ = &line;
  // Each byte is timed at the speed the attached unit is listening at at that moment.
  line.onByte = [this](uint8_t byte) { receiver_.Take(byte, Now(), attached_->listening.baud); };
  line.Listen(attached_->listening);
}

// A linear search that returns nullptr when no unit has the address.
SimUnit* Simulator::Unit(uint8_t address) {
  for (SimUnit& unit : units_) {
    if (unit.Address() == address) return &unit;
  }
  return nullptr;
}

SimFile* Simulator::File(uint8_t address, uint8_t drive, uint16_t file) {
  SimUnit* unit = Unit(address);
  if (unit == nullptr) return nullptr;
  auto found = unit->files.find({drive, file});
  return found == unit->files.end() ? nullptr : &found->second;
}

void Simulator::PutFile(uint8_t address, uint8_t drive, uint16_t file, Bytes data, Bytes properties) {
  // The whole file is replaced, and an unknown address is ignored without a note.
  if (SimUnit* unit = Unit(address)) unit->files[{drive, file}] = SimFile{std::move(data), std::move(properties)};
}

void Simulator::SetProgram(uint8_t address, Program program) {
  if (SimUnit* unit = Unit(address)) {
    // Raising the epoch drops the unit's pending events before the new program starts.
    ++unit->epoch;
    Start(*unit, program);
  }
}

void Simulator::SetListening(uint8_t address, const LineSettings& settings) {
  if (SimUnit* unit = Unit(address)) {
    // A speed set from outside is final, so no fallback timer acts on it.
    unit->speedUnconfirmed = false;
    Listen(*unit, settings);
    Note(UnitName(*unit) + ": listens at " + SpeedText(settings));
  }
}

void Simulator::PowerCycle(uint8_t address, bool bootButton) {
  if (SimUnit* unit = Unit(address)) {
    Note(UnitName(*unit) + ": power off and on" + (bootButton ? " with the boot button held" : ""));
    Restart(*unit, bootButton ? Program::BootRom : Program::Software);
  }
}

void Simulator::Restart(SimUnit& unit, Program into) {
  // The new epoch makes events queued before the restart do nothing: boot window, speed fallback,
  // deferred acknowledgements, and replies if this is the attached unit.
  uint64_t epoch = ++unit.epoch;
  // While the unit is Off, Route skips it, and ChunkHeard ignores requests if it is the local
  // unit.
  unit.program = Program::Off;
  unit.ram = Memory{};
  unit.bootWindowOpen = false;
  unit.speedUnconfirmed = false;
  Note(UnitName(unit) + ": restarting into its " + ProgramName(into) + " (" +
       std::to_string(unit.description.restartTime) + " ms)");
  Later(Now() + unit.description.restartTime * Millisecond, [this, &unit, epoch, into] {
    if (unit.epoch != epoch) return;
    // The boot ROM and the boot loader come up directly, with no boot window.
    if (into != Program::Software) {
      Start(unit, into);
      return;
    }
    // Update files are applied on each restart into the software, before the boot loader runs.
    for (const std::string& note : ApplyUpdateFiles(unit)) Note(UnitName(unit) + ": " + note);
    Start(unit, Program::BootLoader);
    unit.bootWindowOpen = true;
    Later(Now() + BootWindow, [this, &unit, epoch] {
      // The software starts only if no request closed the window and nothing restarted the unit in
      // the meantime.
      if (unit.epoch == epoch && unit.bootWindowOpen) Start(unit, Program::Software);
    });
  });
}

void Simulator::RestartSystem() {
  for (SimUnit& unit : units_) Restart(unit, Program::Software);
}

// The addresses of the other units running their software, in ascending order.
std::vector<uint8_t> Simulator::RunningUnitsOtherThan(uint8_t address) const {
  std::vector<uint8_t> addresses;
  for (const SimUnit& unit : units_) {
    if (unit.Address() != address && unit.program == Program::Software) addresses.push_back(unit.Address());
  }
  std::sort(addresses.begin(), addresses.end());
  return addresses;
}

void Simulator::ChangeSpeed(SimUnit& unit, uint32_t baud, bool confirm) {
  // If the unit already listens at this speed without parity, nothing changes and no new epoch is
  // taken.
  if (unit.listening.baud == baud && !unit.listening.parityOn) return;
  uint64_t epoch = ++unit.epoch;
  Listen(unit, NoParity(baud));
  Note(UnitName(unit) + ": " + ProgramName(unit.program) + " now at " + std::to_string(baud));
  // With confirm set, a switch to 921600 followed by 2 s without a request heard ends back at
  // 115200; any request heard by the local unit clears speedUnconfirmed first.
  if (!confirm) return;
  unit.speedUnconfirmed = true;
  Later(Now() + SpeedConfirmTime, [this, &unit, epoch, baud] {
    if (unit.epoch != epoch || !unit.speedUnconfirmed) return;
    unit.speedUnconfirmed = false;
    Listen(unit, NoParity(FallbackSpeed));
    Note(UnitName(unit) + ": heard nothing at " + std::to_string(baud) + ", back at " +
         std::to_string(FallbackSpeed));
  });
}

void Simulator::StartProgrammer(SimUnit& unit) {
  ++unit.epoch;
  Start(unit, Program::Programmer);
}

void Simulator::Note(const std::string& text) { traffic_.Note(Now(), text); }

void Simulator::After(uint64_t microseconds, std::function<void()> event) {
  Later(Now() + microseconds, std::move(event));
}

void Simulator::SendBlockReply(SimUnit& from, const Bytes& body, bool lengthHeader) {
  Reply(from, Frame(body, lengthHeader), ReplyDelayOf(from), nullptr);
}

bool Simulator::RelaysReplies(const SimUnit& unit) const {
  // A unit behind the local one has its replies marked as relayed only while the local unit runs
  // software of version 604 or later.
  return &unit != attached_ && attached_->program == Program::Software &&
         attached_->Identity().softwareVersion >= RelaySoftware;
}

uint64_t Simulator::ReplyDelayOf(const SimUnit& unit) const {
  // A reply from the local unit takes 1 ms and one from a unit behind it takes 6 ms.
  return &unit == attached_ ? ReplyDelay : ReplyDelay + NetworkDelay;
}

void Simulator::Later(uint64_t when, std::function<void()> event) {
  // The weak pointer lets an event do nothing if alive_ is gone, that is, if the simulator has
  // been destroyed before the clock runs it.
  clock_.Schedule(when, [alive = std::weak_ptr<bool>(alive_), event = std::move(event)] {
    if (alive.lock()) event();
  });
}

bool Simulator::SoftwareStarts(SimUnit& unit) {
  UnitIdentity& identity = unit.description.identity;
  // New, complete software in flash is accepted and gives the unit its new identity. Missing or
  // broken software sets a boot flag, and Start then keeps the boot loader running.
  switch (CheckSoftware(unit.flash, identity.mcu)) {
    case SoftwareState::Untouched: return true;
    case SoftwareState::Complete:
      SoftwareAccepted(unit.flash);
      RunNewSoftware(identity);
      Note(UnitName(unit) + ": the new software passes the flash check");
      return true;
    case SoftwareState::Missing:
      identity.bootFlags = BootFlagNoSoftware;
      Note(UnitName(unit) + ": no software in flash, the boot loader stays");
      return false;
    case SoftwareState::Broken:
      identity.bootFlags = BootFlagFlashCheckFailed;
      Note(UnitName(unit) + ": the software fails the flash check, the boot loader stays");
      return false;
  }
  return false;
}

void Simulator::Start(SimUnit& unit, Program program) {
  if (program == Program::Software && !SoftwareStarts(unit)) program = Program::BootLoader;
  unit.program = program;
  unit.bootWindowOpen = false;
  unit.speedUnconfirmed = false;
  // A fresh start closes any open file, so the timers of file blocks waiting on it find writing or
  // holding cleared.
  unit.openFile = SimOpenFile{};
  switch (program) {
    case Program::Off: break;
    case Program::Software:
      Listen(unit, unit.description.speed);
      unit.readyAt = Now() + unit.description.readyAfter * Millisecond;
      break;
    case Program::BootLoader: Listen(unit, NoParity(unit.description.bootLoaderSpeed)); break;
    case Program::BootRom:
      unit.rom = BootRom{};
      Listen(unit, NoParity(BootRomSpeed));
      break;
    case Program::Programmer: Listen(unit, NoParity(ProgrammerStartSpeed)); break;
  }
  Note(UnitName(unit) + ": " + ProgramName(program) +
       (program == Program::Off ? "" : " at " + SpeedText(unit.listening)));
}

void Simulator::Listen(SimUnit& unit, const LineSettings& settings) {
  unit.listening = settings;
  // Only the attached unit's settings reach the line; other units only record theirs.
  if (&unit == attached_ && line_ != nullptr) line_->Listen(settings);
}

void Simulator::ChunkHeard(Bytes chunk) {
  std::optional<Request> request = Unframe(chunk);
  // A block is logged by its address and length instead of kilobytes of hex.
  if (size_t length = request ? BlockLength(request->body) : 0; length > 0) {
    const Bytes& body = request->body;
    traffic_.ReceivedBlock(Now(), std::span<const uint8_t>(body).first(4), LongAt(body, 4),
                           static_cast<uint32_t>(length));
  } else {
    // A chunk that fails to unframe is still logged, as its raw bytes.
    traffic_.Received(Now(), chunk);
  }
  SimUnit& local = *attached_;
  // The boot ROM gets the raw text of the chunk, not frames, and its answer goes out unframed.
  if (local.program == Program::BootRom) {
    std::string answer = BootRomHears(local.rom, std::string(chunk.begin(), chunk.end()));
    if (!answer.empty()) Reply(local, Bytes(answer.begin(), answer.end()), ReplyDelay, nullptr);
  } else if (local.program != Program::Off && request) {
    RequestHeard(*request);
  }
}

void Simulator::RequestHeard(const Request& request) {
  SimUnit& local = *attached_;
  uint32_t baud = local.listening.baud;
  // A muted local unit hears nothing: it neither answers nor passes requests on.
  if (local.program == Program::Software && faults_.Mutes(local.Address(), baud)) {
    Note(UnitName(local) + ": muted");
    return;
  }
  // Any request the local unit hears confirms its current speed.
  local.speedUnconfirmed = false;
  const Bytes& body = request.body;
  SimUnit* unit = Route(body[0]);
  if (unit == nullptr) {
    Note("no unit answers address " + std::to_string(body[0]));
    return;
  }
  if (unit != &local && faults_.Mutes(unit->Address(), baud)) {
    Note(UnitName(*unit) + ": muted");
    return;
  }
  // A request that reaches a unit while its boot window is open keeps the boot loader running.
  if (unit->bootWindowOpen) {
    unit->bootWindowOpen = false;
    Note(UnitName(*unit) + ": boot loader stays");
  }
  if (body[1] == FileBlock || body[1] == RelayedFileBlock) {
    BlockHeard(*unit, request);
    return;
  }
  std::function<void()> afterReply;
  // Answer may also set an action that runs once the reply has gone out, or once it has been
  // dropped.
  std::optional<Bytes> reply = Answer(*unit, body, afterReply);
  if (!reply) return;
  Reply(*unit, Frame(*reply, request.lengthHeader), ReplyDelayOf(*unit), std::move(afterReply));
}

void Simulator::BlockHeard(SimUnit& unit, const Request& request) {
  std::string who = UnitName(unit) + " (" + ProgramName(unit.program) + ")";
  // Only the software and the flash programmer serve file blocks.
  if (unit.program != Program::Software && unit.program != Program::Programmer) {
    Note(who + ": no answer to a file block");
    return;
  }
  const SimUnit& local = *attached_;
  // A relayed block needs the local unit to run software of version 604 or later.
  if (request.body[1] == RelayedFileBlock &&
      (local.program != Program::Software || local.Identity().softwareVersion < RelaySoftware)) {
    Note(UnitName(local) + " (" + ProgramName(local.program) + "): no answer to a relayed block");
    return;
  }
  ServeFileBlock(*this, unit, request.body, request.lengthHeader);
}

SimUnit* Simulator::Route(uint8_t address) {
  SimUnit& local = *attached_;
  // A local unit in its boot loader or its programmer answers only the boot loader address, and
  // passes nothing on.
  if (local.program == Program::BootLoader || local.program == Program::Programmer) {
    return address == BootLoaderAddress ? &local : nullptr;
  }
  if (address == local.Address() || address == ProbeAddress) return &local;
  SimUnit* remote = Unit(address);
  // A unit behind the local one is reached only while it runs its software.
  return remote != nullptr && remote->program == Program::Software ? remote : nullptr;
}

std::optional<Bytes> Simulator::Answer(SimUnit& unit, const Bytes& body, std::function<void()>& afterReply) {
  constexpr uint8_t Ping = 0x41, PingReply = 0x42, ProcedureCall = 0x45;
  uint8_t function = body[1];
  // A ping is answered only when it is exactly the two bytes of address and function.
  if (function == Ping && body.size() == 2) return Bytes{body[0], PingReply};
  std::string who = UnitName(unit) + " (" + ProgramName(unit.program) + ")";
  if (function == SetupFunction && unit.program == Program::Software) return AnswerSetupCall(*this, unit, body);
  if (function != ProcedureCall || body.size() < 4) {
    Note(who + ": no answer to function " + std::to_string(function));
    return std::nullopt;
  }
  uint16_t code = WordAt(body, 2);
  const Procedure* procedure = FindProcedure(unit, code);
  if (procedure == nullptr) {
    Note(who + ": no procedure " + Hex4(code));
    return std::nullopt;
  }
  // Unless a procedure takes counted arguments, the number of bytes after the code must match
  // exactly.
  if (procedure->argumentBytes != CountedArguments && body.size() != 4 + procedure->argumentBytes) {
    Note(who + ": " + procedure->name + " with " + std::to_string(body.size() - 4) + " argument bytes");
    return std::nullopt;
  }
  Call call{*this, unit, std::span<const uint8_t>(body).subspan(4), {}, {}};
  if (!procedure->answer(call)) return std::nullopt;
  // The reply repeats the first four request bytes, then adds the results: a call starting 05 45
  // 10 30 is answered starting 05 45 10 30.
  Bytes reply(body.begin(), body.begin() + 4);
  std::copy(call.results.begin(), call.results.end(), std::back_inserter(reply));
  afterReply = std::move(call.afterReply);
  return reply;
}

void Simulator::Reply(SimUnit& from, Bytes reply, uint64_t delay, std::function<void()> afterReply) {
  // The attached unit's epoch is recorded, so if that unit restarts, even replies from units
  // behind it are dropped.
  uint64_t epoch = attached_->epoch;
  Later(Now() + delay, [this, &from, reply = std::move(reply), epoch, afterReply = std::move(afterReply)] {
    if (attached_->epoch != epoch) return;  // the unit on the port restarted meanwhile
    // Reply faults are applied when the reply is due, not when the request was heard.
    ReplyFate fate = faults_.Apply(from.Address(), reply);
    for (const std::string& note : fate.notes) Note(note);
    // A late reply holds up those behind it: the line delivers in order.
    uint64_t due = std::max(Now() + fate.lateBy, lineHeldUntil_);
    // Only a late reply moves lineHeldUntil_. For a reply 600 ms late, any reply that falls due
    // before that time waits until then.
    if (fate.lateBy > 0) lineHeldUntil_ = due;
    if (due == Now()) {
      Deliver(fate, afterReply);
      return;
    }
    Later(due, [this, fate = std::move(fate), afterReply = std::move(afterReply)] { Deliver(fate, afterReply); });
  });
}

void Simulator::Deliver(const ReplyFate& fate, const std::function<void()>& afterReply) {
  // afterReply runs whether or not the reply was sent, so a dropped reply still has its effect.
  // The line vanishes only after any reply has been sent.
  if (fate.sent) {
    line_->Send(fate.bytes);
    traffic_.Sent(Now(), fate.bytes);
  }
  if (afterReply) afterReply();
  if (fate.vanish) line_->Vanish();
}
