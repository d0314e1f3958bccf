#pragma once
// A ".OxDebug." window inside the test process: it collects every atom text sent to it. A message
// sent to a window of the same thread runs its procedure at once, so the pieces are there as
// soon as the console call returns.
#include <windows.h>

#include <string>
#include <vector>

class TestViewer {
public:
  TestViewer();
  ~TestViewer();
  TestViewer(const TestViewer&) = delete;
  TestViewer& operator=(const TestViewer&) = delete;

  const std::vector<std::string>& Pieces() const { return pieces_; }
  std::string Text() const;  // every piece, joined
  void Clear() { pieces_.clear(); }

private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
  UINT message_ = 0;
  std::vector<std::string> pieces_;
};
