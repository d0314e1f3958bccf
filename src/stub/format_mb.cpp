#include "stub/format_mb.h"

#include "util/text.h"

std::string FormatMB(double bytes) {
  double mb = bytes > 0 ? bytes / 1048576.0 : 0.0;
  int decimals = mb > 10 ? 1 : (mb >= 1 ? 2 : 3);
  return FormatDecimal(mb, decimals, false);
}
