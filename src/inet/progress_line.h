#pragma once
// The line a download shows under its progress bar: the rate meter's text followed by an
// estimate of the time left, laid out for the reading direction, and the pace at which it is
// refreshed. Portable; the clock comes in as a plain value.
#include <cstdint>
#include <string>

// Separates the parts of a progress text ("amounts   -   rate KB/Sec   -   time left").
inline constexpr const char* ProgressPartSeparator = "   -   ";

// False for a length the server did not announce (absent, or not a positive count).
bool IsKnownTotal(int64_t total);

// "about 40 s left", "about 2 min left", "about 1 h 5 min left"; empty when nothing sensible
// can be said: no rate yet, an unknown total, nothing left, or more than MaxEstimateHours.
constexpr int64_t MaxEstimateHours = 99;
std::string TimeLeftText(int64_t total, int64_t received, double kbPerSecond);

// The text as the line shows it. Right to left, the parts are put in the reverse order, so
// that a reader who starts at the right edge meets the amounts first; each part is Latin
// digits and units and keeps its own left-to-right order.
std::string ProgressLineText(const std::string& progressText, bool rightToLeft);

// Lets the line change at most once per RefreshMs, the pace at which the rate itself may
// change; the first text after a reset is shown at once.
class TLineRefresh {
public:
  static constexpr uint32_t RefreshMs = 500;
  bool Due(uint32_t now);
  void Reset() { shown_ = false; }

private:
  bool shown_ = false;
  uint32_t last_ = 0;
};
