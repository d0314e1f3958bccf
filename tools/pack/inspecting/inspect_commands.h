#pragma once
// ondrix-pack list, verify and extract: read any package, single executable or volume set.
#include <string>

#include "common/console.h"

// Texts and names come out in UTF-8: each language section from the code page of its Charset,
// file names from the package code page (codePage).
int RunList(const std::string& package, bool texts, int codePage, Console& console);
int RunVerify(const std::string& package, Console& console);
// Refuses (and reports) every name that is absolute, has a drive or device part or would
// leave the folder; the other files are still written. Same-name chunks are appended. Names
// are written in UTF-8, read in the package code page (codePage).
int RunExtract(const std::string& package, const std::string& folder, int codePage,
               Console& console);
