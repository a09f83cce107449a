// Save System Logs as both front ends run it: every unit's logs into the folder of
// saved logs, and for each unit and log whether it was saved, is absent, or failed
// and why.
#pragma once

#include <string_view>
#include <vector>

#include "ops/operation_hooks.h"
#include "protocol/unit_info.h"
#include "runtime/string.h"
#include "update/log_extraction.h"

struct SaveLogsResult {
  String folder;  // where the logs went
  LogExtractionResult logs;
};

SaveLogsResult SaveLogs(UnitInfo& local, const OperationHooks& hooks);

// Every unit of the system was visited and every log it keeps was saved whole.
bool EveryLogSaved(const SaveLogsResult& result);
// What was not saved, one line a unit or log ("Velantor Unit 2 (KT7): debug log 0200
// could not be read: no answer"); none when everything was.
std::vector<String> LogsNotSaved(const SaveLogsResult& result);
// The closing message: what was not saved, then where the others went.
String SaveLogsReport(const SaveLogsResult& result);

// "configuration", "crash", "debug"; "saved", "absent", "failed": for scripts.
std::string_view LogKindName(LogKind kind);
std::string_view LogResultName(LogResult result);
