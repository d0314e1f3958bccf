#pragma once
// Where the builder's commands print: normal output and one-line errors.
#include <functional>
#include <string>
#include <string_view>

struct Console {
  std::function<void(const std::string&)> Out;  // one line, without the line end
  std::function<void(const std::string&)> Err;
  // Rewrites one status line in place; end = true ends it. Empty: no status line (standard
  // error is no terminal).
  std::function<void(const std::string& text, bool end)> Status = {};
};

// Prints a text of several lines one line at a time: every line printed is made printable, and
// a line break would be too.
inline void OutLines(const Console& console, std::string_view text) {
  for (size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
    console.Out(std::string(text.substr(0, end)));
  console.Out(std::string(text));
}

// Exit statuses of ondrix-pack.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;  // bad input, a failed check, a file that cannot be written
constexpr int ExitUsage = 2;   // the command line itself is wrong
