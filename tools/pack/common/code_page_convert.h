#pragma once
// The platform's converter between UTF-8 and Windows code pages: iconv on Linux
// (code_page_convert.cpp), MultiByteToWideChar/WideCharToMultiByte on Windows
// (code_page_convert_win32.cpp). Neither guesses: a character without an exact counterpart
// fails the whole conversion, never turns into "?" or a look-alike.
#include <string>
#include <string_view>

bool ConvertUtf8ToCodePage(std::string_view utf8, int codePage, std::string& out);
bool ConvertCodePageToUtf8(std::string_view bytes, int codePage, std::string& out);
