#include "inet/progress.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "util/text.h"

uint32_t SteadyTicks() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());
}

namespace {

std::string GroupThousands(const std::string& digits) {
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

// Built by hand rather than with printf so that no locale can change the marks.
std::string FormatDecimal(double value, int decimals, bool separators) {
  double scale = std::pow(10.0, decimals);
  long long scaled = std::llround(std::fabs(value) * scale);
  long long unit = static_cast<long long>(scale);
  std::string whole = std::to_string(scaled / unit);
  std::string fraction = PadNumber(scaled % unit, decimals);
  std::string text = (value < 0 && scaled != 0) ? "-" : "";
  text += separators ? GroupThousands(whole) : whole;
  if (decimals > 0) text += "." + fraction;
  return text;
}

TBytesRate::TBytesRate(bool showKB, bool showMB, TTickSource ticks)
    : showKB_(showKB), showMB_(showMB), ticks_(std::move(ticks)) {}

TBytesRate TBytesRate::ForTotal(int64_t total, TTickSource ticks) {
  return TBytesRate(total > KBLimit, total > MBLimit, std::move(ticks));
}

std::string TBytesRate::AmountsText(int64_t total, int64_t received) const {
  auto pair = [&](double unit, const char* name) {
    return FormatDecimal(received / unit, 1, true) + "/" + FormatDecimal(total / unit, 1, true) +
           " " + name;
  };
  if (showMB_) return pair(1048576.0, "MB");
  if (showKB_) return pair(1024.0, "KB");
  return std::to_string(received) + "/" + std::to_string(total) + " BytesArr";
}

std::string TBytesRate::ProgressText(int64_t total, int64_t received, int32_t bytesRead) {
  UpdateRate(bytesRead);
  std::string text = AmountsText(total, received);
  if (!rateText_.empty()) text += "   -   " + rateText_ + " KB/Sec";
  return text;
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

  uint32_t span = now - tickHistory_.front();
  int64_t amount = 0;
  for (size_t i = 1; i < byteHistory_.size(); ++i) amount += byteHistory_[i];
  bool full = updates_ == static_cast<int>(tickHistory_.size());
  if (!full || span == 0 || static_cast<uint32_t>(now - lastRateTime_) <= 500) return;
  double rate = static_cast<double>(amount) / (span / 1000.0) / 1024.0;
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
  if (callback_) callback_(0, 0, maximum, position, 1, std::string());
  Pump();
}

void TProgBar::Step(const std::string& text) {
  Pump();
  if (callback_) callback_(1, 0, 0, 0, 0, text);
  Pump();
}

void TProgBar::SetFileName(const std::string& /*name*/) { Pump(); }
