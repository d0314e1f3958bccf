#pragma once
// The markup message box ("OxMsgBox") through which every question and notice goes.
#include <cstdint>
#include <string>

#include "ui/markup.h"

// Mode: 0 bold caption heading, 1 text alone, 2 text alone and close greyed, >= 3 owner HWND.
int MsgBox(intptr_t mode, const std::string& text, const std::string& caption,
           const std::string& buttons, uint8_t charset, uint32_t flags, int timeoutMs);
void ErrorBox(intptr_t mode, const std::string& text, const std::string& caption,
              const std::string& buttons, uint8_t charset);
void AttentionBox(intptr_t mode, const std::string& text, const std::string& caption,
                  const std::string& buttons, uint8_t charset, int timeoutMs);
bool ConfirmBox(intptr_t mode, const std::string& text, const std::string& caption,
                const std::string& buttons, uint8_t charset, int timeoutMs);
bool ConfirmOkBox(intptr_t mode, const std::string& text, const std::string& caption,
                  const std::string& buttons, uint8_t charset);
void SetMsgBoxFont(const std::string& face, int size, uint8_t charset);
