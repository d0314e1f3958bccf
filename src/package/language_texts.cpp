/*
 * Holds the built-in language texts that callers pass as defaults to section lookups, and finds
 * them by key.
 */
#include "package/language_texts.h"

#include "util/text.h"

const std::vector<std::pair<std::string, std::string>>& DefaultLanguageTexts() {
  // Built once on first call and returned by reference; markers such as <DRIVE> or <DISK_NUM> are
  // left for callers to replace, and BtnText is itself a list led by its separator.
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"Charset", "0"},
      {"FontSize", "8"},
      {"FontName", "Tahoma"},
      {"s0", "Ondrix Installation Suite"},
      {"s1", "Extracting Files..."},
      {"s2", "Ondrix will extract files to your Temp Drive (<DRIVE>)<P>"},
      {"s3", "Limited Free Space on your Temp Drive! (<DRIVE>)<P>"},
      {"s4", "<P>Estimated space required on your Temp drive is: <T>  <SPACE_REQ> MB<P>"},
      {"s5", "Free space available on your Temp drive is: <T>  <SPACE_AVAIL> MB<P>"},
      {"s6", "<P>Continue with Setup?<P>"},
      {"s7", "Bad CRC!<P>This indicates that your setup file might be corrupted..."},
      {"s8", "Please insert <B>DISK #<DISK_NUM></B> and press OK to continue"},
      {"s10", "Downloading File..."},
      {"s11",
       "<b>INTERNET DOWNLOAD</b><p><p>Ondrix will download the Setup File from the "
       "Internet...<p>Please make sure your Internet connection is properly set.<p><p>Continue "
       "with Setup?<p><P>Size: <SIZE> MB<P>"},
      {"s12", "No valid Internet Connection.<p>Can not Download File!"},
      {"BtnText", "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|"},
      {"Attention", "Attention"},
      {"Confirm", "Confirm"},
      {"Error", "Error"},
  };
  return texts;
}

std::string DefaultLanguageText(const std::string& key) {
  // Keys match case-insensitively and the first match wins; an unknown key gives an empty string.
  for (const auto& [name, text] : DefaultLanguageTexts())
    if (SameText(name, key)) return text;
  return std::string();
}
