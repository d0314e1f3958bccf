#pragma once
// The window behind ShowInform: one object per shown page, living on the caller's stack while
// the window runs its own message loop.
#include <windows.h>

#include <cstdint>
#include <string>

#include "util/unique_any_win32.h"

struct InformRequest {
  HWND Owner = nullptr;
  std::string Caption;
  std::string ButtonCaption;
  std::string Text;
  std::string Link;  // a checked web link, or empty for a window without a button
  int Width = 360;
  int Height = 360;
  bool RightToLeft = false;
  std::string FontFace;
  int FontSize = 8;     // points
  uint8_t Charset = 1;  // DEFAULT_CHARSET
};

// Hands a web link to the shell (shown normally); logs a failure.
bool OpenInformLink(const std::string& link);

class InformWindow {
public:
  explicit InformWindow(InformRequest request);
  InformWindow(const InformWindow&) = delete;
  InformWindow& operator=(const InformWindow&) = delete;
  ~InformWindow();

  // Shows the window and returns once it is gone; true only when the user closed it (or took
  // its link). False when it could not be created, and when a quit request or a failing message
  // loop ended it: a quit request is posted again for the caller's loop.
  bool Run();

private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnSize();
  void OnPaint();
  void OnCommand(WPARAM wParam);
  LRESULT OnDestroy();
  LRESULT OnCtlColorStatic(HDC dc);

  void CreateFonts();
  bool CreateFrame();
  void CreateTextControl();
  void CreateButton();
  void LayOut();
  bool FilterMessage(const MSG& msg);
  bool HasLink() const { return !request_.Link.empty(); }

  InformRequest request_;
  HINSTANCE instance_ = nullptr;
  HWND window_ = nullptr;
  HWND text_ = nullptr;
  HWND button_ = nullptr;
  UniqueHfont textFont_;
  UniqueHfont buttonFont_;
  bool opened_ = false;
  bool done_ = false;
};
