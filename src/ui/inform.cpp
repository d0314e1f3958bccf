// Links, fonts and geometry of the inform window (see inform.h).
#include "ui/inform.h"

#include <algorithm>

#include "util/text.h"

namespace {

// Logged links longer than this are cut and marked with "...".
constexpr size_t MaxLoggedLink = 200;

// Characters that would end the link early or change the command line the shell builds from it.
bool IsUnsafeLinkChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Everything up to 0x20 covers the space and every C0 control character.
  return u <= 0x20 || u == 0x7F || c == '"';
}

std::string_view WithoutBlanks(std::string_view s) {
  // A blank here is the space or any control character, as in IsUnsafeLinkChar.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

int AtLeast(int value, int minimum) { return value < minimum ? minimum : value; }

// The requested extent, kept between the minimum and the screen's extent.
int Fit(int requested, int minimum, int screen) {
  // The minimum wins over a smaller screen: with minimum 200 and screen 1024, 150 gives 200, 3000
  // gives 1024, and a 180-pixel screen still gives 200.
  return std::min(AtLeast(requested, minimum), AtLeast(screen, minimum));
}

}  // namespace

bool IsWebLink(std::string_view link) {
  link = WithoutBlanks(link);
  // The length limit applies to the trimmed link.
  if (link.empty() || link.size() > MaxWebLinkLength) return false;
  std::string_view rest;
  if (StartsWithText(link, "http://")) {
    rest = link.substr(7);
  } else if (StartsWithText(link, "https://")) {
    rest = link.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/' || rest.front() == '\\') return false;  // no host
  // The whole link is checked, scheme included, so a blank anywhere inside rejects it.
  return std::none_of(link.begin(), link.end(), IsUnsafeLinkChar);
}

std::string LinkForLog(std::string_view link) {
  std::string out = "\"";
  for (char c : link.substr(0, MaxLoggedLink)) {
    unsigned char u = static_cast<unsigned char>(c);
    // Only control characters are replaced; quotes inside the link are kept as they are.
    out += (u < 0x20 || u == 0x7F) ? '?' : c;
  }
  if (link.size() > MaxLoggedLink) out += "...";
  return out + "\"";
}

std::string InformTextFace(const std::string& fontFace) {
  return (fontFace.empty() || fontFace == "Tahoma") ? std::string("Verdana") : fontFace;
}

int InformButtonFontPoints(int size) {
  // A size of 0 or 100 gives the default 8 points.
  return (size >= 1 && size <= 72) ? size : DefaultInformFontPoints;
}

InformLayout LayOutInform(Size2 client, bool hasLink) {
  // Without a link the text takes the full height; with one it stops at the band's top.
  const int textHeight = hasLink ? client.Height - InformBandHeight : client.Height;
  InformLayout layout;
  layout.Text = {InformTextLeft, 0, AtLeast(client.Width - InformTextLeft, 0),
                 AtLeast(textHeight, 0)};
  // Centred in the band, one pixel below the middle: client height - 33.
  const int buttonTop =
      client.Height - InformBandHeight + (InformBandHeight - InformButtonHeight) / 2 + 1;
  layout.Button = {(client.Width - InformButtonWidth) / 2, buttonTop, InformButtonWidth,
                   InformButtonHeight};
  return layout;
}

int InformBandTop(int clientHeight) { return clientHeight - InformBandHeight; }

Rect2 PlaceInformWindow(Size2 requested, Size2 screen) {
  const int width = Fit(requested.Width, MinInformWidth, screen.Width);
  const int height = Fit(requested.Height, MinInformHeight, screen.Height);
  // Centred: a 500x300 request on a 1024x768 screen sits at (262, 234).
  return {(screen.Width - width) / 2, (screen.Height - height) / 2, width, height};
}
