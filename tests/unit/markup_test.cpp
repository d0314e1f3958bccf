/*
 * Exercises the message-box helpers through table-driven gtest cases. They cover markup parsing
 * into plain text with bold runs, headings and flags chosen by mode and charset, text-control and
 * box geometry, button sets and the default button, and focus and accelerator keys. Each row feeds
 * one helper and compares its result, and SCOPED_TRACE or a streamed value names the failing row.
 * The helpers are called as plain functions. The width search is the exception: it takes a
 * callback, and the test records each call to check the order of widths tried.
 */
#include "ui/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Runs = std::vector<std::pair<int, int>>;

// Flattens the parsed runs into (Start, End) pairs so a whole run list compares with one
// EXPECT_EQ. End is exclusive: "x<B>bold</B>y" gives (1, 5) over the four bold characters of
// "xboldy".
Runs RunsOf(const MarkupText& m) {
  Runs out;
  for (const BoldRun& r : m.Runs) out.emplace_back(r.Start, r.End);
  return out;
}

// One parsing row: Input is the raw markup, Text the expected plain text, and Bold the expected
// runs as offsets into Text.
struct MarkupCase {
  const char* Name;
  std::string Input;
  std::string Text;
  Runs Bold;
};

TEST(MsgBoxMarkup, TurnsMarkupIntoPlainTextAndBoldRuns) {
  // In the parsed strings, only two backslashes followed by lower-case n or t make a break or tab,
  // while <P> and <T> work in either case. Bold tags of any case mix pair up. Stray closings and
  // unmatched openings vanish from Text. A second opening inside a run joins it, and empty runs
  // are not recorded. "<<" drops its extra "<" only at the very start and only before lower-case
  // b. Text formed once markup is removed, as in "<<P>B>", is not parsed again.
  const std::vector<MarkupCase> cases = {
      {"plain", "Hello", "Hello", {}},
      {"escaped breaks and tabs", "a\\\\nb\\\\tc", "a\r\nb\tc", {}},
      {"single backslash is no markup", "a\\nb\\tc", "a\\nb\\tc", {}},
      {"upper-case escape is no markup", "a\\\\Nb\\\\Tc", "a\\\\Nb\\\\Tc", {}},
      {"paragraph and tab any case", "a<P>b<p>c<T>d<t>e", "a\r\nb\r\nc\td\te", {}},
      {"bold run", "x<B>bold</B>y", "xboldy", {{1, 5}}},
      {"lower opening, upper closing", "<b>ab</B>c", "abc", {{0, 2}}},
      {"upper opening, lower closing", "c<B>ab</b>", "cab", {{1, 3}}},
      {"offsets after breaks", "<P><B>x</B>", "\r\nx", {{2, 3}}},
      {"two runs", "<B>a</B>-<b>bc</b>", "a-bc", {{0, 1}, {2, 4}}},
      {"stray closing removed", "a</B>b", "ab", {}},
      {"stray closing before a run keeps final offsets", "a</b>b<B>c</B>", "abc", {{2, 3}}},
      {"unmatched opening removed, no run", "a<B>b", "ab", {}},
      {"opening inside a run folds into it", "<B>a<B>b</B>c", "abc", {{0, 2}}},
      {"empty run records nothing", "a<B></B>b", "ab", {}},
      {"heading escape at start", "<<b>Head</b>", "Head", {{0, 4}}},
      {"heading escape only exact", "<<B>x</B>", "<x", {{1, 2}}},
      {"heading escape only at start", "a<<b>x</b>", "a<x", {{2, 3}}},
      {"lone angle brackets stay", "1 < 2 > 0 <DRIVE>", "1 < 2 > 0 <DRIVE>", {}},
      {"tags split by markup", "<<P>B>", "<\r\nB>", {}},
  };
  // Rows parse independently, and SCOPED_TRACE adds the row's name to any failure below it.
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MarkupText m = ParseMarkup(c.Input);
    EXPECT_EQ(m.Text, c.Text);
    EXPECT_EQ(RunsOf(m), c.Bold);
  }
}

// Offsets are held to 16 bits. The first run, covering 70000 characters, is clipped to end at
// 0xFFFF, and the "y" run, which starts past that, is dropped. Text still keeps all 70001
// characters.
TEST(MsgBoxMarkup, RunsBeyondSixteenBitsAreDroppedOrClipped) {
  std::string longText(70000, 'x');
  MarkupText m = ParseMarkup("<B>" + longText + "</B><B>y</B>");
  EXPECT_EQ(m.Text.size(), 70001u);
  EXPECT_EQ(RunsOf(m), (Runs{{0, 0xFFFF}}));
}

// Mode 0 builds markup that parses to the heading, a blank line, the body and a final break, with
// the heading as the one bold run. Only the exact captions Attention, Error and Confirm are
// upper-cased; any other caption is kept as written.
TEST(MsgBoxMarkup, ModeZeroPutsTheCaptionAboveAsBoldHeading) {
  struct Case {
    std::string Caption;
    std::string Heading;
  } cases[] = {
      {"Attention", "ATTENTION"},
      {"Error", "ERROR"},
      {"Confirm", "CONFIRM"},
      {"Setup Notice", "Setup Notice"},
      {"attention", "attention"},   // only the standard captions as written
      {"Attent", "Attent"},         // part of a standard caption is not one
      {"Error|Attention", "Error|Attention"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption);
    MarkupText m = ParseMarkup(BoxMarkup(0, "Body", c.Caption));
    EXPECT_EQ(m.Text, c.Heading + "\r\n\r\nBody\r\n");
    EXPECT_EQ(RunsOf(m), (Runs{{0, static_cast<int>(c.Heading.size())}}));
  }
  // Any mode other than 0, including 0x12345, returns the body alone, with no heading and no
  // markup.
  for (intptr_t mode : {1, 2, 0x12345}) EXPECT_EQ(BoxMarkup(mode, "Body", "Error"), "Body");
}

TEST(MsgBoxMarkup, FlagsForCharsetAndMode) {
  // Input bits such as 0x24 are kept and MbSystemModalBits is added in each row. Of the charsets
  // tried, only 177 and 178 add the right-to-left pair, whatever the mode, and mode 2 also adds
  // MbCloseGreyed.
  const uint32_t rtl = MbRightAligned | MbRtlReading;
  struct Case {
    intptr_t Mode;
    uint8_t Charset;
    uint32_t In;
    uint32_t Out;
  } cases[] = {
      {1, 1, 0x24, 0x24 | MbSystemModalBits},
      {1, 177, 0x24, 0x24 | rtl | MbSystemModalBits},
      {1, 178, 0, rtl | MbSystemModalBits},
      {1, 179, 0, MbSystemModalBits},
      {2, 0, 0x30, 0x30 | MbCloseGreyed | MbSystemModalBits},
      {0, 177, 0, rtl | MbSystemModalBits},
  };
  for (const Case& c : cases) EXPECT_EQ(BoxFlags(c.Mode, c.Charset, c.In), c.Out) << c.Mode;
}

TEST(MsgBoxGeometry, MeasuredLines) {
  using Lines = std::vector<std::string>;
  // An empty text yields one line holding a single space. Lines split only on "\r\n", and a
  // trailing "\r\n" adds no empty line, while a lone "\n" or "\r" stays inside its line.
  EXPECT_EQ(MeasuredLines(""), (Lines{" "}));
  EXPECT_EQ(MeasuredLines("one"), (Lines{"one"}));
  EXPECT_EQ(MeasuredLines("a\r\nb\r\n"), (Lines{"a", "b"}));
  EXPECT_EQ(MeasuredLines("a\r\n\r\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(MeasuredLines("a\r\n\r\n"), (Lines{"a", ""}));
  EXPECT_EQ(MeasuredLines("a\nb\r"), (Lines{"a\nb\r"}));
}

TEST(MsgBoxGeometry, LineHeightAddsAPixelForOneFace) {
  // The extra leading is added as given. One more pixel is added only for the face "MS PGothic",
  // matched without regard to case or surrounding spaces. "MS Gothic" and longer names such as "MS
  // PGothic UI" get none.
  EXPECT_EQ(LineHeight(13, 0, "Tahoma"), 13);
  EXPECT_EQ(LineHeight(13, 2, "Tahoma"), 15);
  EXPECT_EQ(LineHeight(12, 0, "MS PGothic"), 13);
  EXPECT_EQ(LineHeight(12, 0, "  ms pgothic "), 13);
  EXPECT_EQ(LineHeight(12, 0, "MS Gothic"), 12);
  EXPECT_EQ(LineHeight(12, 0, "MS PGothic UI"), 12);
}

// Width is the widest extent plus 20, capped at 610, so 589 gives 609 and 590 gives 610. Each line
// takes extent / 600 + 1 rows, even a zero-width one. So 650 takes 2 rows, 1250 takes 3 (42 at
// height 14), and 599 with 600 takes 1 + 2 = 3 rows of 10.
TEST(MsgBoxGeometry, TextControlSizeFromLineExtents) {
  struct Case {
    const char* Name;
    std::vector<int> Extents;
    int LineHeight;
    int Width;
    int Height;
  } cases[] = {
      {"one short line", {100}, 13, 120, 13},
      {"widest line wins, every line counts", {50, 200, 0}, 13, 220, 39},
      {"exactly below the cap", {589}, 13, 609, 13},
      {"capped at 600", {590}, 13, 610, 13},
      {"long line wraps once", {650}, 13, 610, 26},
      {"long line wraps twice", {1250}, 14, 610, 42},
      {"wrap counts from 600", {599, 600}, 10, 610, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Size2 s = TextControlSize(c.Extents, c.LineHeight);
    EXPECT_EQ(s.Width, c.Width);
    EXPECT_EQ(s.Height, c.Height);
  }
}

// The search starts at the requested width and adds 10 until the control reports the requested
// height. Here 39 comes back below 330, so 300, 310, 320 and 330 are tried and 330 is returned.
TEST(MsgBoxGeometry, BoldWidthSearchStopsWhenTheRequestedHeightFits) {
  // A control whose content needs 330 pixels before it fits on 2 rows of 13.
  std::vector<int> tried;
  auto control = [&](int width) {
    tried.push_back(width);
    return Size2{width, width >= 330 ? 26 : 39};
  };
  EXPECT_EQ(SearchBoldWidth(300, 26, control), 330);
  EXPECT_EQ(tried, (std::vector<int>{300, 310, 320, 330}));
}

// When the height never fits, 21 widths are tried, and the result is ten past the widest width the
// control reported. Here that is 777 from the fifth call, which gives 787.
TEST(MsgBoxGeometry, BoldWidthSearchGivesUpWithTheWidestRequestPlusTen) {
  int calls = 0;
  auto neverFits = [&](int width) {
    ++calls;
    return Size2{calls == 5 ? 777 : width - 5, 100};
  };
  EXPECT_EQ(SearchBoldWidth(300, 26, neverFits), 787);
  EXPECT_EQ(calls, 21);

  // Requests narrower than the measured width: the measured width is the floor.
  EXPECT_EQ(SearchBoldWidth(300, 26, [](int) { return Size2{10, 100}; }), 310);
}

TEST(MsgBoxGeometry, BoxSizeMargins) {
  // Width is the control plus 54, plus 64 (128 when the control is narrower than 200), plus 8, and
  // never below 360. Height is the control plus 36, plus 90 when under 39 high or 64 from 39 on,
  // plus 8 and 18.
  const SystemMetrics m{4, 4, 18};
  struct Case {
    Size2 Control;
    int Width;
    int Height;
  } cases[] = {
      {{610, 26}, 610 + 54 + 64 + 8, 26 + 36 + 90 + 8 + 18},   // short: vertical 45
      {{610, 39}, 610 + 54 + 64 + 8, 39 + 36 + 64 + 8 + 18},   // from 39 on: 32
      {{199, 100}, 199 + 54 + 128 + 8, 100 + 36 + 64 + 8 + 18},  // narrow: 64
      {{100, 13}, 360, 13 + 36 + 90 + 8 + 18},                  // at least 360
      {{200, 100}, 360, 100 + 36 + 64 + 8 + 18},               // 200 + 54 + 64 + 8 = 326
      {{300, 100}, 300 + 54 + 64 + 8, 100 + 36 + 64 + 8 + 18},
  };
  for (const Case& c : cases) {
    Size2 s = BoxSize(c.Control, m);
    EXPECT_EQ(s.Width, c.Width) << c.Control.Width << "x" << c.Control.Height;
    EXPECT_EQ(s.Height, c.Height) << c.Control.Width << "x" << c.Control.Height;
  }
}

TEST(MsgBoxGeometry, TextControlPlacement) {
  // Client 736 x 188 (a 610 x 26 control in a box with 45-pixel vertical margins).
  Rect2 r = PlaceTextControl({736, 188}, {610, 26});
  // Spare space left of the reserved 54 pixels and above the reserved 36 at the bottom is halved
  // with integer division. The control's height then runs from Y down to 39 pixels above the
  // client's bottom edge.
  EXPECT_EQ(r.X, 90);   // (736 - 54 - 610) / 2 + 54
  EXPECT_EQ(r.Y, 63);   // (188 - 36 - 26) / 2
  EXPECT_EQ(r.Width, 610);
  EXPECT_EQ(r.Height, 188 - 63 - 39);
  // Odd spare space rounds toward zero.
  Rect2 odd = PlaceTextControl({101, 100}, {40, 20});
  // (101 - 54 - 40) / 2 = 3, then 54 is added back; (100 - 36 - 20) / 2 = 22.
  EXPECT_EQ(odd.X, 3 + 54);
  EXPECT_EQ(odd.Y, 22);
}

TEST(MsgBoxGeometry, ButtonsRunRightToLeftFromTheEdge) {
  const Size2 client{400, 150};
  struct Case {
    int Count;
    int Slot;
    int X;
  } cases[] = {{1, 0, 320}, {2, 0, 250}, {2, 1, 320}, {3, 0, 180}, {3, 1, 250}, {3, 2, 320}};
  for (const Case& c : cases) {
    Rect2 r = ButtonRect(client, c.Count, c.Slot);
    EXPECT_EQ(r.X, c.X) << c.Count << "/" << c.Slot;
    EXPECT_EQ(r.Y, 121);
    EXPECT_EQ(r.Width, 70);
    EXPECT_EQ(r.Height, 23);
  }
}

TEST(MsgBoxButtons, SetsCaptionsAndResults) {
  using Pairs = std::vector<std::pair<int, int>>;
  auto specs = [](uint32_t flags) {
    Pairs out;
    // Each pair is a caption index and the result the button returns; set 3, for example, gives
    // captions 2, 3 and 1, returning 6, 7 and 2.
    for (const ButtonSpec& b : ButtonSet(flags)) out.emplace_back(b.CaptionIndex, b.Result);
    return out;
  };
  EXPECT_EQ(specs(0), (Pairs{{0, 1}}));
  EXPECT_EQ(specs(1), (Pairs{{0, 1}, {1, 2}}));
  EXPECT_EQ(specs(2), (Pairs{{4, 3}, {5, 4}, {6, 5}}));
  EXPECT_EQ(specs(3), (Pairs{{2, 6}, {3, 7}, {1, 2}}));
  EXPECT_EQ(specs(0x24), (Pairs{{2, 6}, {3, 7}}));  // icon bits do not matter
  EXPECT_EQ(specs(5), (Pairs{{5, 4}, {1, 2}}));
  // Values 6 to 15 in the set bits give no buttons at all, so callers must handle an empty set.
  for (uint32_t set = 6; set <= 15; ++set) EXPECT_TRUE(ButtonSet(set).empty()) << set;
}

TEST(MsgBoxButtons, DefaultButtonIsTakenModuloTheCount) {
  struct Case {
    uint32_t Flags;
    int Count;
    int Index;
  } cases[] = {{0x000, 2, 0}, {0x100, 2, 1}, {0x200, 2, 0}, {0x200, 3, 2},
               {0x300, 3, 0}, {0xF00, 2, 1}, {0x1200, 3, 2}, {0x100, 0, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(DefaultButtonIndex(c.Flags, c.Count), c.Index) << std::hex << c.Flags;
}

TEST(MsgBoxKeys, FocusStepsWrapAround) {
  struct Case {
    int Current;
    int Delta;
    int Count;
    int Next;
  } cases[] = {{0, 1, 3, 1}, {2, 1, 3, 0}, {0, -1, 3, 2}, {-1, 1, 3, 0},
               {-1, -1, 3, 1}, {-1, -1, 2, 0}, {0, 1, 1, 0}, {0, 1, 0, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(StepFocus(c.Current, c.Delta, c.Count), c.Next) << c.Current << c.Delta << c.Count;
}

TEST(MsgBoxKeys, Accelerators) {
  // The accelerator is the character after the first '&', case kept, as "a&b&c" gives 'b'. A
  // caption with no '&' answers with its first character. A final '&' or an empty caption gives 0.
  EXPECT_EQ(Accelerator("&Yes"), 'Y');
  EXPECT_EQ(Accelerator("Save &As"), 'A');
  EXPECT_EQ(Accelerator("Ja"), 'J');
  EXPECT_EQ(Accelerator("a&b&c"), 'b');
  EXPECT_EQ(Accelerator("End&"), 0);
  EXPECT_EQ(Accelerator(""), 0);

  const std::vector<std::string> german = {"Ja", "&Nein", "Abbrechen"};
  // Keys match regardless of case, so 'n' finds "&Nein", and captions without '&' answer to their
  // first letter.
  EXPECT_EQ(MatchAcceleratorKey(german, 'J'), 0);
  EXPECT_EQ(MatchAcceleratorKey(german, 'n'), 1);
  EXPECT_EQ(MatchAcceleratorKey(german, 'A'), 2);
  EXPECT_EQ(MatchAcceleratorKey(german, 'X'), -1);
  // Several with the same letter: the last one wins.
  EXPECT_EQ(MatchAcceleratorKey({"&Retry", "&Rerun", "&Cancel"}, 'R'), 1);
  EXPECT_EQ(MatchAcceleratorKey({"", "", ""}, 0), -1);
}

TEST(MsgBoxKeys, TypedCharacterMatchesTheSecondCharacterFirstSlotFirst) {
  // Only each caption's second character is compared, which is the letter after a leading '&', so
  // 'e' in "&Yes" finds nothing. Slots are tried in order and the first hit wins. A one-character
  // caption such as "&" is passed over.
  const std::vector<std::string> captions = {"&Yes", "&No", "&Cancel"};
  EXPECT_EQ(MatchTypedCharacter(captions, 'y'), 0);
  EXPECT_EQ(MatchTypedCharacter(captions, 'N'), 1);
  EXPECT_EQ(MatchTypedCharacter(captions, 'c'), 2);
  EXPECT_EQ(MatchTypedCharacter(captions, 'e'), -1);
  // As typed or upper-cased only: a lower-case second character is not hit by upper case.
  EXPECT_EQ(MatchTypedCharacter({"ja"}, 'A'), -1);
  EXPECT_EQ(MatchTypedCharacter({"ja"}, 'a'), 0);
  EXPECT_EQ(MatchTypedCharacter({"&R1", "&R2"}, 'r'), 0);
  EXPECT_EQ(MatchTypedCharacter({"&", "&O"}, 'o'), 1);
}

}  // namespace
