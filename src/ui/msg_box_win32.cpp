// MsgBox and its wrappers: the entry points that put the box up and wait for its answer.
#include "ui/msg_box_win32.h"

#include "ui/markup.h"
#include "ui/msg_box_window_win32.h"
#include "util/sub.h"
#include "util/pump_win32.h"

namespace {

// A function-local static is built on first use and shared by every box. SetMsgBoxFont writes it,
// and CreateBoxFont reads it whenever a box is created.
MsgBoxFontSettings& FontSettings() {
  static MsgBoxFontSettings settings;
  return settings;
}

// Font sizes come from packages and settings files: anything outside this range is ignored.
constexpr int MaxFontSize = 72;

std::string ButtonsOrDefault(const std::string& buttons) {
  return buttons.empty() ? std::string(DefaultButtonTexts) : buttons;
}

// ErrorBox, AttentionBox and ConfirmBox pass 0, 1 and 2 to pick their item of DefaultBoxCaptions
// when the caller gives no caption.
std::string CaptionOrDefault(const std::string& caption, int index) {
  return caption.empty() ? SUB::Item(DefaultBoxCaptions, index) : caption;
}

}  // namespace

const MsgBoxFontSettings& CurrentMsgBoxFont() { return FontSettings(); }

void SetMsgBoxFont(const std::string& face, int size, uint8_t charset) {
  MsgBoxFontSettings& settings = FontSettings();
  // A missing face keeps the current one rather than falling back to the system font.
  if (!face.empty()) settings.Face = face;
  // The character set is always replaced, but a size outside 1 to 72 leaves the current size in
  // place.
  settings.Charset = charset;
  if (size > 0 && size <= MaxFontSize) settings.Size = size;
}

int MsgBox(intptr_t mode, const std::string& text, const std::string& caption,
           const std::string& buttons, uint8_t charset, uint32_t flags, int timeoutMs) {
  const uint32_t boxFlags = BoxFlags(mode, charset, flags);
  const std::string markup = BoxMarkup(mode, text, caption);
  // A mode of 3 or more is itself the owner window's handle, and that handle also turns off the
  // bold caption heading in BoxMarkup.
  HWND owner = mode >= 3 ? reinterpret_cast<HWND>(mode) : GetActiveWindow();
  int result = 0;
  {
    MsgBoxWindow box(owner, caption, ButtonsOrDefault(buttons), boxFlags, timeoutMs);
    result = box.Run(markup);
  }
  WaitYield(0, 100);
  return result;
}

void ErrorBox(intptr_t mode, const std::string& text, const std::string& caption,
              const std::string& buttons, uint8_t charset) {
  // Flags 0x10 select button set 0 (one button) and the hand icon in ChooseIcon. No time-out is
  // passed.
  MsgBox(mode, text, CaptionOrDefault(caption, 0), ButtonsOrDefault(buttons), charset, 0x10, 0);
}

void AttentionBox(intptr_t mode, const std::string& text, const std::string& caption,
                  const std::string& buttons, uint8_t charset, int timeoutMs) {
  // Flags 0x30 give button set 0 with the exclamation icon. The time-out answers with the first
  // button's result.
  MsgBox(mode, text, CaptionOrDefault(caption, 1), ButtonsOrDefault(buttons), charset, 0x30,
         timeoutMs);
}

bool ConfirmBox(intptr_t mode, const std::string& text, const std::string& caption,
                const std::string& buttons, uint8_t charset, int timeoutMs) {
  // Flags 0x24 give button set 4 with the question icon. The result is true only for result 6, the
  // first button, and a time-out also answers with that button.
  return MsgBox(mode, text, CaptionOrDefault(caption, 2), ButtonsOrDefault(buttons), charset,
                0x24, timeoutMs) == 6;
}

bool ConfirmOkBox(intptr_t mode, const std::string& text, const std::string& caption,
                  const std::string& buttons, uint8_t charset) {
  // Flags 0x21 give button set 1 with the question icon. The result is true only when the first
  // button's result, 1, comes back.
  return MsgBox(mode, text, CaptionOrDefault(caption, 2), ButtonsOrDefault(buttons), charset,
                0x21, 0) == 1;
}
