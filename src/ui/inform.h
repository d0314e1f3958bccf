#pragma once
// The inform window's portable side: which links may be handed to the shell, the text font's
// face, and the window's geometry, on plain values so that they can be checked without a window.
#include <string>
#include <string_view>

#include "ui/markup.h"  // Size2, Rect2

// Links come from a downloaded file and are opened by an elevated program: only web pages
// qualify. True for "http://" or "https://" (any letter case) followed by a host, with no
// blank, control character or double quote inside and at most MaxWebLinkLength characters.
// Blanks at both ends do not count: ShowInform removes them before it uses the link.
constexpr size_t MaxWebLinkLength = 2048;
bool IsWebLink(std::string_view link);

// A link as it may appear in a log line: quoted, cut to a readable length, control characters
// shown as '?', so that a hostile link cannot forge further lines.
std::string LinkForLog(std::string_view link);

// The page text's face: "Verdana" stands in for an empty face and for exactly "Tahoma".
std::string InformTextFace(const std::string& fontFace);
constexpr int InformTextCellHeight = 15;  // pixels

// The button font's size in points; sizes from a settings file outside 1..72 give the default.
constexpr int DefaultInformFontPoints = 8;
int InformButtonFontPoints(int size);

constexpr int InformTextLeft = 3;
constexpr int InformBandHeight = 43;  // the button band below the text, when there is a link
constexpr int InformButtonWidth = 160;
constexpr int InformButtonHeight = 25;

struct InformLayout {
  Rect2 Text;
  Rect2 Button;  // meaningful only with a link
};

// Where the text control and the button sit in a client area of the given size.
InformLayout LayOutInform(Size2 client, bool hasLink);

// The top of the separating line above the button band.
int InformBandTop(int clientHeight);

// The window's outer rectangle: the requested size, kept between a usable minimum and the
// screen (so that its caption and close box stay reachable), centred on the screen.
constexpr int MinInformWidth = 200;
constexpr int MinInformHeight = 120;
Rect2 PlaceInformWindow(Size2 requested, Size2 screen);
