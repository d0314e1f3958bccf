/*
 * Turns the command-line inputs into the list of entries a build packs, checking every name before
 * the build goes on. A plain file is added under its own file name. A folder is walked
 * recursively, and its regular files are sorted by path and named relative to the folder. Each
 * file goes through AddFile, which checks its name in UTF-8 and again after encoding into the
 * package code page, records its size and DOS time, and collects names outside ASCII for a single
 * warning. Once every input is in, CheckEntries rejects clashing names and inputs that resolve to
 * an excluded path.
 */
#include "building/input_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "common/charset_text.h"
#include "common/local_time.h"
#include "common/utf8_path.h"
#include "package/chunk.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {
// State shared by one collection: the entry list and the error string are the caller's own, so
// AddFile and AddFolder write straight into them.
struct Collect {
  int CodePage;
  std::vector<InputEntry>& Entries;
  std::vector<std::string> Wide;  // names outside ASCII, as given
  std::string& Error;
};

// The file is opened and closed at once, only to learn whether it can be read now.
bool Readable(const std::string& path) {
  std::FILE* f = OpenFile(path, "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

std::string PackageName(const fs::path& relative) {
  std::string name;
  // Joins the parts of a relative path with "\": for example a/b/c.txt gives a\b\c.txt.
  for (const fs::path& part : relative) name.append(name.empty() ? "" : "\\").append(Utf8Of(part));
  return name;
}

// The name is checked as given (UTF-8), then as the stub will see it in the package code page:
// there the second byte of a double-byte character can be "|", which the stub refuses.
bool AddFile(Collect& c, const fs::path& path, const std::string& name) {
  std::string source = Utf8Of(path), packed, badChar;
  if (!IsSafeEntryName(name)) {
    c.Error = "input " + source + ": the name \"" + name +
              "\" cannot be held by Windows or leaves the target folder";
    return false;
  }
  if (!EncodeText(name, c.CodePage, packed, badChar)) {
    c.Error = "input " + source + ": the package code page " + std::to_string(c.CodePage) +
              " cannot hold the character " + badChar + " of the name \"" + name +
              "\" (choose another one with --codepage)";
    return false;
  }
  if (!IsSafeEntryName(packed)) {
    c.Error = "input " + source + ": in code page " + std::to_string(c.CodePage) +
              " a character of the name \"" + name + "\" has a second byte that the stub " +
              "refuses in names (such as \"|\")";
    return false;
  }
  if (!IsAscii(name)) c.Wide.push_back(name);
  std::error_code ec;
  // The size is what the file holds now. The reading side sizes its first buffer from it but still
  // reads a file that has since grown.
  InputEntry entry{source, packed, fs::file_size(path, ec), 0};
  std::time_t mtime = 0;
  if (ec || !FileModificationTime(source, mtime) || !Readable(source)) {
    c.Error = "input " + source + ": cannot read the file";
    return false;
  }
  entry.DosTime = DosDateTimeOf(mtime);
  c.Entries.push_back(entry);
  return true;
}

bool AddFolder(Collect& c, const fs::path& root) {
  std::string& error = c.Error;
  std::error_code ec;
  std::vector<fs::path> files;
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // Anything that is neither a folder nor a regular file stops the build, with its path in the
    // message.
    if (it->is_directory(ec)) continue;
    if (!it->is_regular_file(ec)) {
      error = "input " + Utf8Of(it->path()) + ": not a regular file";
      return false;
    }
    files.push_back(it->path());
  }
  if (ec) {
    error = "input " + Utf8Of(root) + ": cannot read the folder (" + ec.message() + ")";
    return false;
  }
  // Sorting makes the order of entries, and so of the package, independent of the order in which
  // the file system lists them.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files)
    if (!AddFile(c, file, PackageName(file.lexically_relative(root)))) return false;
  return true;
}

// Each path is resolved once: resolving walks every folder of the path on disk.
bool CheckEntries(const std::vector<InputEntry>& entries, const std::vector<std::string>& excluded,
                  int codePage, std::string& error) {
  std::vector<fs::path> excludedPaths;
  for (const std::string& path : excluded) {
    std::error_code ec;
    // A path that cannot be resolved is left out, so it excludes nothing.
    fs::path resolved = fs::weakly_canonical(PathOf(path), ec);
    if (!ec) excludedPaths.push_back(resolved);
  }
  std::map<std::string, std::string> byName;
  for (const InputEntry& e : entries) {
    // Names are compared upper-cased with "/" turned into "\", so a.txt and A.TXT, or x/y and x\y,
    // count as one name. The map keeps the first source for the message.
    auto [it, added] = byName.emplace(UpperCase(ReplaceAll(e.Name, "/", "\\")), e.Source);
    if (!added) {
      error = "inputs " + it->second + " and " + e.Source + " give the same name \"" +
              DecodeText(e.Name, codePage) + "\"";
      return false;
    }
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(PathOf(e.Source), ec);
    if (!ec && std::find(excludedPaths.begin(), excludedPaths.end(), resolved) !=
                   excludedPaths.end()) {
      error = "input " + e.Source + " is the stub or the output of this build";
      return false;
    }
  }
  return true;
}
std::string NonAsciiNamesWarning(const std::vector<std::string>& names, int codePage) {
  // Only the first name is quoted. The caller calls this only when Wide has at least one entry, so
  // names[0] exists.
  return std::to_string(names.size()) + " file name(s) outside ASCII, such as \"" + names[0] +
         "\": the stub creates files through the ANSI calls, so they come out right only on "
         "systems whose ANSI code page is " + std::to_string(codePage);
}
}  // namespace

bool CollectInputs(const std::vector<std::string>& inputs, const std::vector<std::string>& excluded,
                   int codePage, std::vector<InputEntry>& entries,
                   std::vector<std::string>& warnings, std::string& error) {
  Collect c{codePage, entries, {}, error};
  for (const std::string& input : inputs) {
    std::error_code ec;
    fs::path path = PathOf(input);
    fs::file_status status = fs::status(path, ec);
    bool ok = false;
    // The first failing input stops the loop. For files and folders, error already holds the
    // message that AddFile or AddFolder set.
    if (ec || !fs::exists(status))
      error = "input " + input + ": not found";
    else if (fs::is_directory(status))
      ok = AddFolder(c, path);
    else if (fs::is_regular_file(status))
      ok = AddFile(c, path, Utf8Of(path.filename()));
    else
      error = "input " + input + ": not a regular file or folder";
    if (!ok) return false;
  }
  // Clashes and excluded paths are checked only after every input is in, because a clash can span
  // two inputs.
  if (!c.Wide.empty()) warnings.push_back(NonAsciiNamesWarning(c.Wide, codePage));
  return CheckEntries(entries, excluded, codePage, error);
}
