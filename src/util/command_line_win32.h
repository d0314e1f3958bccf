#pragma once
// The switches of this process: the portable lookup applied to the raw command line and the
// running file's name and path.
#include <cstdint>
#include <string>

std::string RawCommandLine();
std::string CommandTail();
std::string SwitchValue(const std::string& name, const std::string& def = "");
int64_t SwitchInt(const std::string& name, int64_t def);
bool HasSwitch(const std::string& name);
