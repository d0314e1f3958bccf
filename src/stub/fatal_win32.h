#pragma once
// The end of a run that cannot go on: the heap refused an allocation, or the C++ library met an
// error it could only have thrown (the stub is built without exceptions; runtime_win32.cpp
// routes both here). Such a run ends as a failed setup does: a console line, the workspace
// removed, exit code 1603.
[[noreturn]] void FatalExit(const char* why);
