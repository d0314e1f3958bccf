/*
 * Checks the pure helpers behind the information window: which links may be opened and how they
 * are logged, and the fonts for text and button. It also checks the rectangles for the text, the
 * button band and the window on screen. The layout functions take sizes and return rectangles, so
 * every position here can be worked out by hand.
 */
#include "ui/inform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LinkCase {
  const char* Name;
  std::string Link;
  bool Web;
};

// Only http and https links with a host are taken, after blanks are trimmed from both ends. The
// scheme matches in any letter case, and a blank, quote, control byte or DEL anywhere inside
// refuses the link.
TEST(InformLinks, OnlyWebPagesAreOpened) {
  const std::string longHost(MaxWebLinkLength - 8, 'a');
  const std::vector<LinkCase> cases = {
      {"http", "http://example.com/new", true},
      {"upper-case scheme", "HTTP://EXAMPLE.COM/NEW", true},
      {"mixed-case https", "hTtPs://example.com/a?b=c&d=e#f", true},
      {"https", "https://example.com", true},
      {"blanks at both ends", "  \thttps://example.com/x \r\n", true},
      {"longest allowed", "https://" + longHost, true},
      {"one past the longest", "https://" + longHost + "a", false},
      {"network share", "\\\\host\\share\\x.exe", false},
      {"local program", "C:\\Windows\\system32\\cmd.exe", false},
      {"file scheme", "file:///C:/x.exe", false},
      {"file scheme to a share", "file://host/share/x.exe", false},
      {"script", "javascript:alert(1)", false},
      {"mail", "mailto:a@example.com", false},
      {"ftp", "ftp://example.com/x", false},
      {"scheme look-alike", "httpx://example.com", false},
      {"one slash", "http:/example.com", false},
      {"scheme only", "http://", false},
      {"no host", "https:///c:/x.exe", false},
      {"backslash for a host", "http:\\\\host\\share", false},
      {"backslash after the scheme", "http://\\host\\share", false},
      {"empty", "", false},
      {"blanks only", "   \t ", false},
      {"blank inside", "https://example.com/a b", false},
      {"quote inside", "https://example.com/\" --flag", false},
      {"line break inside", "https://example.com/a\r\nb", false},
      {"control character inside", std::string("https://exa\x01mple.com"), false},
      {"delete inside", std::string("https://example.com/\x7F"), false},
      {"scheme in the middle", "see https://example.com", false},
  };
  for (const LinkCase& c : cases) EXPECT_EQ(IsWebLink(c.Link), c.Web) << c.Name;
}

TEST(InformLinks, LoggedLinksAreQuotedBoundedAndOnOneLine) {
  EXPECT_EQ(LinkForLog("\\\\host\\share\\x.exe"), "\"\\\\host\\share\\x.exe\"");
  // Each control byte becomes a question mark, so CR LF gives two.
  EXPECT_EQ(LinkForLog("a\r\nb\tc"), "\"a??b?c\"");
  EXPECT_EQ(LinkForLog(""), "\"\"");
  const std::string logged = LinkForLog(std::string(5000, 'x'));
  // The link is cut to 200 characters, with the ellipsis inside the quotes.
  EXPECT_EQ(logged, "\"" + std::string(200, 'x') + "...\"");
}

TEST(InformFonts, TahomaAndNoFaceGiveVerdanaForTheText) {
  struct Case {
    std::string Face;
    std::string Text;
  } cases[] = {{"Tahoma", "Verdana"},
               {"", "Verdana"},
               {"tahoma", "tahoma"},
               {"Tahoma ", "Tahoma "},
               {"Arial", "Arial"}};
  // Only the exact face Tahoma or an empty face is replaced: lower case or a trailing blank keeps
  // the face as given.
  for (const Case& c : cases) EXPECT_EQ(InformTextFace(c.Face), c.Text) << c.Face;
}

TEST(InformFonts, ButtonSizeOutsideOneTo72PointsGivesTheDefault) {
  struct Case {
    int Size;
    int Points;
  } cases[] = {{8, 8}, {1, 1}, {72, 72}, {0, 8}, {-3, 8}, {73, 8}, {100000, 8}};
  // Sizes from 1 to 72 points pass through; anything else gives 8.
  for (const Case& c : cases) EXPECT_EQ(InformButtonFontPoints(c.Size), c.Points) << c.Size;
}

void ExpectRect(const Rect2& r, Rect2 expected, const char* what) {
  EXPECT_EQ(r.X, expected.X) << what;
  EXPECT_EQ(r.Y, expected.Y) << what;
  EXPECT_EQ(r.Width, expected.Width) << what;
  EXPECT_EQ(r.Height, expected.Height) << what;
}

// The button is 160 by 25, its left edge at half the spare width rounded toward zero and its top
// 33 above the bottom: for 352 by 326, (352-160)/2 = 96 and 326-33 = 293. The text starts at x 3
// and is 3 narrower than the client. With a link it stops at the band top, 43 above the bottom and
// clamped at 0, so a 30-high client gives it height 0.
TEST(InformLayout, TextLeavesTheBandAndTheButtonIsCentredInIt) {
  struct Case {
    Size2 Client;
    bool Link;
    Rect2 Text;
    Rect2 Button;
  } cases[] = {
      {{352, 326}, true, {3, 0, 349, 283}, {96, 293, 160, 25}},
      {{353, 400}, true, {3, 0, 350, 357}, {96, 367, 160, 25}},  // odd spare width
      {{800, 600}, true, {3, 0, 797, 557}, {320, 567, 160, 25}},
      {{352, 326}, false, {3, 0, 349, 326}, {96, 293, 160, 25}},
      {{100, 30}, true, {3, 0, 97, 0}, {-30, -3, 160, 25}},  // smaller than the band
      {{0, 0}, false, {3, 0, 0, 0}, {-80, -33, 160, 25}},
  };
  for (const Case& c : cases) {
    const InformLayout layout = LayOutInform(c.Client, c.Link);
    ExpectRect(layout.Text, c.Text, "text");
    ExpectRect(layout.Button, c.Button, "button");
    EXPECT_EQ(layout.Button.Y, c.Client.Height - 33);
  }
  EXPECT_EQ(InformBandTop(326), 283);
}

// Each side is cut to the screen, raised to at least 200 by 120, then centred: 1024-360 = 664
// gives x 332. On a 150 by 100 screen the minimum wins, giving x -25 and y -10.
TEST(InformLayout, WindowIsCentredAndKeptOnTheScreen) {
  struct Case {
    const char* Name;
    Size2 Requested;
    Size2 Screen;
    Rect2 Window;
  } cases[] = {
      {"default size", {360, 360}, {1024, 768}, {332, 204, 360, 360}},
      {"odd spare rounds toward zero", {361, 359}, {1024, 768}, {331, 204, 361, 359}},
      {"wider than the screen", {5000, 300}, {1024, 768}, {0, 234, 1024, 300}},
      {"taller than the screen", {300, 5000}, {1024, 768}, {362, 0, 300, 768}},
      {"zero", {0, 0}, {1024, 768}, {412, 324, 200, 120}},
      {"negative", {-360, -1}, {1024, 768}, {412, 324, 200, 120}},
      {"screen below the minimum", {360, 360}, {150, 100}, {-25, -10, 200, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectRect(PlaceInformWindow(c.Requested, c.Screen), c.Window, c.Name);
  }
}

}  // namespace
