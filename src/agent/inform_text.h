#pragma once
// The inform file: "<lead>|<token>|<field>|<field>|<body>", possibly scrambled as a whole.
#include <string>

struct TInformText {
  std::string token;  // decoded; empty when the field is missing or empty
  std::string body;
};

// Unscrambles a text that begins with "Scrambled=01", then splits it. Where a "|" is missing,
// the field taken is empty and so is everything after it.
TInformText SplitInformText(const std::string& text);
