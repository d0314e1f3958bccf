#pragma once
// The builder's progress line: bytes packed of the total, rate and time left.
#include <cstdint>
#include <functional>
#include <string>

// "96.0 of 256.0 MiB (37%), 41.2 MiB/s, 0:04 left". The rate and time left appear once half a
// second has passed and something was packed; a total of 0 counts as done.
std::string PackProgressText(uint64_t done, uint64_t total, double seconds);

// Shows the line through `show` at most every quarter of a second; End shows the last figures and
// ends the line. Without `show` it does nothing.
class ProgressMeter {
public:
  using Show = std::function<void(const std::string& text, bool end)>;
  using Clock = std::function<double()>;  // seconds from any fixed point
  ProgressMeter(Show show, uint64_t total, Clock clock = SteadySeconds);
  void Add(uint64_t bytes);
  void End();

  static double SteadySeconds();

private:
  Show show_;
  Clock clock_;
  uint64_t total_;
  uint64_t done_ = 0;
  double start_;
  double shown_ = -1;  // when the line was last shown; -1: never
};
