// The agent's clock in seconds and its readable stamps.
#include "agent/agent_time.h"

#include <cmath>

#include "util/text.h"

int64_t SecondsFromDays(double days) {
  const double seconds = days * static_cast<double>(SecondsPerDay);
  // 2^63 is exactly representable; anything at or beyond it (or NaN) cannot be a moment.
  constexpr double limit = 9223372036854775808.0;
  if (!(seconds > -limit && seconds < limit)) return 0;
  return std::llround(seconds);
}

std::string ReadableStamp(int64_t seconds) {
  return DateTimeText(" ", static_cast<double>(seconds) / static_cast<double>(SecondsPerDay));
}
