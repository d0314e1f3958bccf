#pragma once
// Texts the builder prints come partly from the files it reads: names and texts of a package,
// values of an information or settings file, paths. A control character among them would act
// on the terminal (move the cursor, rewrite a line, change colours, set its title) instead of
// showing, so every line goes out through PrintableText.
#include <string>
#include <string_view>

// The text with each C0 control character and DEL written as \xNN, each C1 control character
// (U+0080 to U+009F) as \uNNNN, and each byte that is not part of well-formed UTF-8 as \xNN.
// Everything else, the backslash included, stays as it is.
std::string PrintableText(std::string_view text);
