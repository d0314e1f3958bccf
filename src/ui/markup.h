#pragma once
// The message box's portable side: its text markup, its geometry arithmetic and the decisions of
// its keyboard filter, all on plain values so that they can be checked without a window.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "util/function_ref.h"

// The button captions of a box when its caller names none.
constexpr const char* DefaultButtonTexts = "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|";

// ---- Markup --------------------------------------------------------------------------------

// A bold run as character offsets [Start, End) into the plain text. The rich-edit selection
// messages take 16-bit positions, so runs past 0xFFFF are dropped and ends are clipped there.
struct BoldRun {
  uint16_t Start = 0;
  uint16_t End = 0;
};

struct MarkupText {
  std::string Text;  // plain text, lines broken by CR LF
  std::vector<BoldRun> Runs;
};

// "\\n" and "\\t" (backslash, backslash, letter), <P>, <T>, "<<b>" at the start, <B>..</B>.
MarkupText ParseMarkup(const std::string& markup);

// The text a box shows: mode 0 puts the caption above the text as a bold heading, upper-cased
// when it is one of the standard captions "Error", "Attention" or "Confirm".
constexpr const char* DefaultBoxCaptions = "|Error|Attention|Confirm|";
std::string BoxMarkup(intptr_t mode, const std::string& text, const std::string& caption);

// Flag bits the box reads.
constexpr uint32_t MbRightAligned = 0x80000;
constexpr uint32_t MbRtlReading = 0x100000;
constexpr uint32_t MbCloseGreyed = 0x10000000;
constexpr uint32_t MbSystemModalBits = 0x52000;  // task-modal, foreground, topmost

// The flags a box is shown with: right-to-left for the Hebrew and Arabic character sets, the
// close command greyed in mode 2, and the modal bits.
uint32_t BoxFlags(intptr_t mode, uint8_t charset, uint32_t flags);

// ---- Measuring and geometry ----------------------------------------------------------------

constexpr int MaxTextWidth = 600;

// The lines that are measured: the text split at CR LF, without the empty remainder after a
// final break; an empty text is measured as one blank.
std::vector<std::string> MeasuredLines(const std::string& text);

int LineHeight(int fontHeight, int externalLeading, const std::string& face);

struct Size2 {
  int Width = 0;
  int Height = 0;
};

// The rich-edit control's size from the pixel extents of its lines: a line wider than the
// width cap counts as wrapped onto further rows.
Size2 TextControlSize(const std::vector<int>& lineExtents, int lineHeight);

// Bold text is wider than measured: widen the control in steps of 10 pixels until the height
// it asks for fits. tryWidth resizes the control and returns the size it last requested.
int SearchBoldWidth(int width, int height, FunctionRef<Size2(int width)> tryWidth);

struct SystemMetrics {
  int FrameX = 0;   // sizing-frame width
  int FrameY = 0;   // sizing-frame height
  int CaptionY = 0;
};

constexpr int BandWidth = 54;       // the coloured icon band at the left
constexpr int ButtonStripHeight = 36;

Size2 BoxSize(Size2 control, const SystemMetrics& metrics);

struct Rect2 {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// Where the text control sits inside a client area of the given size.
Rect2 PlaceTextControl(Size2 client, Size2 control);

constexpr int ButtonWidth = 70;
constexpr int ButtonHeight = 23;
// Button `slot` of `count`, laid out right to left from 10 pixels off the right edge.
Rect2 ButtonRect(Size2 client, int count, int slot);

// ---- Buttons and keyboard ------------------------------------------------------------------

struct ButtonSpec {
  int CaptionIndex = 0;  // item of the caption list
  int Result = 0;        // what the box returns when the button is pressed
};

// The buttons of the set in the low four bits of flags; sets 6 to 15 have none.
std::vector<ButtonSpec> ButtonSet(uint32_t flags);

// Index of the default button: bits 0xF00 modulo the button count; -1 without buttons.
int DefaultButtonIndex(uint32_t flags, int count);

// The next focus index, wrapping; from -1 when no button has the focus.
int StepFocus(int current, int delta, int count);

// The character after the first "&", else the first character; 0 for none.
char Accelerator(const std::string& caption);

// The last caption whose accelerator is `letter` ignoring case, -1 for none.
int MatchAcceleratorKey(const std::vector<std::string>& captions, char letter);

// The first caption of two or more characters whose second character is `typed` as typed or
// in upper case, -1 for none.
int MatchTypedCharacter(const std::vector<std::string>& captions, char typed);
