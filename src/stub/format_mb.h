#pragma once
// Byte counts shown to the user in mebibytes.
#include <string>

// Negative counts show as 0; above 10 MiB one decimal, from 1 to 10 MiB two, below 1 MiB three;
// always "." as the decimal point.
std::string FormatMB(double bytes);
