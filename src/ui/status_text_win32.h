#pragma once
// The text line of a status window.
#include <windows.h>

#include <string>

// Restyles the line for the character set (177 and 178 read right to left), gives it a font
// of the face and size in points, and sets its text.
void SetStatusText(HWND statusLine, const std::string& text, const std::string& face,
                   int charset, int size);
