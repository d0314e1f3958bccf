#pragma once
// The files a build packs: input files under their own name, input folders with everything in
// them (names relative to the folder, subfolders joined with "\").
#include <cstdint>
#include <string>
#include <vector>

struct InputEntry {
  std::string Source;  // path on this machine (UTF-8)
  std::string Name;    // name inside the package, in the package code page
  uint64_t Size = 0;
  uint32_t DosTime = 0;
};

// False with a one-line error naming the input: missing, unreadable, not a file or folder, a
// name Windows cannot hold or that leaves the target folder, two entries of one name, or one of
// the `excluded` paths (the stub and the output) among the files, a name the code page cannot
// hold. Names outside ASCII add one warning line.
bool CollectInputs(const std::vector<std::string>& inputs, const std::vector<std::string>& excluded,
                   int codePage, std::vector<InputEntry>& entries,
                   std::vector<std::string>& warnings, std::string& error);
