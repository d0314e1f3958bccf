#pragma once
// The box window behind MsgBox: one object per shown box, living on the caller's stack while the
// box runs its own message loop.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/markup.h"
#include "util/unique_any_win32.h"

struct MsgBoxFontSettings {
  std::string Face = "Tahoma";
  int Size = 8;           // points
  uint8_t Charset = 1;    // DEFAULT_CHARSET
};
const MsgBoxFontSettings& CurrentMsgBoxFont();

constexpr const char* MsgBoxClassName = "OxMsgBox";

class MsgBoxWindow {
public:
  MsgBoxWindow(HWND owner, std::string caption, std::string buttons, uint32_t flags,
               int timeoutMs);
  MsgBoxWindow(const MsgBoxWindow&) = delete;
  MsgBoxWindow& operator=(const MsgBoxWindow&) = delete;

  // Shows the box with the markup text and returns once it is destroyed.
  int Run(const std::string& markup);

private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnCreate();
  void OnCommand(WPARAM wParam, LPARAM lParam);
  void OnTimer();
  void OnClose();
  LRESULT OnDestroy();
  void OnPaint();
  void OnNotify(const NMHDR* header);
  LRESULT OnCtlColorStatic(HDC dc);

  void LoadTextLibrary();
  void CreateBoxFont();
  bool CreateBox();
  void PlaceBox();
  void ChooseIcon();
  void CreateButtons();
  void MessageLoop();
  void EndLoop();
  void RestoreOwner();
  void Answer(int result);  // the result, then close
  void RequestClose();

  // The text control (msg_box_text_win32.cpp).
  void CreateTextControl();
  void SetText(const std::string& markup);
  Size2 MeasureText(const std::string& plain) const;
  void WidenForBold(Size2 measured);
  void ResizeText(int width, int height);

  // The keyboard filter (msg_box_keys_win32.cpp).
  bool FilterMessage(const MSG& msg);
  bool FilterKeyDown(WPARAM key, int& target);
  int ButtonCount() const;
  int FocusedSlot() const;
  void MoveFocus(int delta);
  std::vector<std::string> Captions() const;

  HWND owner_;
  std::string caption_;
  std::string buttons_;
  uint32_t flags_;
  int timeoutMs_;

  int result_ = 0;
  HWND slots_[3] = {};
  std::string slotCaptions_[3];
  Size2 requested_;
  HWND previousActive_ = nullptr;
  UniqueHfont font_;
  UniqueHmodule textLibrary_;
  HINSTANCE instance_ = nullptr;
  HWND box_ = nullptr;
  HWND text_ = nullptr;
  bool richEdit_ = false;
  HICON icon_ = nullptr;
  bool closing_ = false;
  bool done_ = false;
};
