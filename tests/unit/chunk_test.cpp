/*
 * Checks the package chunk helpers: zlib inflation into a string with an optional pump callback
 * and an optional output bound, the text of zlib error codes, splitting a record at its first NUL,
 * the entry-name check and the naming of numbered volume files. DecompressChunk returns an
 * EZLibError that tests false on success and true on failure. The output is expected empty after a
 * data error or a refused bound.
 */
#include "package/chunk.h"

#include <gtest/gtest.h>

#include "pack_test_util.h"

namespace {

TEST(DecompressChunk, RoundTripsWhatCompressChunkMade) {
  const std::string cases[] = {
      "",
      "|a.txt|0|",
      std::string("|b|1|\0payload", 13),
      RandomBytes(300000, 1),         // incompressible: output about the input size
      std::string(3 << 20, 'z'),      // tiny input, large output
  };
  for (const std::string& data : cases) {
    // Level 0 stores the data without compression, so stored blocks are covered as well as
    // compressed ones.
    for (int level : {0, 1, 9}) {
      std::string packed = Compressed(data, level);
      EXPECT_EQ(Inflated(packed), data) << data.size() << " bytes, level " << level;
    }
  }
}

// A small stream that inflates to many mebibytes must not grow its buffer in small fixed steps:
// every step re-copies the output, and the inflate calls (one pump each) would run into the
// thousands.
TEST(DecompressChunk, GrowsGeometricallyAndPumpsBetweenSteps) {
  // 16 MiB of zero bytes packs below 64 KiB, so nearly all the work is growing the output.
  const std::string data(16 << 20, '\0');
  std::string packed = Compressed(data, 9);
  ASSERT_LT(packed.size(), 64u << 10);
  int pumps = 0;
  std::string out;
  // The callback counts how often DecompressChunk hands control back between inflate steps.
  EXPECT_FALSE(DecompressChunk(packed, out, [&] { ++pumps; }));
  EXPECT_EQ(out, data);
  EXPECT_GE(pumps, 8);   // inflated in bounded steps, pumping in between
  EXPECT_LE(pumps, 40);  // about one step per MiB plus the doublings
}

TEST(DecompressChunk, CorruptStreamsGiveDataError) {
  std::string good = Compressed(RandomBytes(1000, 2) + std::string(5000, 'x'), 6);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string badHeader = good, badAdler = good, badBody = good;
  badHeader[1] ^= 0x01;                   // header check fails
  badAdler[badAdler.size() - 1] ^= 0x55;  // Adler-32 check fails
  badBody[2] = char(0xFF);                // invalid block type
  const Case cases[] = {{"header", badHeader},
                        {"adler", badAdler},
                        {"block type", badBody},
                        {"not zlib", "this is plain text, not a zlib stream"}};
  for (const Case& c : cases) {
    // Pre-filling the output shows that a failed call empties it rather than leaving old text
    // behind.
    std::string out = "left over";
    EZLibError e = DecompressChunk(c.bytes, out);
    EXPECT_EQ(e.Code, -3) << c.what;
    EXPECT_EQ(e.Text(), "data error") << c.what;
    EXPECT_EQ(out, "") << c.what;
  }
}

TEST(DecompressChunk, StreamWithoutItsEndIsAnError) {
  std::string packed = Compressed(RandomBytes(20000, 3), 9);
  // Every cut must fail: from nothing, through only the two header bytes, to all but the last
  // byte. A stream that never reaches its end is incomplete data, not a short success.
  for (size_t keep : {size_t(0), size_t(2), packed.size() / 2, packed.size() - 1}) {
    std::string out;
    EXPECT_TRUE(DecompressChunk(packed.substr(0, keep), out)) << "kept " << keep;
  }
}

// The fourth argument caps the output size. An exact fit passes, and one byte less fails with the
// text of code -4. A cap of 0 still admits an empty stream but not a one-byte one.
TEST(DecompressChunk, OutputBeyondTheBoundIsRefused) {
  const std::string data(1 << 20, 'a');
  std::string packed = Compressed(data, 9);
  std::string out;
  EXPECT_FALSE(DecompressChunk(packed, out, {}, data.size()));  // exactly at the bound
  EXPECT_EQ(out, data);
  EZLibError e = DecompressChunk(packed, out, {}, data.size() - 1);
  EXPECT_EQ(e.Text(), "insufficient memory");
  EXPECT_EQ(out, "");
  EXPECT_TRUE(DecompressChunk(Compressed("x", 9), out, {}, 0));
  EXPECT_FALSE(DecompressChunk(Compressed("", 9), out, {}, 0));
  EXPECT_EQ(out, "");
}

// Codes -1 to -6 are zlib's Z_ERRNO through Z_VERSION_ERROR.
TEST(ZLibErrorText, NamesEveryZlibCode) {
  const std::pair<int, const char*> cases[] = {
      {-1, "file error"},          {-2, "stream error"}, {-3, "data error"},
      {-4, "insufficient memory"}, {-5, "buffer error"}, {-6, "incompatible version"}};
  for (auto [code, text] : cases) EXPECT_EQ(ZLibErrorText(code), text) << code;
}

// A record with no NUL puts everything into content and leaves the header empty. Later NULs stay
// inside content, and both outputs are overwritten in every case.
TEST(SplitRecord, CutsAtTheFirstNul) {
  struct Case {
    std::string record, header, content;
  };
  const Case cases[] = {
      {std::string("|a|1|\0body", 10), "|a|1|", "body"},
      {std::string("|a|1|\0x\0y", 9), "|a|1|", std::string("x\0y", 3)},
      {std::string("|a|1|\0", 6), "|a|1|", ""},
      {"no separator", "", "no separator"},
      {std::string("\0rest", 5), "", "rest"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string header = "stale", content = "stale";
    SplitRecord(c.record, header, content);
    EXPECT_EQ(header, c.header);
    EXPECT_EQ(content, c.content);
  }
}

// Reserved device words inside longer names, COM10 and LPT10, and names that start with or contain
// two dots are accepted.
TEST(IsSafeEntryName, AcceptsPlainRelativeNames) {
  for (const char* name : {"setup.exe", "a\\b.txt", "sub/dir/file", "Engine.exe", "icon.d\\x",
                           "COM10", "LPT10.txt", "..a", "a..b", "x", "CONSOLE.txt", "nul_file",
                           "name with blanks.txt", ".hidden"}) {
    EXPECT_TRUE(IsSafeEntryName(name)) << name;
  }
}

// Refused names include absolute, drive and UNC paths and "." or ".." parts. So are reserved
// device names even with an extension or a trailing blank, characters Windows forbids, control
// characters, a trailing dot or blank in any part, empty parts and a colon.
TEST(IsSafeEntryName, RefusesNamesThatLeaveTheFolderOrWindowsCannotHold) {
  const char* refused[] = {
      "",            "\\abs.txt",    "/abs.txt",       "C:file",        "C:\\x\\y",
      "\\\\srv\\share\\f", "..",     "..\\up.txt",     "a\\..\\..\\b",  "a/../b",
      "a\\..",       ".",            "a\\.\\b",        "CON",           "con.txt",
      "sub\\NUL.log", "aux",         "PRN.x.y",        "COM1",          "lpt9.dat",
      "CONOUT$",     "file:stream",  "a<b",            "a>b",           "a\"b",
      "a|b",         "a?b",          "a*b",            "tab\there",     "new\nline",
      "trailing.",   "blank ",       "dir.\\f",        "dir \\f",       "a\\\\b",
      "a\\",           "CON .txt",   "con.d\\x",   "LPT0.txt",      "sub\\COM\xB9"};
  for (const char* name : refused) EXPECT_FALSE(IsSafeEntryName(name)) << name;
  EXPECT_FALSE(IsSafeEntryName(std::string(300, 'a')));
  EXPECT_FALSE(IsSafeEntryName(std::string("a\0b", 3)));
}

// VolumeBaseName strips one trailing ".001", so "data.001x", "x.Z001" and a bare "001" keep their
// names, and "a.001.001" loses only the last one. VolumeFileName adds the volume as at least three
// digits: 10 becomes ".010" and 1000 becomes ".1000".
TEST(VolumeNames, FollowTheNumberingOfTheSet) {
  struct Case {
    const char* source;
    int volume;
    const char* expected;
  };
  const Case cases[] = {
      {"setup.exe", 2, "setup.exe.002"},       {"setup.exe.001", 2, "setup.exe.002"},
      {"data.001x", 2, "data.001x.002"},       {"setup.exe", 10, "setup.exe.010"},
      {"setup.exe", 999, "setup.exe.999"},     {"setup.exe", 1000, "setup.exe.1000"},
      {"SETUP.EXE.001", 3, "SETUP.EXE.003"},   {"x.Z001", 2, "x.Z001.002"},
      {"dir\\s.exe.001", 12, "dir\\s.exe.012"}, {"a.001.001", 2, "a.001.002"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VolumeFileName(VolumeBaseName(c.source), c.volume), c.expected) << c.source;
  EXPECT_EQ(VolumeBaseName("setup.exe.001"), "setup.exe");
  EXPECT_EQ(VolumeBaseName("setup.EXE.001"), "setup.EXE");
  EXPECT_EQ(VolumeBaseName("001"), "001");
}
}  // namespace
