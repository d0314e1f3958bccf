/*
 * Gathers the inputs to pack from files and folders given on the command line. Folders are walked
 * recursively, sorted, and named by their path relative to the folder with backslashes. Each file
 * must have an acceptable name, a size, a modification time, and must open for reading. The
 * collected list is then checked for names that clash and for sources that are the stub or the
 * output. The first failure stops collection with a one-line error, and entries may already hold
 * what came before it.
 */
#include "input_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "local_time.h"
#include "package/chunk.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {
bool Readable(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// Joins the path components with backslashes, so "sub/a.txt" relative to the folder gives
// "sub\a.txt".
std::string PackageName(const fs::path& relative) {
  std::string name;
  for (const fs::path& part : relative) name += (name.empty() ? "" : "\\") + part.string();
  return name;
}

bool AddFile(const fs::path& path, const std::string& name, std::vector<InputEntry>& entries,
             std::string& error) {
  std::string source = path.string();
  if (!IsSafeEntryName(name)) {
    error = "input " + source + ": the name \"" + name +
            "\" cannot be held by Windows or leaves the target folder";
    return false;
  }
  std::error_code ec;
  // The size is taken now, at collection. DosTime starts at 0 and is filled once the modification
  // time is known.
  InputEntry entry{source, name, fs::file_size(path, ec), 0};
  std::time_t mtime = 0;
  // Readable only opens and closes the file, so an unreadable input is refused here rather than in
  // the middle of packing.
  if (ec || !FileModificationTime(source, mtime) || !Readable(source)) {
    error = "input " + source + ": cannot read the file";
    return false;
  }
  entry.DosTime = DosDateTimeOf(mtime);
  entries.push_back(entry);
  return true;
}

bool AddFolder(const fs::path& root, std::vector<InputEntry>& entries, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> files;
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    if (!it->is_regular_file(ec)) {
      error = "input " + it->path().string() + ": not a regular file";
      return false;
    }
    files.push_back(it->path());
  }
  if (ec) {
    error = "input " + root.string() + ": cannot read the folder (" + ec.message() + ")";
    return false;
  }
  // Sorting makes the entry order depend on the paths alone, not on the order in which the
  // directory listing returns them.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files)
    if (!AddFile(file, PackageName(file.lexically_relative(root)), entries, error)) return false;
  return true;
}

// weakly_canonical accepts paths that do not exist yet, such as an output still to be written. A
// failure on either side counts as not the same.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ec1, ec2;
  return fs::weakly_canonical(a, ec1) == fs::weakly_canonical(b, ec2) && !ec1 && !ec2;
}

bool CheckEntries(const std::vector<InputEntry>& entries, const std::vector<std::string>& excluded,
                  std::string& error) {
  std::map<std::string, std::string> byName;
  for (const InputEntry& e : entries) {
    // Names are keyed uppercased with "/" turned into "\", so "A/x.txt" and "a\X.TXT" clash as
    // they would on Windows. The error names both sources.
    auto [it, added] = byName.emplace(UpperCase(ReplaceAll(e.Name, "/", "\\")), e.Source);
    if (!added) {
      error = "inputs " + it->second + " and " + e.Source + " give the same name \"" + e.Name + "\"";
      return false;
    }
    for (const std::string& path : excluded) {
      if (SamePath(e.Source, path)) {
        error = "input " + e.Source + " is the stub or the output of this build";
        return false;
      }
    }
  }
  return true;
}
}  // namespace

bool CollectInputs(const std::vector<std::string>& inputs, const std::vector<std::string>& excluded,
                   std::vector<InputEntry>& entries, std::string& error) {
  for (const std::string& input : inputs) {
    std::error_code ec;
    fs::file_status status = fs::status(input, ec);
    bool ok = false;
    if (ec || !fs::exists(status))
      error = "input " + input + ": not found";
    else if (fs::is_directory(status))
      ok = AddFolder(input, entries, error);
    else if (fs::is_regular_file(status))
      ok = AddFile(input, fs::path(input).filename().string(), entries, error);
    else
      error = "input " + input + ": not a regular file or folder";
    if (!ok) return false;
  }
  // Clash and exclusion checks run once, over the entries of all inputs together.
  return CheckEntries(entries, excluded, error);
}
