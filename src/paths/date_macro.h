#pragma once
// The texts of the date macro "<Date=x>", in the user's date and time separators and month
// names as the system reports them.
#include <array>
#include <string>

struct DateLocale {
  std::string dateSeparator = "/";
  std::string timeSeparator = ":";
  std::array<std::string, 12> monthNames = {"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};
};

// now: local time as a day count since 30 December 1899 with the time as the fraction.
// Empty for a form other than "#" and "0" to "7".
std::string DateMacroText(char form, double now, const DateLocale& locale);
