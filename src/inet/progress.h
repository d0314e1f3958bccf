#pragma once
// Transfer progress: the amounts-and-rate text of a download (TBytesRate) and the small sink a
// download reports its range and steps to (TProgBar). Portable; the clock and the message pump
// come in as functions so that the arithmetic can be checked without a window or a real clock.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Millisecond tick counter; wraps at 2^32 like the system tick count.
using TTickSource = std::function<uint32_t()>;
uint32_t SteadyTicks();  // the default tick source

// Value written with `decimals` decimals, '.' as the decimal mark and, when `separators`,
// ',' between thousands of the integer part (98765.4 -> "98,765.4"). Locale-independent.

class TBytesRate {
public:
  static constexpr int64_t KBLimit = 102400;    // totals above this are shown in KB
  static constexpr int64_t MBLimit = 10485760;  // and above this in MB

  TBytesRate(bool showKB, bool showMB, TTickSource ticks = SteadyTicks);
  static TBytesRate ForTotal(int64_t total, TTickSource ticks = SteadyTicks);

  // "received/total unit", followed by "   -   rate KB/Sec" once a rate is known. Without a
  // known total (see IsKnownTotal) only the received amount, in the unit that suits it.
  std::string ProgressText(int64_t total, int64_t received, int32_t bytesRead);
  std::string AmountsText(int64_t total, int64_t received) const;
  // ProgressText followed by "   -   " and the time left, once a rate and the total are known:
  // what a download steps its progress with.
  std::string StepText(int64_t total, int64_t received, int32_t bytesRead);
  double Rate() const { return rate_; }  // KB per second behind the rate text; 0 until known

private:
  void UpdateRate(int32_t bytesRead);

  bool showKB_;
  bool showMB_;
  TTickSource ticks_;
  std::array<uint32_t, 5> tickHistory_{};  // oldest first
  std::array<int32_t, 5> byteHistory_{};
  int updates_ = 0;  // how many slots hold real samples (a tick of 0 is a valid sample)
  std::string rateText_;
  double rate_ = 0;
  uint32_t lastRateTime_ = 0;
};

// Callback arguments: event (0 = range, 1 = step), minimum, maximum, position, step, text. A
// range event's step is the size of one step; a step event's is how many steps it makes (0
// counts as one).
using TProgressCallback = std::function<void(int event, int minimum, int maximum, int position,
                                             int step, const std::string& text)>;
using TPumpFunction = std::function<void()>;

// Forwards range and step events to its callback and runs one pumping pass before and after
// each of them, so that the windows stay alive while a transfer reports. One step event moves
// the bar by any number of steps: a block of a mebibyte is many steps, and one event for them
// all keeps the windows' work per block small.
class TProgBar {
public:
  TProgBar(TProgressCallback callback, TPumpFunction pump);
  void SetRange(int position, int maximum);
  void Step(const std::string& text, int steps = 1);
  void SetFileName(const std::string& name);

private:
  void Pump() const;
  TProgressCallback callback_;
  TPumpFunction pump_;
};
