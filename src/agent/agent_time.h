#pragma once
// The agent's clock: moments are whole seconds since 30 December 1899 00:00 (local time), a
// signed 64-bit count, so that stamps and spans are plain integers in the settings file.
#include <cstdint>
#include <string>

constexpr int64_t SecondsPerDay = 86400;

// A day count (time of day as the fraction) as seconds, rounded to the nearest; counts whose
// seconds do not fit 64 bits (and NaN) give 0.
int64_t SecondsFromDays(double days);
// The moment as "DD-MON-YYYY HH:NN:SS" for people reading the settings file. A day count of
// exactly -1 stands for now; others are held to 0..10000000 days.
std::string ReadableStamp(int64_t seconds);
