#pragma once
// Rules by which a wanted program path and a running process's image path are the same
// program. Every comparison trims blanks and ignores letter case; an empty text matches
// nothing, so a path whose short form is unknown, or a process that could not be opened,
// never matches by accident.
#include <string>
#include <string_view>

// How a process may match by name alone, besides its full path and short form.
enum class TNameRule {
  Off,           // full path or short form only
  WantedAsGiven, // the wanted text as given against the candidate's file name
  FileNames,     // the wanted path's file name against the candidate's file name
};

struct TWantedPath {
  std::string path;       // trimmed, unquoted
  std::string shortPath;  // the system's 8.3 form of path; empty when unknown
  TNameRule nameRule = TNameRule::Off;
};

struct TCandidatePath {
  std::string path;       // full image path, or the bare file name where that is all there is
  std::string shortPath;  // empty when unknown
};

// Trims blanks and removes one enclosing pair of double quotes.
std::string CleanProgramPath(std::string_view path);
// Equal after trimming, ignoring case; false when either side is empty.
bool SamePath(std::string_view a, std::string_view b);
bool PathMatches(const TWantedPath& wanted, const TCandidatePath& candidate);
