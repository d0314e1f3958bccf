// ShowInform: decides between opening the link, showing the page, and doing nothing.
#include "ui/inform_win32.h"

#include <utility>

#include "ui/inform.h"
#include "ui/inform_window_win32.h"
#include "util/debug_log_win32.h"
#include "util/text.h"

namespace {

// A link that is not a web page is not handed to the shell: from an elevated program it could
// start any program, on a network share as well, without so much as a click.
std::string CheckedLink(const std::string& link) {
  std::string trimmed = Trim(link);
  if (trimmed.empty() || IsWebLink(trimmed)) return trimmed;
  const std::string line = "ShowInform() - not a web link, ignored: " + LinkForLog(trimmed);
  LogLine(line);
  ConsolePidLine(line);
  return "";
}

}  // namespace

bool ShowInform(HWND owner, const std::string& caption, const std::string& buttonCaption,
                const std::string& text, const std::string& link, int width, int height,
                bool rightToLeft, const std::string& fontFace, int fontSize, uint8_t charset) {
  std::string target = CheckedLink(link);
  if (text.empty()) return !target.empty() && OpenInformLink(target);
  InformRequest request{owner,  caption, buttonCaption, text,     std::move(target), width,
                        height, rightToLeft, fontFace,  fontSize, charset};
  InformWindow window(std::move(request));
  return window.Run();
}
