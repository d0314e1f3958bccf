/*
 * Builds the progress text from bytes done, bytes total and elapsed seconds. ProgressMeter sums
 * bytes through Add and passes that text to its Show callback, no more often than its clock
 * allows. End always shows the final figures with end set.
 */
#include "common/pack_progress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {
constexpr double MinRateSeconds = 0.5;
constexpr double ShowEvery = 0.25;

std::string TimeText(double seconds) {
  // Rounding up shows a last fraction as 0:01. The cap keeps the conversion to uint64_t in range.
  // 3725 seconds print as 1:02:05.
  auto s = uint64_t(std::ceil(std::min(seconds, 3.6e8)));  // under 100000 hours
  char text[48];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%u:%02u:%02u", unsigned(s / 3600), unsigned(s / 60 % 60),
                  unsigned(s % 60));
  else
    std::snprintf(text, sizeof text, "%u:%02u", unsigned(s / 60), unsigned(s % 60));
  return text;
}
}  // namespace

std::string PackProgressText(uint64_t done, uint64_t total, double seconds) {
  if (done > total) total = done;  // a file that grew while it was packed
  // The unit follows the total: KiB under 1 MiB, GiB from 10 GiB, MiB in between. 5 GiB shows as
  // 5120.0 MiB.
  bool gib = total >= (uint64_t(10) << 30);
  bool kib = total < (uint64_t(1) << 20);
  double unit = gib ? 1073741824.0 : kib ? 1024.0 : 1048576.0;
  unsigned percent = total == 0 ? 100u : unsigned(done * 100.0 / double(total));
  char text[160];
  std::snprintf(text, sizeof text, "%.1f of %.1f %s (%u%%)", double(done) / unit,
                double(total) / unit,
                gib   ? "GiB"
                : kib ? "KiB"
                      : "MiB",
                percent);
  std::string line = text;
  // The negated comparison also turns away a NaN elapsed time. done == 0 would give a zero rate
  // and divide by it below.
  if (!(seconds >= MinRateSeconds) || done == 0 || !std::isfinite(seconds)) return line;
  double rate = double(done) / seconds;
  std::snprintf(text, sizeof text, ", %.1f MiB/s", rate / 1048576.0);
  line += text;
  if (done < total) line += ", " + TimeText(double(total - done) / rate) + " left";
  return line;
}

ProgressMeter::ProgressMeter(Show show, uint64_t total, Clock clock)
    : show_(std::move(show)), clock_(std::move(clock)), total_(total), start_(clock_()) {}

double ProgressMeter::SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void ProgressMeter::Add(uint64_t bytes) {
  done_ += bytes;
  if (!show_) return;
  double now = clock_();
  // shown_ starts at -1, so the first Add always shows.
  if (shown_ >= 0 && now - shown_ < ShowEvery) return;
  shown_ = now;
  show_(PackProgressText(done_, total_, now - start_), false);
}

void ProgressMeter::End() {
  if (show_) show_(PackProgressText(done_, total_, clock_() - start_), true);
}
