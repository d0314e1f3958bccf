/*
 * Turns a day-count time into the text of one date macro form. Form '0' gives whole days since 1
 * January 2000, rounded half to even. The other forms decode the date and join its zero-padded
 * parts, with two- or four-digit years and the locale's separators and month names.
 */
#include "paths/date_macro.h"

#include <cmath>

#include "util/text.h"

namespace {

constexpr double kYear2000 = 36526.0;  // 1 January 2000 as a day count

// Halves go to the even neighbour, as the bankers' rounding of the date arithmetic does.
int64_t RoundHalfEven(double value) {
  const double low = std::floor(value);
  const double rest = value - low;
  int64_t result = static_cast<int64_t>(low);
  // Examples: 2.5 gives 2, 3.5 gives 4, and -0.5 (floor -1, rest 0.5, odd) gives 0.
  if (rest > 0.5 || (rest == 0.5 && result % 2 != 0)) ++result;
  return result;
}

// Keeps the year modulo 100, padded: 2024 gives "24", 2005 gives "05".
std::string Two(int64_t v) { return PadNumber(v % 100, 2); }

}  // namespace

std::string DateMacroText(char form, double now, const DateLocale& locale) {
  if (form == '0') return IntToStr(RoundHalfEven(now - kYear2000));
  // Negative times are clamped to day 0 before decoding; form '0' above uses the value as it is.
  const DateParts p = DecodeDate(now < 0 ? 0 : now);
  const std::string dd = PadNumber(p.day, 2);
  const std::string mm = PadNumber(p.month, 2);
  const std::string yy = Two(p.year);
  const std::string yyyy = PadNumber(p.year, 4);
  switch (form) {
    case '#': {
      const std::string& sep = locale.dateSeparator;
      return dd + sep + locale.monthNames[static_cast<size_t>(p.month - 1)] + sep + yyyy;
    }
    case '1': return dd + "-" + mm + "-" + yy;
    case '2': return mm + "-" + dd + "-" + yy;
    case '3': return yy + "-" + mm + "-" + dd;
    case '4': return dd + "-" + mm + "-" + yyyy;
    case '5': return mm + "-" + dd + "-" + yyyy;
    case '6': return yyyy + "-" + mm + "-" + dd;
    case '7': {
      const std::string& sep = locale.timeSeparator;
      return yyyy + "-" + mm + "-" + dd + " " + PadNumber(p.hour, 2) + sep +
             PadNumber(p.minute, 2) + sep + PadNumber(p.second, 2);
    }
    default: return "";
  }
}
