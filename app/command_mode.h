// The main window's operations run from a shell: the window is built on the headless
// window system and never shown, the unit is found and connected as the window finds
// it, the operation's own handler runs, and the outcome becomes the exit code and,
// when a job file was named, its Message.
#pragma once

#include <string_view>

#include "app/command_request.h"

// Results (the system list) go to `descriptor`; everything else to the console.
void SetCommandResults(int descriptor);

// Sets ExitCode: 0 when the operation completed, 1 when it failed, 2 when it failed
// and a job file was named.
void RunCommand(const CommandRequest& request);

// An operation refused before it starts, the options read: `reason` goes to standard
// error and into the job file's Message (and the --json document), so that a job
// file never keeps an earlier run's outcome. Returns the exit code: 1, 2 with a job
// file.
int RefuseCommand(const CommandRequest& request, std::string_view reason);
