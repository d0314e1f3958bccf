#pragma once
// The ways of finding the process that runs a program file, one per system generation.
// Each returns the process identifier, or 0 when no process matches.
#include <cstdint>
#include <string>

// Names from "tasklist /FO csv" (NT 6.2 and later); the first listed match wins. With
// fullPathOnly a listed process matches only when its image path is the wanted one. Empty
// output (no tool, a tool that hung past limitMs and was ended) falls back to PidByModules.
uint32_t PidByTasklist(const std::string& path, bool fullPathOnly, const std::string& tasklistExe,
                       uint32_t limitMs);
// The system's tasklist.exe, run from the system folder, given about 15 s.
uint32_t PidByTasklist(const std::string& path, bool fullPathOnly);
// Each process's first module (other NT systems); scanned from the last process enumerated.
uint32_t PidByModules(const std::string& path, bool nameOff);
// The Tool Help snapshot (Windows 9x); the last match in snapshot order wins.
uint32_t PidByToolhelp(const std::string& path, bool nameOff);
// ProcessList read from its end (NT systems): by file name, or by full image path.
uint32_t PidByList(const std::string& path, bool fullPath);
