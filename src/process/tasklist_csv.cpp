/*
 * Splits tasklist's CSV output into lines and each line into fields, keeping the ids of lines
 * whose first field names the wanted image.
 */
#include "process/tasklist_csv.h"

#include "process/path_match.h"
#include "util/text.h"

std::vector<std::string> CsvFields(const std::string& line) {
  // Starts with one empty field, so an empty line yields one field and each unquoted comma adds
  // one: a,,b gives three.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      // Inside quotes, a doubled quote is one literal quote, so "x""y" reads x"y.
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

namespace {

// The identifier of a line for that image name, or 0.
uint32_t PidOfLine(const std::string& line, const std::string& name) {
  std::vector<std::string> fields = CsvFields(line);
  if (fields.size() < 2 || !SamePath(fields[0], name)) return 0;
  auto pid = ParseInt64(fields[1]);
  // Rejects text that does not parse, zero, negatives and anything beyond 32 bits.
  if (!pid || *pid <= 0 || *pid > int64_t{UINT32_MAX}) return 0;
  return static_cast<uint32_t>(*pid);
}

}  // namespace

std::vector<uint32_t> PidsFromTasklist(const std::string& output, const std::string& name) {
  std::vector<uint32_t> pids;
  size_t start = 0;
  while (start < output.size()) {
    // CR and LF each end a line; a CR LF pair leaves an empty line between them, which PidOfLine
    // turns into 0.
    size_t end = output.find_first_of("\r\n", start);
    if (end == std::string::npos) end = output.size();
    if (uint32_t pid = PidOfLine(output.substr(start, end - start), name)) pids.push_back(pid);
    start = end + 1;
  }
  return pids;
}
