/*
 * Turns the bytes left and the current rate into a rounded, spoken time estimate, and reverses a
 * progress text's parts for right-to-left display. It also paces how often the line may change.
 * TimeLeftText rejects an unknown total, a finished transfer, a missing or non-finite rate and any
 * estimate beyond MaxEstimateHours before SpokenDuration rounds the seconds.
 */
#include "inet/progress_line.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "inet/download_rules.h"

// Zero, a negative count and the unknown-length value all count as unknown.
bool IsKnownTotal(int64_t total) { return total > 0 && total != UnknownContentLength; }

namespace {

std::string About(const std::string& amount) { return "about " + amount + " left"; }

// Seconds under a minute are rounded up to fives, minutes to the nearest whole one, so that
// the figure does not flicker with every step.
std::string SpokenDuration(int64_t seconds) {
  if (seconds < 60) {
    // 41 s becomes 45 s. 57 s rounds to 60 and falls through to minutes: (57+30)/60 is 1, giving
    // "about 1 min left".
    int64_t fives = (seconds + 4) / 5 * 5;
    if (fives < 60) return About(std::to_string(fives) + " s");
  }
  int64_t minutes = (seconds + 30) / 60;
  if (minutes < 60) return About(std::to_string(minutes) + " min");
  // 125 minutes reads "about 2 h 5 min left", and 120 minutes reads "about 2 h left".
  int64_t hours = minutes / 60;
  int64_t rest = minutes % 60;
  std::string text = std::to_string(hours) + " h";
  if (rest != 0) {
    text += ' ';
    text += std::to_string(rest);
    text += " min";
  }
  return About(text);
}

std::vector<std::string> SplitParts(const std::string& text) {
  std::vector<std::string> parts;
  std::string_view separator = ProgressPartSeparator;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + separator.size();
  }
}

}  // namespace

std::string TimeLeftText(int64_t total, int64_t received, double kbPerSecond) {
  if (!IsKnownTotal(total) || received < 0 || received >= total) return "";
  if (!(kbPerSecond > 0) || !std::isfinite(kbPerSecond)) return "";
  // The result is rounded up, so 100000 bytes left at 50 KB/s (1.95 s) gives 2 s.
  double seconds = std::ceil(double(total - received) / (kbPerSecond * 1024.0));
  if (seconds > double(MaxEstimateHours * 3600)) return "";
  return SpokenDuration(int64_t(seconds));
}

std::string ProgressLineText(const std::string& progressText, bool rightToLeft) {
  if (!rightToLeft) return progressText;
  std::vector<std::string> parts = SplitParts(progressText);
  std::string text;
  // "a - b - c" becomes "c - b - a". A text without a separator comes back unchanged.
  for (size_t i = parts.size(); i-- > 0;) {
    text += parts[i];
    if (i != 0) text += ProgressPartSeparator;
  }
  return text;
}

bool TLineRefresh::Due(uint32_t now) {
  // The unsigned difference stays right when the tick count wraps.
  if (shown_ && now - last_ < RefreshMs) return false;
  shown_ = true;
  last_ = now;
  return true;
}
