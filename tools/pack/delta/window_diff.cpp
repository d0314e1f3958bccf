#include "delta/window_diff.h"

#include <algorithm>

std::string WindowedDiff(std::string_view oldBytes, std::string_view newBytes, uint64_t window,
                         DiffStats* stats) {
  if (window >= oldBytes.size()) return BsDiff(oldBytes, newBytes, stats);
  window = std::max<uint64_t>(window, 2);
  // A piece of half the window leaves a quarter of it on each side for content that moved.
  const uint64_t piece = window / 2;
  const int64_t lastStart = int64_t(oldBytes.size() - window);
  std::string out;
  DiffStats total;
  uint64_t oldPos = 0;  // where the controls so far leave the patcher in the old
  int64_t drift = 0;    // old minus new position of the last match
  for (uint64_t at = 0; at < newBytes.size(); at += piece) {
    const uint64_t n = std::min<uint64_t>(piece, newBytes.size() - at);
    const int64_t want = int64_t(at) + drift - int64_t((window - n) / 2);
    const uint64_t start = uint64_t(std::clamp<int64_t>(want, 0, lastStart));
    if (start != oldPos) PutControl(out, 0, 0, int64_t(start) - int64_t(oldPos));
    DiffStats got;
    out += BsDiff(oldBytes.substr(start, window), newBytes.substr(at, n), &got);
    oldPos = start + got.EndOld;
    if (got.Matched > 0) drift = int64_t(start) + got.Offset - int64_t(at);
    total.GaveUp = total.GaveUp || got.GaveUp;
    total.Matched += got.Matched;
  }
  total.EndOld = oldPos;
  total.Offset = drift;
  if (stats) *stats = total;
  return out;
}
