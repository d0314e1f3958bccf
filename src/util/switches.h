#pragma once
// Reading command switches from the command tail: the command line without the program's own
// name. Switch names carry their leading "/" (or "-") and, for valued switches, their "=".
// Portable: the Win32 side passes in the raw command line and the running file's name and path.
#include <cstdint>
#include <string>

// The raw command line L without the running file's name N (or full path P), trimmed.
std::string CommandTail(const std::string& commandLine, const std::string& exeName,
                        const std::string& exePath);
// The switch's value, trimmed and without double quotes; def when absent or empty.
std::string SwitchValue(const std::string& tail, const std::string& name,
                        const std::string& def);
// The value as a signed 64-bit decimal; def when absent or not a number.
int64_t SwitchInt(const std::string& tail, const std::string& name, int64_t def);
// True when the bare switch (such as "/hide") stands in the tail between blanks.
bool HasSwitch(const std::string& tail, const std::string& name);
// The text without the first occurrence of the switch (case-sensitive) and its value: deletion
// runs up to the next "/", so the blank before the switch stays.
std::string RemoveSwitch(const std::string& text, const std::string& name);

// The parameters a CD package's "Y_" copy is started with.
// hold is the value of the workspace handle the copy inherits ("/SpanHold="): the copy's proof
// that its folder is the one its first instance made.
std::string SpanRelaunchParameters(const std::string& tail, const std::string& exePath,
                                   uintptr_t hold);
