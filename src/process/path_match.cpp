/*
 * Normalizes program paths and decides whether a wanted path and a candidate image path name one
 * program. It compares by full path, then by short form, then by file name as wanted.nameRule
 * allows.
 */
#include "process/path_match.h"

#include "util/text.h"

std::string CleanProgramPath(std::string_view path) {
  std::string text = Trim(path);
  // Only a quote pair enclosing the whole text is removed, and the inside is trimmed again, so a
  // quoted " C:\a.exe " gives C:\a.exe.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = Trim(std::string_view(text).substr(1, text.size() - 2));
  }
  return text;
}

bool SamePath(std::string_view a, std::string_view b) {
  std::string left = Trim(a);
  std::string right = Trim(b);
  return !left.empty() && !right.empty() && SameText(left, right);
}

namespace {

bool SameName(std::string_view wanted, const std::string& candidatePath) {
  return SamePath(wanted, ExtractFileName(Trim(candidatePath)));
}

}  // namespace

bool PathMatches(const TWantedPath& wanted, const TCandidatePath& candidate) {
  if (SamePath(wanted.path, candidate.path)) return true;
  if (SamePath(wanted.shortPath, candidate.shortPath)) return true;
  switch (wanted.nameRule) {
    case TNameRule::Off:
      return false;
    case TNameRule::WantedAsGiven:
      // This compares the whole wanted text with the candidate's file name, so only a bare name
      // such as notepad.exe can match C:\Windows\notepad.exe.
      return SameName(wanted.path, candidate.path);
    case TNameRule::FileNames:
      return SameName(ExtractFileName(Trim(wanted.path)), candidate.path) ||
             SameName(ExtractFileName(Trim(wanted.shortPath)), candidate.shortPath);
  }
  return false;
}
