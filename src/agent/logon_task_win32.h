#pragma once
// Registering and removing the plain agent's logon task through the Task Scheduler's own
// interfaces (no command line of another program is composed).
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "util/unique_any_win32.h"

// Empty on success, otherwise one line that says what failed.
// Registers the task under taskName, replacing one of that name, from the definition in ANSI
// text (agent/logon_task.h), for the Administrators group.
std::string RegisterLogonTask(const std::string& taskName, const std::string& xml);
// The plain agent's own request: registers the task that runs agent (a full path) unless a
// lower-rights program could replace that file or a folder above it; "refused, " and the reason
// otherwise.
std::string RegisterAgentLogonTask(const std::string& agent, const std::string& taskName);
// Removes the task; a task that is not there counts as removed.
std::string UnregisterLogonTask(const std::string& taskName);
// The task's name and definition travel as BSTRs: Unicode text, converted from the ANSI code
// page, freed through the run-time bound oleaut32.dll.
void FreeBstr(BSTR text);
using UniqueBstr = unique_any<BSTR, FreeBstr>;
// Null when the library or the memory is missing.
UniqueBstr AnsiToBstr(const std::string& ansi);
