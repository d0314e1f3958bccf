#pragma once
// The end of a run that cannot go on: the heap refused an allocation, or the C++ library met an
// error it could only have thrown (the program is built without exceptions). Such a run ends
// as a failed setup does: a console line, the workspace removed, exit code 1603.

// Ends the process that way; why goes into the console line.
[[noreturn]] void FatalExit(const char* why);

// Routes a refused allocation and the library's terminate call to FatalExit. Called first thing.
void InstallFatalHandlers();
