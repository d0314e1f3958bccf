#pragma once
// Where the builder's commands print: normal output and one-line errors.
#include <functional>
#include <string>

struct Console {
  std::function<void(const std::string&)> Out;  // one line, without the line end
  std::function<void(const std::string&)> Err;
  // Rewrites one status line in place; end = true ends it. Empty: no status line (standard
  // error is no terminal).
  std::function<void(const std::string& text, bool end)> Status = {};
};

// Exit statuses of ondrix-pack.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;  // bad input, a failed check, a file that cannot be written
constexpr int ExitUsage = 2;   // the command line itself is wrong
