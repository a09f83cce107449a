/*
 * Answers process.h on Windows through Win32 and the C runtime's descriptor calls, converting wide
 * text to UTF-8 with Utf8Text. ProcessEnded opens a process only to read its exit code.
 * LeaveOwnConsole frees the console only when no other process shares it.
 */
#include <fcntl.h>
#include <io.h>

#include "runtime/process.h"
#include "runtime/windows_api.h"
#include "runtime/windows_text.h"

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

// Windows gives no handle for a number no process has (ERROR_INVALID_PARAMETER); a
// process that has ended but whose handle someone still holds reports its exit code.
bool ProcessEnded(int processId) {
  if (processId <= 0) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
  // Access denied, or any other error, counts as running; only ERROR_INVALID_PARAMETER means no
  // process has the number.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD exitCode = STILL_ACTIVE;
  // A failed query, or an exit code equal to STILL_ACTIVE, counts as running.
  bool ended = GetExitCodeProcess(process, &exitCode) && exitCode != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

int ThreadId() { return static_cast<int>(GetCurrentThreadId()); }

String AccountName() {
  wchar_t name[257];
  DWORD length = sizeof name / sizeof name[0];
  // On success GetUserNameW counts the terminator in length, hence length - 1.
  return GetUserNameW(name, &length) && length > 0 ? String::Copy(Utf8Text(std::wstring_view(name, length - 1))) : String();
}

String ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD length = sizeof name / sizeof name[0];
  // GetComputerNameW, by contrast, returns the length without the terminator.
  return GetComputerNameW(name, &length) ? String::Copy(Utf8Text(std::wstring_view(name, length))) : String();
}

std::string ProgramFile(const char* argv0) {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A length equal to the buffer size means the name was truncated, so argv0 is returned instead.
  if (length == 0 || length >= path.size()) return argv0;
  return Utf8Text(std::wstring_view(path.data(), length));
}

bool IsTerminal(int descriptor) { return _isatty(descriptor) != 0; }

int TerminalColumns(int descriptor) {
  CONSOLE_SCREEN_BUFFER_INFO console;
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (!GetConsoleScreenBufferInfo(handle, &console)) return 0;
  // srWindow holds inclusive coordinates of the visible part: Left 0 and Right 79 give 80 columns.
  return console.srWindow.Right - console.srWindow.Left + 1;
}

void UseBinaryStandardStreams() {
  for (int descriptor : {0, 1, 2}) _setmode(descriptor, _O_BINARY);
}

void LeaveOwnConsole() {
  DWORD processes[2];
  // A count of 1 means this process alone is attached, so the console was opened for it; with a
  // second process (a command prompt) the console stays.
  if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}

// The size the console's reader was written for.
bool MakePipe(int ends[2]) { return _pipe(ends, 4096, _O_BINARY | _O_NOINHERIT) == 0; }

int DuplicateDescriptor(int descriptor) { return _dup(descriptor); }

// _dup2 returns 0 on success, whereas the POSIX dup2 returns the new descriptor.
bool RedirectDescriptor(int from, int descriptor) { return _dup2(from, descriptor) == 0; }
