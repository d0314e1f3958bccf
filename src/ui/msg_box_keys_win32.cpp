// The box's keyboard filter: arrows and Tab move between the buttons, Enter presses the focused
// one, letters press by accelerator, Escape closes without an answer.
#include "ui/msg_box_window_win32.h"

bool MsgBoxWindow::FilterMessage(const MSG& msg) {
  // Only keys meant for the box: other windows of the thread keep theirs.
  if (!box_ || (msg.hwnd != box_ && !IsChild(box_, msg.hwnd))) return false;
  int target = -1;
  if (msg.message == WM_CHAR) {
    target = MatchTypedCharacter(Captions(), static_cast<char>(msg.wParam));
  } else if (msg.message == WM_KEYDOWN) {
    if (FilterKeyDown(msg.wParam, target)) return true;
  }
  if (target < 0 || target >= 3 || !slots_[target]) return false;
  Answer(static_cast<int>(GetWindowLongPtrA(slots_[target], GWLP_USERDATA)));
  return true;
}

// True when the key was handled without a target; otherwise `target` may name a button.
bool MsgBoxWindow::FilterKeyDown(WPARAM key, int& target) {
  switch (key) {
    case VK_LEFT:
    case VK_UP: MoveFocus(-1); return true;
    case VK_TAB:
    case VK_RIGHT:
    case VK_DOWN: MoveFocus(1); return true;
    case VK_RETURN: target = FocusedSlot(); return false;
    case VK_ESCAPE: RequestClose(); return true;
    default: break;
  }
  if (key >= 'A' && key <= 'Z') target = MatchAcceleratorKey(Captions(), static_cast<char>(key));
  return false;
}

int MsgBoxWindow::ButtonCount() const {
  if (slots_[2]) return 3;
  if (slots_[1]) return 2;
  return slots_[0] ? 1 : 0;
}

int MsgBoxWindow::FocusedSlot() const {
  HWND focus = GetFocus();
  for (int i = 0; i < 3; ++i) {
    if (focus && slots_[i] == focus) return i;
  }
  return -1;
}

void MsgBoxWindow::MoveFocus(int delta) {
  int next = StepFocus(FocusedSlot(), delta, ButtonCount());
  if (next >= 0 && slots_[next]) SetFocus(slots_[next]);
}

std::vector<std::string> MsgBoxWindow::Captions() const {
  return std::vector<std::string>(slotCaptions_, slotCaptions_ + ButtonCount());
}
