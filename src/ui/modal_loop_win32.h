#pragma once
// The message loop of a window that runs on its own until it is gone. A quit request or a
// failing GetMessage ends it as well, so that it neither swallows the quit nor spins.
#include <windows.h>

#include <functional>

#include "util/function_ref.h"

enum class LoopEnd { Done, Quit, Error };

struct LoopResult {
  LoopEnd End = LoopEnd::Done;
  int QuitCode = 0;  // the quit request's code, with LoopEnd::Quit
};

using GetMessageFn = BOOL(WINAPI*)(LPMSG, HWND, UINT, UINT);

// Gets, filters, translates and dispatches until `done` is set. A message for which `filter`
// returns true is consumed. The caller passes a quit request on once its window is gone.
LoopResult RunModalLoop(const bool& done, FunctionRef<bool(const MSG&)> filter,
                        GetMessageFn get = &GetMessageA);
