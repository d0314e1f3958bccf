#pragma once
// Starting a program by its full path.
#include <string>

#include "util/unique_any_win32.h"

// Starts the program at applicationPath with that full command line and window show mode, in
// currentFolder (empty: the caller's own). Naming the program outright keeps a folder with
// blanks in its path from making the system pick a different one. Empty handle when the start
// failed.
UniqueHandle RunProgram(const std::string& applicationPath, const std::string& commandLine,
                        int show, const std::string& currentFolder = "");
// The program's path in double quotes followed by the arguments, so that the program reads
// its own path from its command line as one word.
std::string QuotedCommandLine(const std::string& applicationPath, const std::string& arguments);

// How StartAsSignedInUser started a program, or why it did not.
enum class TStartedAs { NotStarted, SignedInUser, OwnRights, Refused };
// Starts the program with the rights of the signed-in user's desktop shell (its process token,
// duplicated), so that an elevated program does not hand its rights on to a program a
// downloaded file named. Where the system gives no such token or refuses the start with it
// (no shell running, no CreateProcessWithTokenW, a process that lacks the privilege), the
// program is started with this process's own rights only when they are no more than the
// user's (OwnRightsExceedUser false); otherwise nothing is started and the result is Refused.
TStartedAs StartAsSignedInUser(const std::string& applicationPath, const std::string& commandLine,
                               int show);
// Opens a web link in the user's browser with the signed-in user's rights
// (url.dll's FileProtocolHandler started as above), else, when this process's rights are no
// more than the user's, through the shell; otherwise Refused. The link must already be checked
// as a web link.
TStartedAs OpenLinkAsSignedInUser(const std::string& link);
