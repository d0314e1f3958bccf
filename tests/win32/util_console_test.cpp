/*
 * Checks how console text reaches a viewer window and how debug and agent log output is written.
 * ConsoleWrite fills a buffer that goes to the viewer in pieces of at most 128 characters when
 * full or flushed, and ConsoleLine, ConsolePidLine and ReportException build lines on top of it.
 * DebugOutTo picks its targets by a mode number. Agent log lines are formatted by FormatLogLine
 * and written only while the log is enabled. The last test uses a window of the viewer's class
 * that never answers, to show that such a viewer costs a wait only once.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util_viewer.h"

namespace {

// Distinct letters per position: atoms ignore letter case and are shared, so a text that
// repeats one another test sent could come back with the other's spelling.
std::string Sample(size_t size, char first) {
  // Letters cycle through 23 codes from the first one, so Sample(300, 'A') runs 'A'..'W' and then
  // starts over at 'A'.
  std::string text;
  for (size_t i = 0; i < size; ++i) text += static_cast<char>(first + i % 23);
  return text;
}

// 300 characters plus the newline ConsoleLine adds come out as 128 + 128 + 45.
TEST(Console, LongLineArrivesCompleteInOrderInPiecesOf128) {
  TestViewer viewer;
  std::string line = Sample(300, 'A');
  ConsoleLine(line);
  ASSERT_EQ(viewer.Pieces().size(), 3u);
  for (const std::string& piece : viewer.Pieces()) EXPECT_LE(piece.size(), 128u);
  EXPECT_EQ(viewer.Pieces()[0].size(), 128u);
  EXPECT_EQ(viewer.Text(), line + "\n");
}

// Text shorter than a piece is held back entirely until ConsoleFlush.
TEST(Console, WritesStayBufferedUntilFullOrFlushed) {
  TestViewer viewer;
  ConsoleWrite("first part ");
  ConsoleWrite("second part");
  EXPECT_TRUE(viewer.Pieces().empty());
  ConsoleFlush();
  ASSERT_EQ(viewer.Pieces().size(), 1u);
  EXPECT_EQ(viewer.Pieces()[0], "first part second part");
  ConsoleFlush();  // an empty buffer delivers nothing
  EXPECT_EQ(viewer.Pieces().size(), 1u);
}

// 100 + 100 characters pass the 128 mark once: that piece takes all of a and the first 28 of b,
// and the other 72 wait for the flush.
TEST(Console, PiecesFillUpAcrossSeveralWrites) {
  TestViewer viewer;
  std::string a = Sample(100, 'a'), b = Sample(100, 'D');
  ConsoleWrite(a);
  ConsoleWrite(b);
  ASSERT_EQ(viewer.Pieces().size(), 1u);
  EXPECT_EQ(viewer.Pieces()[0], a + b.substr(0, 28));
  ConsoleFlush();
  EXPECT_EQ(viewer.Text(), a + b);
}

TEST(Console, PidLineStartsWithTheProcessId) {
  TestViewer viewer;
  ConsolePidLine(" ==== unit probe ==== ");
  EXPECT_EQ(viewer.Text(), IntToStr(GetCurrentProcessId()) + " ==== unit probe ==== \n");
}

// Each bracket is written only when its part is non-empty, so three empty parts leave just the
// dashes and the newline.
TEST(Console, ReportExceptionLeavesOutEmptyParts) {
  struct Case {
    std::string method, remark, error, expected;
  };
  const Case cases[] = {
      {"YieldX", "", "bad thing", " ---  [ Method = YieldX ]  [ ErrMsg = bad thing ] \n"},
      {"Utils.GetExeVersion()", "c:\\x.exe", "",
       " ---  [ Method = Utils.GetExeVersion() ]  [ Remark = c:\\x.exe ] \n"},
      {"", "", "", " --- \n"},
  };
  for (const Case& c : cases) {
    TestViewer viewer;
    ReportException(c.method, c.remark, c.error);
    EXPECT_EQ(viewer.Text(), c.expected) << c.method;
  }
}

// Mode 0 sends to the viewer only, so with no viewer nothing lands anywhere, and plain console
// lines never create the debug file either.
TEST(Console, NoViewerNoFileInViewerMode) {
  std::string file = TempDir(true) + "ondrix_debug_mode0.txt";
  DeleteFileA(file.c_str());
  DebugOutTo("nobody listens\n", 0, file);  // no viewer window exists here
  EXPECT_FALSE(FileExists(file));
  DeleteFileA(DebugFileName);
  ConsoleLine("the built-in mode writes no file");
  EXPECT_FALSE(FileExists(DebugFileName));
}

// Mode 1 writes only to the file, appending and turning each line end into CR LF. Mode 2 reaches
// both the viewer and the file, and mode 3 sends nothing to the viewer.
TEST(Console, FileModeWritesCrLfLineEndsAndAppends) {
  std::string file = TempDir(true) + "ondrix_debug_mode1.txt";
  DeleteFileA(file.c_str());
  TestViewer viewer;
  DebugOutTo("one\ntwo\r\n", 1, file);
  DebugOutTo("three\rfour", 1, file);
  EXPECT_EQ(ReadFilePart(file, 0, false, 0), "one\r\ntwo\r\nthree\r\nfour");
  EXPECT_TRUE(viewer.Pieces().empty());
  DebugOutTo("both", 2, file);
  EXPECT_EQ(viewer.Text(), "both");
  EXPECT_EQ(ReadFilePart(file, 0, false, 0), "one\r\ntwo\r\nthree\r\nfourboth");
  DebugOutTo("neither", 3, file);
  EXPECT_EQ(viewer.Text(), "both");
  DeleteFileA(file.c_str());
}

// A lone LF or a lone CR each becomes CR LF, while an existing CR LF stays one line end. "\n\r" is
// therefore two line ends, and "\r\r\n\n" is three: CR, then CR LF, then LF.
TEST(Console, CrLfLineEnds) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"\n\r", "\r\n\r\n"},
      {"\r\r\n\n", "\r\n\r\n\r\n"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},  // a NUL byte is text, not a line end
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CrLfLineEnds(in), out) << in;
}

// The layout is timestamp, space, thread id right-aligned to five places (longer ids are not cut),
// indent, message. For id 7 that gives four spaces before the 7, and an empty message leaves the
// indent at the end.
TEST(AgentLog, FormatLogLine) {
  struct Case {
    unsigned threadId;
    std::string indent, message, expected;
  };
  const Case cases[] = {
      {4567, "   ", "Tick", "01/02/03 04:05:06  4567   Tick"},
      {456789, "   ", "Tick", "01/02/03 04:05:06 456789   Tick"},
      {12345, " X ", "Tick", "01/02/03 04:05:06 12345 X Tick"},
      {7, "   ", "", "01/02/03 04:05:06     7   "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatLogLine("01/02/03 04:05:06", c.threadId, c.indent, c.message), c.expected);
  }
}

TEST(AgentLog, FileNameIsTheXCopyLogBesideTheProgram) {
  EXPECT_EQ(AgentLogFileName(), ExeDir(true) + "X_ondrix_win32_tests.log");
}

// Two lines are written while enabled, and both carry the indent set at that moment. The line
// written while disabled must not even create the file.
TEST(AgentLog, WritesOnlyWhenEnabled) {
  std::string file = AgentLogFileName();
  DeleteFileA(file.c_str());
  SetAgentLogEnabled(false);
  LogLine("silent");
  EXPECT_FALSE(FileExists(file));

  SetAgentLogEnabled(true);
  SetLogIndent(" X ");
  LogLine("first");
  LogLine("");
  SetAgentLogEnabled(false);
  SetLogIndent("   ");

  std::string text = ReadFilePart(file, 0, false, 0);
  DeleteFileA(file.c_str());
  std::string id = IntToStr(GetCurrentThreadId());
  // The id is padded on the left to width 5 to match the log's alignment, e.g. "1234" becomes "
  // 1234".
  id.insert(0, id.size() < 5 ? 5 - id.size() : 0, ' ');
  size_t end = text.find("\r\n");
  ASSERT_NE(end, std::string::npos) << text;
  std::string first = text.substr(0, end), second = text.substr(end + 2);
  // 17 timestamp characters, one space, the padded id, the three-character indent and "first".
  ASSERT_EQ(first.size(), 17 + 1 + id.size() + 3 + 5) << first;
  EXPECT_EQ(first.substr(17), " " + id + " X first");
  // A line with an empty message still ends in the indent and CR LF.
  EXPECT_EQ(second.substr(17), " " + id + " X \r\n");
  SYSTEMTIME now;
  GetLocalTime(&now);
  char year[3];
  snprintf(year, sizeof year, "%02d", now.wYear % 100);
  // The timestamp holds the two-digit year at positions 6 and 7, with matching separators at 2 and
  // 5 and at 11 and 14.
  EXPECT_EQ(first.substr(6, 2), year);
  for (size_t digit : {0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16}) {
    EXPECT_TRUE(isdigit(static_cast<unsigned char>(first[digit]))) << first;
  }
  EXPECT_EQ(first[2], first[5]);
  EXPECT_EQ(first[11], first[14]);
}

}  // namespace

namespace {

// A window of the viewer's class whose thread never answers: any program can make one.
struct SilentViewer {
  // Manual-reset events: created tells the constructor the window exists, and done lets the thread
  // finish.
  HANDLE created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = nullptr;
  HWND window = nullptr;
  static DWORD WINAPI Run(void* self) {
    auto* v = static_cast<SilentViewer*>(self);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = ".OxDebug.";
    RegisterClassA(&wc);  // may be registered already by a test viewer
    v->window = CreateWindowA(".OxDebug.", "silent", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, wc.hInstance, nullptr);
    SetEvent(v->created);
    WaitForSingleObject(v->done, INFINITE);  // never dispatches a message
    DestroyWindow(v->window);
    return 0;
  }
  // The test can only use window once it exists, so this waits for creation, at most 10 seconds.
  SilentViewer() {
    thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    WaitForSingleObject(created, 10000);
  }
  // Signals done first, so the thread leaves its wait, destroys its own window and can be joined
  // before the handles close.
  ~SilentViewer() {
    SetEvent(done);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(created);
    CloseHandle(done);
  }
};

// The first line must spend at least a second waiting on the viewer that never answers. The next
// three together must finish in under a second, so the unanswering viewer is not waited on again.
TEST(Console, AViewerThatDoesNotAnswerIsNotWaitedForAgain) {
  SilentViewer silent;
  ASSERT_NE(silent.window, nullptr);
  DWORD start = GetTickCount();
  ConsoleLine("first line: the viewer keeps us waiting");
  const DWORD first = GetTickCount() - start;
  start = GetTickCount();
  for (int i = 0; i < 3; ++i) ConsoleLine("later line");
  const DWORD later = GetTickCount() - start;
  EXPECT_GE(first, 1000u) << "the silent viewer was not even asked";
  EXPECT_LT(later, 1000u) << "the silent viewer was waited for again";
}

}  // namespace
