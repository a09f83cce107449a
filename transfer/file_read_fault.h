// Why a file could not be read from a unit: a caller tells a file the unit keeps none
// of from one it keeps but could not give, and the operator is told which.
#pragma once

#include <cstdint>

enum class FileReadFault {
  None,        // read whole
  Absent,      // the unit refused the open: it keeps no such file
  NoAnswer,    // a request went unanswered through all its attempts
  Unreadable,  // the unit could not read its flash
  PortLost,    // the port went away (a cable pulled, a USB adapter unplugged)
  TooLarge,    // larger than the room the caller gave it
  NotClosed,   // read to its end, but the unit refused to close it
  Stopped,     // the operator stopped the run
};

// "no answer", "the unit keeps no such file" ...: what follows "could not be read: ".
const char* FileReadFaultText(FileReadFault fault);

// Why a request went unanswered: a stop, a port that went away, or the unit's silence.
FileReadFault UnansweredFault();

// Opens a file of the unit for reading: Absent when the unit answers the open with a
// result other than 0.
FileReadFault OpenFileForReading(uint8_t address, uint8_t drive, uint16_t file, bool relayed);
