#pragma once
// Differencing content too large for one suffix sort within the memory the builder allows: the
// new bytes are diffed in pieces, each against the window of the old bytes where it should lie
// (the same position, moved by how far the last match lay from it), and the pieces' controls
// are joined by seeks. Files change mostly in place, so the window holds what a sort of all of
// the old would have found; what moved further than the window's margin goes in as new bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "delta/bsdiff.h"

// The controls rebuilding newBytes from oldBytes, as BsDiff writes them, with no suffix sort
// over more than `window` old bytes; BsDiff itself when the window holds all of them.
std::string WindowedDiff(std::string_view oldBytes, std::string_view newBytes, uint64_t window,
                         DiffStats* stats = nullptr);
