#pragma once
// The one rule for a file name that comes from outside (a package's chunk names, its download
// and agent names, an information file's offers) and becomes a file in one of our folders.
#include <string_view>

// True for one path element that Windows stores under exactly that name: 1 to 255 characters,
// not "." or "..", not ending in a dot or blank (Windows drops those), no control character and
// none of <>:"/\|?*, and no device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9,
// COM and LPT with a superscript 1, 2 or 3 of code page 1252, whatever extension or blanks
// follow).
bool IsSafeFileName(std::string_view name);
