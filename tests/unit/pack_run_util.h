#pragma once
// The builder's command line run in-process for tests, and whole files in and out.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pack_cli.h"

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the folders on the way.
inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct RunResult {
  int status;
  std::string out, err;  // the lines printed, each with "\n"
};

inline RunResult RunPack(const std::vector<std::string>& args) {
  RunResult r{0, "", ""};
  Console console{[&](const std::string& line) { r.out += line + "\n"; },
                  [&](const std::string& line) { r.err += line + "\n"; }};
  r.status = RunPackTool(args, console);
  return r;
}
