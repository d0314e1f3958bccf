/*
 * Builds the amounts, rate and time-left text of a transfer and forwards progress events to a
 * callback. TBytesRate fixes its units once from the total and keeps the last five tick-and-chunk
 * samples. From them it refreshes the rate figure that ProgressText shows and that StepText turns
 * into a time-left estimate. TProgBar runs its pump before and after each callback, so pending
 * messages are dispatched around every range and step event.
 */
#include "inet/progress.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "inet/progress_line.h"
#include "util/text.h"

uint32_t SteadyTicks() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // The count is cut to 32 bits, and differences taken in uint32_t stay right across the wrap.
  return static_cast<uint32_t>(ms.count());
}

TBytesRate::TBytesRate(bool showKB, bool showMB, TTickSource ticks)
    : showKB_(showKB), showMB_(showMB), ticks_(std::move(ticks)) {}

TBytesRate TBytesRate::ForTotal(int64_t total, TTickSource ticks) {
  // The units are chosen from the total for the whole transfer. A 50 MB download shows MB from its
  // first byte instead of switching units partway.
  return TBytesRate(total > KBLimit, total > MBLimit, std::move(ticks));
}

namespace {

std::string Amount(int64_t value, bool showKB, bool showMB) {
  // MB here means 1048576 bytes and KB means 1024. With one decimal, 52428800 bytes shows as
  // "50.0".
  if (showMB) return FormatDecimal(value / 1048576.0, 1, true);
  if (showKB) return FormatDecimal(value / 1024.0, 1, true);
  return std::to_string(value);
}

const char* UnitName(bool showKB, bool showMB) {
  return showMB ? " MB" : showKB ? " KB" : " BytesArr";
}

}  // namespace

// An absent length reads as 4 GB; showing that as the total would be a plain lie, so an
// unknown total shows the amount alone, in the unit the amount itself calls for.
std::string TBytesRate::AmountsText(int64_t total, int64_t received) const {
  if (!IsKnownTotal(total)) {
    // Received 200000 bytes with an unknown total exceeds KBLimit and gives "195.3 KB".
    bool kb = received > KBLimit, mb = received > MBLimit;
    return Amount(received, kb, mb) + UnitName(kb, mb);
  }
  return Amount(received, showKB_, showMB_) + "/" + Amount(total, showKB_, showMB_) +
         UnitName(showKB_, showMB_);
}

std::string TBytesRate::ProgressText(int64_t total, int64_t received, int32_t bytesRead) {
  UpdateRate(bytesRead);
  std::string text = AmountsText(total, received);
  if (!rateText_.empty()) text += ProgressPartSeparator + rateText_ + " KB/Sec";
  return text;
}

std::string TBytesRate::StepText(int64_t total, int64_t received, int32_t bytesRead) {
  std::string text = ProgressText(total, received, bytesRead);
  std::string left = rateText_.empty() ? "" : TimeLeftText(total, received, rate_);
  return left.empty() ? text : text + ProgressPartSeparator + left;
}

// The rate covers the last five updates and changes at most twice a second, so that the
// figure stays readable while chunks arrive in bursts.
void TBytesRate::UpdateRate(int32_t bytesRead) {
  uint32_t now = ticks_();
  for (size_t i = 0; i + 1 < tickHistory_.size(); ++i) {
    tickHistory_[i] = tickHistory_[i + 1];
    byteHistory_[i] = byteHistory_[i + 1];
  }
  tickHistory_.back() = now;
  byteHistory_.back() = bytesRead;
  if (updates_ < static_cast<int>(tickHistory_.size())) ++updates_;

  // The span runs from the oldest stored tick to now. The oldest slot's bytes are left out of the
  // sum because they arrived before the span starts. Ticks 0, 250, 500, 750 and 1000 with 8192
  // bytes each give 32768 bytes over 1 s, which is 32 KB/s.
  uint32_t span = now - tickHistory_.front();
  int64_t amount = 0;
  for (size_t i = 1; i < byteHistory_.size(); ++i) amount += byteHistory_[i];
  bool full = updates_ == static_cast<int>(tickHistory_.size());
  // A rate needs five real samples and a nonzero span. It also needs more than 500 ms since the
  // last rate was set; otherwise rate_ and rateText_ keep their old values.
  if (!full || span == 0 || static_cast<uint32_t>(now - lastRateTime_) <= 500) return;
  double rate = static_cast<double>(amount) / (span / 1000.0) / 1024.0;
  rate_ = rate;
  rateText_ = FormatDecimal(rate, 2, false);
  lastRateTime_ = now;
}

TProgBar::TProgBar(TProgressCallback callback, TPumpFunction pump)
    : callback_(std::move(callback)), pump_(std::move(pump)) {}

void TProgBar::Pump() const {
  if (pump_) pump_();
}

void TProgBar::SetRange(int position, int maximum) {
  Pump();
  // A range event with minimum 0 and one unit per step.
  if (callback_) callback_(0, 0, maximum, position, 1, std::string());
  Pump();
}

void TProgBar::Step(const std::string& text, int steps) {
  Pump();
  if (callback_) callback_(1, 0, 0, 0, steps, text);
  Pump();
}

// The name is ignored, but the pump still runs so that windows stay responsive.
void TProgBar::SetFileName(const std::string& /*name*/) { Pump(); }
