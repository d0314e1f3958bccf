/*
 * These tests exercise RunPiped and RunPipedWithin, which start a child process and fill a
 * TPipedResult with its captured standard output and error, its exit code and whether it was
 * stopped. Most cases run the fake_tasklist.exe copy from Tool(), whose options choose what it
 * writes, its exit code and how long it stays. The cases check the boolean result, the captured
 * text, the chunk callback, aborting, the time limit, a closed input and failures to start.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "process/process_win32.h"
#include "process_fixture.h"
#include "util/pump_win32.h"
#include "util/system_win32.h"

namespace {

class RunPipedTest : public ProcessTest {
protected:
  // The path comes from CopyProgram; the options passed to it (--stdout, --stderr, --exit, --bulk,
  // --linger-ms, --read-stdin) decide what the child writes, how it exits and how long it stays.
  std::string Tool() { return CopyProgram("fake_tasklist.exe", "tool", "tool.exe"); }
};

TEST_F(RunPipedTest, CapturesOutputOfAShellCommand) {
  TPipedResult r;
  EXPECT_TRUE(RunPiped("cmd.exe", "/c echo hello piped", SW_HIDE, nullptr, nullptr, 1, r));
  EXPECT_EQ(r.stdOut, "hello piped\r\n");
  EXPECT_EQ(r.stdErr, "");
  EXPECT_EQ(r.exitCode, 0u);
}

TEST_F(RunPipedTest, ExitCodeAndStandardError) {
  TPipedResult r;
  // A nonzero exit makes RunPiped return false even though the child ran and its output was
  // captured. The C++ literal passes backslash-r-backslash-n as text, and the expected standard
  // error holds a real CRLF.
  EXPECT_FALSE(RunPiped(Tool(), "--stdout=out --stderr=oops\\r\\n --exit=3", SW_HIDE, nullptr,
                        nullptr, 1, r));
  EXPECT_EQ(r.stdOut, "out");
  EXPECT_EQ(r.stdErr, "oops\r\n");
  EXPECT_EQ(r.exitCode, 3u);
  EXPECT_FALSE(r.stopped);  // it ended by itself
}

TEST_F(RunPipedTest, OutputLargerThanOneReadArrivesWhole) {
  TPipedResult r;
  EXPECT_TRUE(RunPiped(Tool(), "--stdout=head --bulk=100000", SW_HIDE, nullptr, nullptr, 1, r));
  // 100004 is the 4 bytes of "head" plus 100000 bulk bytes, and the "headx" prefix shows the bulk
  // is 'x'. Output this large must be gathered from several reads with nothing lost.
  EXPECT_EQ(r.stdOut.size(), 100004u);
  EXPECT_EQ(r.stdOut.substr(0, 5), "headx");
}

TEST_F(RunPipedTest, CommandWithABlankIsQuoted) {
  std::string tool = CopyProgram("fake_tasklist.exe", "with blank", "tool.exe");
  TPipedResult r;
  // The blanks around the path and the blank inside its folder name must not split the command. On
  // failure, stdErr is printed to show why.
  EXPECT_TRUE(RunPiped("  " + tool + " ", "--stdout=quoted", SW_HIDE, nullptr, nullptr, 1, r))
      << r.stdErr;
  EXPECT_EQ(r.stdOut, "quoted");
}

struct Collected {
  std::string text;
  int calls = 0;
  bool abortFirst = false;
};

// The callback receives userData unchanged and each chunk as it arrives. Setting abort asks
// RunPiped to stop the child; with abortFirst set, that happens after the very first chunk.
void Collect(void* userData, const std::string& chunk, bool& abort) {
  auto& collected = *static_cast<Collected*>(userData);
  collected.text += chunk;
  ++collected.calls;
  if (collected.abortFirst) abort = true;
}

TEST_F(RunPipedTest, CallbackSeesEveryChunkAndCanAbort) {
  Collected all;
  TPipedResult r;
  EXPECT_TRUE(RunPiped(Tool(), "--stdout=a --stderr=b", SW_HIDE, Collect, &all, 1, r));
  // Both streams reach the same callback, and their order is not fixed, so only the total size and
  // the presence of each letter are checked.
  EXPECT_EQ(all.text.size(), 2u);
  EXPECT_NE(all.text.find('a'), std::string::npos);
  EXPECT_NE(all.text.find('b'), std::string::npos);

  Collected stopper;
  stopper.abortFirst = true;
  int64_t start = MsClock();
  // Aborting must end a child that would otherwise linger for 30 s. Taking well under 5 s, exit
  // code 255 and only "first" collected prove it was stopped at once.
  EXPECT_FALSE(RunPiped(Tool(), "--stdout=first --linger-ms=30000", SW_HIDE, Collect, &stopper,
                        1, r));
  EXPECT_LT(MsClock() - start, 5000);
  EXPECT_EQ(r.exitCode, 255u);
  EXPECT_EQ(stopper.text, "first");
}

TEST_F(RunPipedTest, LimitEndsAHangingChild) {
  TPipedResult r;
  int64_t start = MsClock();
  // With a 300 ms limit the lingering child is stopped. The result is false, exitCode is 255, and
  // stopped is set, unlike a child that ends by itself.
  EXPECT_FALSE(RunPipedWithin(Tool(), "--linger-ms=30000", SW_HIDE, 300, nullptr, nullptr, 1, r));
  EXPECT_LT(MsClock() - start, 5000);
  EXPECT_EQ(r.exitCode, 255u);
  EXPECT_TRUE(r.stopped);
}

TEST_F(RunPipedTest, ChildReadingInputSeesItsEnd) {
  TPipedResult r;
  int64_t start = MsClock();
  // The child reads its standard input until the end. It can only print "eof" and finish well
  // before the 5000 ms limit, within 4000 ms, if the input pipe gives it an end at once.
  EXPECT_TRUE(RunPipedWithin(Tool(), "--empty --read-stdin", SW_HIDE, 5000, nullptr, nullptr, 1,
                             r));
  EXPECT_LT(MsClock() - start, 4000);
  EXPECT_EQ(r.stdOut, "eof");
}

TEST_F(RunPipedTest, StartFailures) {
  Collected seen;
  TPipedResult r;
  std::string missing = root_ + "\\missing.exe";
  // A missing program gives exit code 21. stdErr holds a reason, then " --- ", then the command
  // and its parameters, and the callback also receives that text with a CRLF appended.
  EXPECT_FALSE(RunPiped(missing, "--x", SW_HIDE, Collect, &seen, 1, r));
  EXPECT_EQ(r.exitCode, 21u);
  EXPECT_NE(r.stdErr.find(" --- " + missing + " --x"), std::string::npos) << r.stdErr;
  EXPECT_GT(r.stdErr.find(" --- "), 0u);  // a reason comes first
  EXPECT_EQ(seen.text, r.stdErr + "\r\n");

  // 32766 parameter characters plus "cmd.exe" pass the 32767-character Windows command-line limit.
  // The call is refused with this exact message, exit code 21 and no output.
  std::string longParams(32766, 'p');
  EXPECT_FALSE(RunPiped("cmd.exe", longParams, SW_HIDE, nullptr, nullptr, 1, r));
  EXPECT_EQ(r.exitCode, 21u);
  EXPECT_EQ(r.stdErr, "Command line is too long");
  EXPECT_EQ(r.stdOut, "");
}

}  // namespace
