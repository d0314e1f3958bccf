#pragma once
// The eight run-time folders of "<RunTimeDir_1>" to "<RunTimeDir_8>": each slot's definition
// is resolved once, on first use, and the result kept. This program defines none of them, so
// they all resolve to empty text.
#include <array>
#include <functional>
#include <optional>
#include <string>

class RunTimeDirs {
public:
  static constexpr int Count = 8;
  using Resolver = std::function<std::string(const std::string& definition)>;

  explicit RunTimeDirs(std::array<std::string, Count> definitions = {});
  // The folder of slot 1..8; empty text for any other slot.
  std::string Get(int slot, const Resolver& resolve);

private:
  std::array<std::string, Count> definitions_;
  std::array<std::optional<std::string>, Count> results_;
};
