/*
 * Turns read faults into operator text and classifies failed requests: an unanswered request is
 * Stopped when the operator asked to exit, PortLost when the link vanished, else NoAnswer; an
 * answered open maps result 0 to None and any other result to Absent.
 */
#include "transfer/file_read_fault.h"

#include "link/port_control.h"
#include "runtime/program_state.h"
#include "transfer/remote_file.h"

const char* FileReadFaultText(FileReadFault fault) {
  switch (fault) {
    case FileReadFault::None: return "read whole";
    case FileReadFault::Absent: return "the unit keeps no such file";
    case FileReadFault::NoAnswer: return "no answer";
    case FileReadFault::Unreadable: return "the unit could not read its flash";
    case FileReadFault::PortLost: return "the port went away (check the cable or the USB adapter)";
    case FileReadFault::TooLarge: return "the file is larger than the tool can take";
    case FileReadFault::NotClosed: return "the unit refused to close the file";
    case FileReadFault::Stopped: return "stopped by the operator";
  }
  return "";
}

FileReadFault UnansweredFault() {
  // The stop is checked first, so a request cut short by the operator reads as Stopped even if the
  // port went away too.
  if (ExitRequested) return FileReadFault::Stopped;
  return LinkVanished() ? FileReadFault::PortLost : FileReadFault::NoAnswer;
}

FileReadFault OpenFileForReading(uint8_t address, uint8_t drive, uint16_t file, bool relayed) {
  uint8_t result = 0;
  if (!OpenFile(address, drive, file, relayed, result)) return UnansweredFault();
  return result == 0 ? FileReadFault::None : FileReadFault::Absent;
}
