/*
 * Checks the pieces the stub uses to start the engine: the hand-over token and the names built
 * from it, the file name and switches taken from a launch entry, and the whole command line. That
 * line starts with the quoted engine path. Then come the stub's tail without its span switches,
 * the arguments after the entry's star, /TH_ID with the token, the stub's own /OriginExe unless
 * the tail holds one, and /AutoUpdateProg for an agent.
 */
#include "stub/engine_command.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineCommand, HandOverNames) {
  std::string token = HandOverToken(4321);
  EXPECT_EQ(token, "_4321");
  // Both names are a fixed prefix followed by the token, so each token gives its own names.
  EXPECT_EQ(HandOverAtomName(token), "JtwpMkjvfwGglgVwcnqDeEsbsny_4321");
  EXPECT_EQ(EngineDialogClass(token), ".SDialog_Class_Name._4321");
}

TEST(EngineCommand, LaunchEntryParts) {
  // The file name is the text before the star, or the whole entry when there is none.
  EXPECT_EQ(LaunchEntryFileName("Engine.exe* /X"), "Engine.exe");
  EXPECT_EQ(LaunchEntryFileName("Engine.exe"), "Engine.exe");
  EXPECT_EQ(EngineParameterText("", "Engine.exe*"), "");
  EXPECT_EQ(EngineParameterText("  /hide ", "Engine.exe"), "/hide");
  // The stub's tail comes first, then the star's arguments, each trimmed and joined by one blank.
  EXPECT_EQ(EngineParameterText("/hide", "Engine.exe*   /X /Y=1  "), "/hide /X /Y=1");
  EXPECT_EQ(EngineParameterText("", "Engine.exe* /X"), "/X");
}

struct CommandCase {
  const char* what;
  const char* launchEntry;
  const char* tail;
  bool isAgent;
  const char* expected;
};

TEST(EngineCommand, CommandLinePieces) {
  // Only an /OriginExe= in exactly this letter case keeps the stub from appending its own, so the
  // lower-case switch in the last case is passed on and the stub's still follows.
  const CommandCase cases[] = {
      {"plain start", "Engine.exe*", "",
       false, R"("C:\Temp\SETUP_1\Engine.exe" /TH_ID=_77 /OriginExe="C:\dl dir\setup.exe")"},
      {"star arguments after the stub's own tail", "Engine.exe* /X", "/hide",
       false, R"("C:\Temp\SETUP_1\Engine.exe" /hide /X /TH_ID=_77 /OriginExe="C:\dl dir\setup.exe")"},
      {"CD relaunch keeps its origin and drops the span switches", "Engine.exe*",
       R"(/SpanCdLvl=2 /SpanHold=412 /SpanDiskFName1="D:\set up\setup.exe.001" /OriginExe="D:\set up\setup.exe")",
       false, R"("C:\Temp\SETUP_1\Engine.exe" /OriginExe="D:\set up\setup.exe" /TH_ID=_77)"},
      {"span switches between user switches", "Engine.exe* /X",
       R"(/hide /SpanCdLvl=2 /SpanDiskFName1="D:\a.exe.001" /OriginExe="D:\a.exe")",
       false, R"("C:\Temp\SETUP_1\Engine.exe" /hide /OriginExe="D:\a.exe" /X /TH_ID=_77)"},
      {"agent update", "Engine.exe*", R"(/OriginalInfoFile="C:\P\app.info")",
       true, R"("C:\Temp\SETUP_1\Engine.exe" /OriginalInfoFile="C:\P\app.info" /TH_ID=_77 /OriginExe="C:\dl dir\setup.exe" /AutoUpdateProg)"},
      {"origin switch matched with its letter case", "Engine.exe*", R"(/originexe="X")",
       false, R"("C:\Temp\SETUP_1\Engine.exe" /originexe="X" /TH_ID=_77 /OriginExe="C:\dl dir\setup.exe")"},
  };
  for (const CommandCase& c : cases) {
    EngineLaunch launch{R"(C:\Temp\SETUP_1)", c.launchEntry, c.tail, "_77",
                        R"(C:\dl dir\setup.exe)", c.isAgent};
    EXPECT_EQ(EngineCommandLine(launch), c.expected) << c.what;
    EXPECT_EQ(EnginePath(launch), R"(C:\Temp\SETUP_1\Engine.exe)") << c.what;
  }
}

}  // namespace
