// Date and time texts. A date is a day count since 30 December 1899 with the time of day as
// the fraction, so that the texts can be produced for any fixed moment as well as for now.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "util/sub.h"
#include "util/text.h"

namespace {

constexpr int64_t kUnixEpochDay = 25569;  // 1 January 1970 as a day count
constexpr int64_t kMsPerDay = 86400000;
constexpr double kMaxDate = 10000000.0;

// Days since 1 January 1970 to a civil date in the proleptic Gregorian calendar.
void CivilFromDays(int64_t z, int64_t& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// -1 asks for now; anything else (NaN included) is held to 0..10000000 days.
double ResolveDate(double date) {
  if (date == -1.0) return NowDate();
  if (!(date >= 0.0)) return 0.0;
  return date > kMaxDate ? kMaxDate : date;
}

}  // namespace

int64_t DayCountOf(int64_t year, int month, int day) {
  return DaysFromCivil(year, month, day) + kUnixEpochDay;
}

DateParts DecodeDate(double date) {
  const double resolved = ResolveDate(date);
  int64_t days = static_cast<int64_t>(std::floor(resolved));
  int64_t ms = std::llround((resolved - static_cast<double>(days)) * kMsPerDay);
  if (ms >= kMsPerDay) {  // a fraction that rounds up to midnight belongs to the next day
    ++days;
    ms -= kMsPerDay;
  }
  DateParts p{};
  CivilFromDays(days - kUnixEpochDay, p.year, p.month, p.day);
  const int64_t seconds = ms / 1000;
  p.hour = static_cast<int>(seconds / 3600);
  p.minute = static_cast<int>(seconds / 60 % 60);
  p.second = static_cast<int>(seconds % 60);
  return p;
}

namespace {

std::string TimeText(const DateParts& p, char separator) {
  return PadNumber(p.hour, 2) + separator + PadNumber(p.minute, 2) + separator +
         PadNumber(p.second, 2);
}

std::string DayText(const DateParts& p) {
  static const std::string kMonths = "||JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC|";
  return PadNumber(p.day, 2) + "-" + SUB::Item(kMonths, p.month) + "-" + PadNumber(p.year, 4);
}

}  // namespace

double NowDate() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::tm* local = std::localtime(&seconds);
  if (local == nullptr) return 0.0;
  const int64_t days = DaysFromCivil(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
  const int64_t msOfDay =
      ((local->tm_hour * 60 + local->tm_min) * 60 + local->tm_sec) * 1000LL + (ms < 0 ? 0 : ms);
  return static_cast<double>(days + kUnixEpochDay) +
         static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
}

std::string DateText(double date) { return DayText(DecodeDate(date)); }

std::string DateTimeText(const std::string& separator, double date) {
  const DateParts p = DecodeDate(date);  // one reading of the clock for both halves
  return DayText(p) + separator + TimeText(p, ':');
}

std::string LogTimestamp(bool longYear, double date, char dateSep, char timeSep) {
  const DateParts p = DecodeDate(date);
  const std::string year = longYear ? PadNumber(p.year, 4) : PadNumber(p.year % 100, 2);
  return PadNumber(p.day, 2) + dateSep + PadNumber(p.month, 2) + dateSep + year + " " +
         TimeText(p, timeSep);
}
