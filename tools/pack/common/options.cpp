/*
 * Parses a command line against a list of specs. Each argument is positional, the "--" marker, or
 * an option looked up by its long name, after "-o" and "-h" are mapped to "--output" and "--help".
 * Values collect per name in the order given. ParseSize reads a decimal count with an optional K,
 * M or G binary suffix.
 */
#include "common/options.h"

#include <algorithm>
#include <cctype>

std::string ParsedArgs::Get(const std::string& name, const std::string& def) const {
  auto it = Values.find(name);
  // The last value wins. An option that takes no value stores an empty string, so Get returns that
  // and not `def`.
  return it == Values.end() || it->second.empty() ? def : it->second.back();
}

const std::vector<std::string>& ParsedArgs::All(const std::string& name) const {
  static const std::vector<std::string> none;
  auto it = Values.find(name);
  return it == Values.end() ? none : it->second;
}

namespace {
std::string LongName(const std::string& arg) {
  if (arg == "-o") return "--output";
  if (arg == "-h") return "--help";
  return arg;
}
}  // namespace

bool ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
               ParsedArgs& parsed, std::string& error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A single "-" is positional, like every argument after "--" and any that does not start with
    // "-".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.Positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    size_t eq = arg.find('=');
    std::string name = LongName(arg.substr(0, eq));
    auto spec = std::find_if(specs.begin(), specs.end(),
                             [&](const OptionSpec& s) { return s.Name == name; });
    if (spec == specs.end()) {
      error = "unknown option " + arg.substr(0, eq);
      return false;
    }
    std::string value;
    if (!spec->TakesValue && eq != std::string::npos) {
      error = name + " takes no value";
      return false;
    }
    if (spec->TakesValue && eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (spec->TakesValue) {
      if (i + 1 == args.size()) {
        error = name + " needs a value";
        return false;
      }
      // The next argument is taken even when it starts with "-": "--level -3" gives "-3".
      value = args[++i];
    }
    if (parsed.Has(name) && !spec->Repeatable) {
      error = name + " is given more than once";
      return false;
    }
    parsed.Values[name].push_back(value);
  }
  return true;
}

std::optional<uint64_t> ParseSize(const std::string& text) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
  uint64_t value = 0;
  size_t i = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    uint64_t digit = uint64_t(text[i] - '0');
    // value * 10 + digit fits in 64 bits exactly when value <= (UINT64_MAX - digit) / 10.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  std::string suffix = text.substr(i);
  int shift = 0;
  if (suffix == "K" || suffix == "k") shift = 10;
  else if (suffix == "M" || suffix == "m") shift = 20;
  else if (suffix == "G" || suffix == "g") shift = 30;
  else if (!suffix.empty()) return std::nullopt;
  // The shift would lose high bits past this bound. "4M" gives 4 << 20 = 4194304.
  if (value > (UINT64_MAX >> shift)) return std::nullopt;
  return value << shift;
}
