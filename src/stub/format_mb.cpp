#include "stub/format_mb.h"

#include <cstdio>

std::string FormatMB(double bytes) {
  double mb = bytes > 0 ? bytes / 1048576.0 : 0.0;
  int decimals = mb > 10 ? 1 : (mb >= 1 ? 2 : 3);
  char text[64];
  // The C locale is never changed in this program, so "%f" writes "." as the decimal point.
  std::snprintf(text, sizeof text, "%.*f", decimals, mb);
  return text;
}
