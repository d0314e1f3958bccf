// A window's own message loop that ends on its done flag, a quit request or an error.
#include "ui/modal_loop_win32.h"
#include "util/function_ref.h"

LoopResult RunModalLoop(const bool& done, FunctionRef<bool(const MSG&)> filter,
                        GetMessageFn get) {
  MSG msg{};
  while (!done) {
    const BOOL got = get(&msg, nullptr, 0, 0);
    if (got == 0) return {LoopEnd::Quit, static_cast<int>(msg.wParam)};
    if (got == -1) return {LoopEnd::Error, 0};
    if (filter && filter(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return {LoopEnd::Done, 0};
}
