#pragma once
// The rich-text inform window ("OxRichEditBox"): a page of text and, when there is a web link,
// a button that opens it.
#include <windows.h>

#include <cstdint>
#include <string>

constexpr const char* InformClassName = "OxRichEditBox";

// Shows Text in a resizable window of Width x Height pixels and returns once it is closed. A
// link that is not a web page (see IsWebLink) is logged and dropped. With no text the link is
// opened at once, without a window. True when a window was shown and closed by the user, or the
// link was opened; false when there is neither text nor a usable link, the link could not be
// opened, or a quit request or a failing message loop ended the window.
// FontFace, FontSize (points) and Charset are the agent's message-box font settings.
bool ShowInform(HWND owner, const std::string& caption, const std::string& buttonCaption,
                const std::string& text, const std::string& link, int width, int height,
                bool rightToLeft, const std::string& fontFace, int fontSize, uint8_t charset);
