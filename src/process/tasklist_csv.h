#pragma once
// Reading the process list that "tasklist.exe /FO csv" prints: one quoted line per process,
// "image name","pid",... after a header line.
#include <cstdint>
#include <string>
#include <vector>

// Fields of one CSV line: commas separate, double quotes group, "" inside quotes is a quote.
std::vector<std::string> CsvFields(const std::string& line);
// Identifiers of the lines whose image name is `name` (ignoring case and blanks), in output
// order, so the first is the first match. Lines whose identifier is not a number above 0 are
// skipped; the header line never names an image.
std::vector<uint32_t> PidsFromTasklist(const std::string& output, const std::string& name);
