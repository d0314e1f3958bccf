#pragma once
// ondrix-pack list, verify and extract: read any package, single executable or volume set.
#include <string>

#include "console.h"

int RunList(const std::string& package, bool texts, Console& console);
int RunVerify(const std::string& package, Console& console);
// Refuses (and reports) every name that is absolute, has a drive or device part or would
// leave the folder; the other files are still written. Same-name chunks are appended.
int RunExtract(const std::string& package, const std::string& folder, Console& console);
