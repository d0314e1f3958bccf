#include "paths/run_time_dirs.h"

#include <utility>

RunTimeDirs::RunTimeDirs(std::array<std::string, Count> definitions)
    : definitions_(std::move(definitions)) {}

std::string RunTimeDirs::Get(int slot, const Resolver& resolve) {
  if (slot < 1 || slot > Count) return "";
  std::optional<std::string>& result = results_[static_cast<size_t>(slot - 1)];
  if (!result) {
    // Set before resolving: a definition that names its own slot then reads it as empty
    // instead of resolving itself without end.
    result = std::string();
    const std::string& definition = definitions_[static_cast<size_t>(slot - 1)];
    std::string resolved = resolve && !definition.empty() ? resolve(definition) : "";
    result = std::move(resolved);
  }
  return *result;
}
