/*
 * Tests the helpers that decide whether a running program is the wanted one. CleanProgramPath
 * trims spaces and one pair of enclosing quotes. SamePath compares case-insensitively after
 * trimming and never matches empty text. PathMatches compares the wanted full and short paths with
 * the candidate's, and under some TNameRule values it also accepts a match by file name alone.
 */
#include <gtest/gtest.h>

#include "process/path_match.h"

namespace {

TEST(ProcessPath, CleanProgramPath) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Outer spaces go first, then one matched pair of quotes, then the spaces inside them; a quote
  // without its partner stays with the text.
  const Case cases[] = {
      {"  C:\\App\\prog.exe ", "C:\\App\\prog.exe"},
      {"\"C:\\My App\\prog.exe\"", "C:\\My App\\prog.exe"},
      {" \" C:\\a.exe \" ", "C:\\a.exe"},
      {"\"\"C:\\a.exe\"\"", "\"C:\\a.exe\""},  // one pair only
      {"\"C:\\a.exe", "\"C:\\a.exe"},         // no closing quote: left alone
      {"\"", "\""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanProgramPath(c.in), c.out) << c.in;
}

TEST(ProcessPath, SamePath) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Whitespace-only paths count as empty, so they match nothing, not even each other.
  const Case cases[] = {
      {"C:\\App\\Prog.EXE", "c:\\app\\prog.exe", true},
      {" C:\\App\\prog.exe\t", "C:\\App\\prog.exe", true},
      {"C:\\App\\prog.exe", "C:\\Other\\prog.exe", false},
      {"", "", false},
      {"  ", "  ", false},
      {"", "prog.exe", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SamePath(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(ProcessPath, Matches) {
  const TWantedPath full{"C:\\Program Files\\Acme\\prog.exe", "C:\\PROGRA~1\\Acme\\prog.exe",
                         TNameRule::Off};
  const TWantedPath byName{full.path, full.shortPath, TNameRule::FileNames};
  const TWantedPath asGiven{full.path, full.shortPath, TNameRule::WantedAsGiven};
  const TWantedPath bareAsGiven{"PROG.exe", "", TNameRule::WantedAsGiven};
  const TWantedPath noShort{full.path, "", TNameRule::Off};
  const TWantedPath empty{"", "", TNameRule::FileNames};
  const TCandidatePath same{"c:\\program files\\acme\\PROG.EXE", ""};
  const TCandidatePath sameByShort{"\\\\?\\odd form", "C:\\PROGRA~1\\ACME\\PROG.EXE"};
  const TCandidatePath otherFolder{"C:\\Temp\\prog.exe", "C:\\Temp\\prog.exe"};
  const TCandidatePath bareName{"prog.exe", ""};
  const TCandidatePath unopened{"", ""};
  const TCandidatePath otherProgram{"C:\\Program Files\\Acme\\other.exe", ""};
  struct Case {
    const char* what;
    const TWantedPath& wanted;
    const TCandidatePath& candidate;
    bool match;
  };
  // With Off only full or short forms count, ignoring case, and two empty short forms never match;
  // FileNames compares file names in any folder; WantedAsGiven compares names only when the wanted
  // path is itself a bare name.
  const Case cases[] = {
      {"full path, same file", full, same, true},
      {"full path, same short form", full, sameByShort, true},
      {"full path, same name in another folder", full, otherFolder, false},
      {"full path, candidate known by name only", full, bareName, false},
      {"full path, process not opened", full, unopened, false},
      {"no short form on either side", noShort, unopened, false},
      {"by name, another folder", byName, otherFolder, true},
      {"by name, bare name", byName, bareName, true},
      {"by name, other program", byName, otherProgram, false},
      {"by name, process not opened", byName, unopened, false},
      {"as given: a full path is no name", asGiven, otherFolder, false},
      {"as given: a full path still matches itself", asGiven, same, true},
      {"as given: a bare name", bareAsGiven, otherFolder, true},
      {"empty wanted path", empty, unopened, false},
      {"empty wanted path, named candidate", empty, bareName, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathMatches(c.wanted, c.candidate), c.match) << c.what;
}

}  // namespace
