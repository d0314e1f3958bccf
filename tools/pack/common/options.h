#pragma once
// Command-line parsing for ondrix-pack: long options with or without "=value", "-o", "--".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct OptionSpec {
  std::string Name;   // "--level"
  bool TakesValue = false;
  bool Repeatable = false;
};

struct ParsedArgs {
  std::map<std::string, std::vector<std::string>> Values;  // by option name
  std::vector<std::string> Positional;

  bool Has(const std::string& name) const { return Values.count(name) != 0; }
  std::string Get(const std::string& name, const std::string& def = "") const;
  const std::vector<std::string>& All(const std::string& name) const;
};

// False with a one-line error for an unknown option, a missing value or a repeated option.
bool ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
               ParsedArgs& parsed, std::string& error);

// "4096", "64K", "4M", "1G" (binary multiples). Empty when malformed or out of 64 bits.
std::optional<uint64_t> ParseSize(const std::string& text);
