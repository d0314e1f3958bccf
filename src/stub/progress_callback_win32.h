#pragma once
// The stub's progress callback: drives the status window's main bar and activity bar.
#include <string>

constexpr int ProgressRangeEvent = 0;
constexpr int ProgressStepEvent = 1;

// Range event: main bar 0..maximum at position with that step size, activity bar 0..5 at 0,
// progress line emptied. Step event: main bar steps; the activity counter advances and wraps
// from 5 to 0; a text (a download's amounts, rate and time left) goes to the progress line.
void StubProgressCallback(int event, int minimum, int maximum, int position, int step,
                          const std::string& text);
int ActivityCounter();
