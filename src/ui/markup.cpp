// Markup, geometry and keyboard decisions of the message box (see markup.h).
#include "ui/markup.h"

#include <algorithm>
#include <string_view>

#include "util/text.h"
#include "util/function_ref.h"

namespace {

// Records a bold run as 16-bit offsets for the rich-edit selection messages. Empty or reversed
// runs and runs starting at or past 0xFFFF are dropped, and a long run is cut at 0xFFFF: start 10
// and end 70000 give {10, 65535}, while start 70000 gives nothing.
void AddRun(std::vector<BoldRun>& runs, size_t start, size_t end) {
  constexpr size_t limit = 0xFFFF;
  if (start >= end || start >= limit) return;
  runs.push_back({static_cast<uint16_t>(start), static_cast<uint16_t>(std::min(end, limit))});
}

// One pass from left to right, so that every offset refers to the final text: an opening tag
// inside an open run is dropped, a closing tag outside a run is dropped, and an opening tag
// that is never closed is dropped without a run.
MarkupText ExtractBold(std::string_view s) {
  // Example: "a<B>bc</B>d" gives the text "abcd" with one run {1, 3}.
  MarkupText result;
  result.Text.reserve(s.size());
  bool open = false;
  size_t openAt = 0;
  size_t i = 0;
  while (i < s.size()) {
    // Plain text up to the next tag is copied in one piece.
    const size_t tag = std::min(s.find('<', i), s.size());
    result.Text.append(s.substr(i, tag - i));
    i = tag;
    if (i == s.size()) break;
    if (StartsWithText(s.substr(i), "<B>")) {
      // Offsets are taken from the output text, so tags already removed never shift them.
      if (!open) openAt = result.Text.size();
      open = true;
      i += 3;
    } else if (StartsWithText(s.substr(i), "</B>")) {
      if (open) AddRun(result.Runs, openAt, result.Text.size());
      open = false;
      i += 4;
    } else {
      // A '<' that starts neither tag is kept as text, and scanning resumes after it so the same
      // character is not looked at again.
      result.Text.push_back(s[i++]);
    }
  }
  return result;
}

}  // namespace

MarkupText ParseMarkup(const std::string& markup) {
  // The pattern is backslash, backslash, letter, and it is replaced before the tag forms. <P> and
  // <T> become plain characters here, so ExtractBold only ever sees bold tags.
  std::string s = ReplaceAll(markup, "\\\\n", "\r\n");
  s = ReplaceAll(s, "\\\\t", "\t");
  s = ReplaceAllText(s, "<P>", "\r\n");
  s = ReplaceAllText(s, "<T>", "\t");
  std::string_view view = s;
  // BoxMarkup puts "<<b>" before its heading. Dropping one character leaves "<b>" for ExtractBold
  // to read as the opening tag, so the extra '<' never reaches the text.
  if (view.starts_with("<<b>")) view.remove_prefix(1);
  return ExtractBold(view);
}

std::string BoxMarkup(intptr_t mode, const std::string& text, const std::string& caption) {
  if (mode != 0) return text;
  // A caption containing '|' could match across items of the list, as "Error|Attention" would, so
  // such captions are never treated as standard. "Error" matches "|Error|" and becomes "ERROR".
  bool standard = caption.find('|') == std::string::npos &&
                  std::string_view(DefaultBoxCaptions).find("|" + caption + "|") != std::string_view::npos;
  const std::string heading = standard ? UpperCase(caption) : caption;
  return "<<b>" + heading + "</b><P><P>" + text + "<P>";
}

uint32_t BoxFlags(intptr_t mode, uint8_t charset, uint32_t flags) {
  // The right-to-left bits are added to, never removed from, the caller's flags. The modal bits
  // are added for every mode.
  if (charset == 177 || charset == 178) flags |= MbRightAligned | MbRtlReading;
  if (mode == 2) flags |= MbCloseGreyed;
  return flags | MbSystemModalBits;
}

std::vector<std::string> MeasuredLines(const std::string& text) {
  // Example: "a\r\n\r\nb" gives {"a", "", "b"}, while "a\r\n" gives only {"a"} because the loop
  // stops at the end of the text.
  if (text.empty()) return {" "};
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t brk = text.find("\r\n", start);
    if (brk == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, brk - start));
    start = brk + 2;
  }
  return lines;
}

int LineHeight(int fontHeight, int externalLeading, const std::string& face) {
  // That face reports a height one pixel short of what its lines take in the control.
  size_t first = face.find_first_not_of(" \t");
  size_t last = face.find_last_not_of(" \t");
  std::string trimmed = first == std::string::npos ? "" : face.substr(first, last - first + 1);
  bool gothic = SameText(trimmed, "MS PGothic");
  return fontHeight + externalLeading + (gothic ? 1 : 0);
}

Size2 TextControlSize(const std::vector<int>& lineExtents, int lineHeight) {
  int width = 0;
  int height = 0;
  for (int extent : lineExtents) {
    width = std::max(width, extent + 10);
    // Each line takes extent / MaxTextWidth + 1 rows. Extents {250, 1300} at a line height of 13
    // give 13 + 3 × 13 = 52 pixels high, and a width of min(1310, 600) + 10 = 610.
    height += (extent / MaxTextWidth + 1) * lineHeight;
  }
  width = std::min(width, MaxTextWidth);
  return {width + 10, height};
}

// Tries width, width + 10, … width + 200 (21 tries) and returns the first whose requested height
// fits. Example: width 300, height 26; 300 asks for 39, 310 asks for 26, so 310 is returned. If
// none fits, the widest requested width plus 10 is returned.
int SearchBoldWidth(int width, int height, FunctionRef<Size2(int)> tryWidth) {
  int widest = width;
  for (int i = 0; i <= 20; ++i) {
    Size2 requested = tryWidth(width + 10 * i);
    widest = std::max(widest, requested.Width);
    if (requested.Height <= height) return width + 10 * i;
  }
  return widest + 10;
}

Size2 BoxSize(Size2 control, const SystemMetrics& m) {
  // Small text gets wider margins so that a short message does not sit in a cramped box. A result
  // narrower than 360 pixels is raised to 360.
  int marginX = control.Width < 200 ? 64 : 32;
  int marginY = control.Height < 39 ? 45 : 32;
  int width = control.Width + BandWidth + 2 * marginX + 2 * m.FrameX;
  int height = control.Height + ButtonStripHeight + 2 * marginY + 2 * m.FrameY + m.CaptionY;
  return {std::max(width, 360), height};
}

Rect2 PlaceTextControl(Size2 client, Size2 control) {
  // Centres the control in the area right of the band and above the button strip. Client 400×200
  // with a 200×40 control gives x = 73 + 54 = 127, y = 62, and a height reaching to 39 pixels
  // above the bottom, 200 − 62 − 39 = 99.
  int x = (client.Width - BandWidth - control.Width) / 2 + BandWidth;
  int y = (client.Height - ButtonStripHeight - control.Height) / 2;
  return {x, y, control.Width, client.Height - y - 39};
}

Rect2 ButtonRect(Size2 client, int count, int slot) {
  // With 3 buttons, slot 0 sits at width − 220 and slot 2 at width − 80, so slot 0 is leftmost and
  // the last slot ends 10 pixels from the right edge.
  int x = client.Width - 10 - ButtonWidth * (count - slot);
  return {x, client.Height - 29, ButtonWidth, ButtonHeight};
}

std::vector<ButtonSpec> ButtonSet(uint32_t flags) {
  // Each pair is {caption index, result}. ConfirmBox asks for set 4 and tests for result 6, which
  // is that set's first button.
  switch (flags & 0xF) {
    case 0: return {{0, 1}};
    case 1: return {{0, 1}, {1, 2}};
    case 2: return {{4, 3}, {5, 4}, {6, 5}};
    case 3: return {{2, 6}, {3, 7}, {1, 2}};
    case 4: return {{2, 6}, {3, 7}};
    case 5: return {{5, 4}, {1, 2}};
    default: return {};
  }
}

int DefaultButtonIndex(uint32_t flags, int count) {
  if (count <= 0) return -1;
  // Example with 2 buttons: 0x100 gives 1, and 0x200 wraps to 0.
  return static_cast<int>((flags >> 8) & 0xF) % count;
}

int StepFocus(int current, int delta, int count) {
  if (count <= 0) return -1;
  // The added count keeps a negative remainder in range. Current 0 with delta −1 and 3 buttons
  // gives 2, and current 2 with delta 1 gives 0.
  return ((current + delta) % count + count) % count;
}

char Accelerator(const std::string& caption) {
  size_t amp = caption.find('&');
  if (amp == std::string::npos) return caption.empty() ? 0 : caption[0];
  // A trailing '&' gives 0, so such a caption has no accelerator. "&Yes" gives 'Y' and "Go" gives
  // 'G'.
  return amp + 1 < caption.size() ? caption[amp + 1] : 0;
}

int MatchAcceleratorKey(const std::vector<std::string>& captions, char letter) {
  int found = -1;
  // The loop does not stop at a match, so when two captions share a letter the later button wins.
  for (size_t i = 0; i < captions.size(); ++i) {
    char key = Accelerator(captions[i]);
    if (key != 0 && UpperChar(key) == UpperChar(letter)) found = static_cast<int>(i);
  }
  return found;
}

int MatchTypedCharacter(const std::vector<std::string>& captions, char typed) {
  for (size_t i = 0; i < captions.size(); ++i) {
    const std::string& c = captions[i];
    // For a caption written "&Yes", the second character is the accelerator letter, so typing 'y'
    // or 'Y' matches it.
    if (c.size() >= 2 && (c[1] == typed || c[1] == UpperChar(typed))) return static_cast<int>(i);
  }
  return -1;
}
