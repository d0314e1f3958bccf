#pragma once
// The builder's command line and console as UTF-8 texts. On Linux they are UTF-8 already
// (program_io.cpp); on Windows the arguments come from the wide command line and lines go to a
// console through the wide calls (program_io_win32.cpp).
#include <cstdio>
#include <string>
#include <vector>

// The arguments after the program name.
std::vector<std::string> ProgramArguments(int argc, char** argv);
// Writes one line and its line end to stdout or stderr.
void WriteLine(std::FILE* stream, const std::string& utf8);
// True when the stream is a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);
// Rewrites the line in place ("\r"), blanking what a longer earlier text left; end ends the line.
void WriteStatus(std::FILE* stream, const std::string& utf8, bool end);
