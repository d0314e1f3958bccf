#pragma once
// The text line under a status window's main bar, where a download shows how much has arrived,
// how fast, and how long it will still take.
#include <windows.h>

#include <string>

// Shows a step's progress text (nothing for an empty one) in the status line's font and
// reading direction, at most twice a second; the first text after a clear is shown at once.
void ShowProgressLine(HWND line, HWND statusLine, const std::string& progressText);
// Empties the line, as when a download has ended or the next one begins.
void ClearProgressLine(HWND line);
