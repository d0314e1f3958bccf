/*
 * Turns a WinINet error code into a sentence for the user by scanning a table of code ranges, and
 * builds the full message from that sentence, the address and the code. The rows run in ascending
 * order without a gap from 12001 to 12175, so each code that IsInternetErrorCode accepts finds a
 * row. Any other code gets the general reason.
 */
#include "inet/connect_error.h"

#include <iterator>

namespace {

// A row covers first..last inclusive, and a single code has first == last. Rows must stay
// ascending and must not overlap, because ConnectErrorReason takes the first match and
// IsInternetErrorCode reads only the first row's first and the last row's last.
struct TReason {
  uint32_t first, last;  // a range of WinINet codes (12000 + n)
  const char* text;
};

// Texts shared by several rows, so that codes with one meaning give word-for-word the same
// message.
constexpr const char* Internal = "The Internet library of this computer failed";
constexpr const char* NotUnderstood = "The server's answer could not be understood";
constexpr const char* Unreachable = "The server cannot be reached";
constexpr const char* Broken = "The connection to the server was broken";
constexpr const char* InvalidCertificate = "The server's certificate is not valid";
constexpr const char* MixedSecurity =
    "The server sent the download between a secure and a plain connection";

// Every code of the library's range 12001-12175, in order; gaps are codes it never returns.
constexpr TReason Reasons[] = {
    {12001, 12001, "The system has no room for another Internet connection"},
    {12002, 12002, "The server did not answer in time"},
    {12003, 12003, NotUnderstood},
    {12004, 12004, Internal},
    {12005, 12005, "The address is not valid"},
    {12006, 12006, "The address names a protocol that cannot be used"},
    {12007, 12007, "The server's name cannot be found"},
    {12008, 12008, "The address names a protocol that cannot be used"},
    {12009, 12012, Internal},
    {12013, 12015, "The server refused the log-in"},
    {12016, 12016, Internal},
    {12017, 12017, "The connection was cancelled"},
    {12018, 12022, Internal},
    {12023, 12023, "The Internet settings of this computer allow no direct connection"},
    {12024, 12028, Internal},
    {12029, 12029, Unreachable},
    {12030, 12031, Broken},
    {12032, 12032, Broken},
    {12033, 12033, "The proxy server refused the request"},
    {12034, 12036, Internal},
    {12037, 12037, "The server's certificate has expired or is not yet valid"},
    {12038, 12038, "The server's certificate was issued for another name"},
    {12039, 12043, MixedSecurity},
    {12044, 12044, "The server asks for a client certificate, which this program does not have"},
    {12045, 12045, "The server's certificate is not trusted"},
    {12046, 12046, "The server asks for a client certificate, which this program does not have"},
    {12047, 12047, Internal},
    {12048, 12048, MixedSecurity},
    {12049, 12051, Internal},
    {12052, 12052, MixedSecurity},
    {12053, 12054, Internal},
    {12055, 12055, InvalidCertificate},
    {12056, 12057, "The server's certificate could not be checked for revocation"},
    {12058, 12149, Internal},
    {12150, 12150, NotUnderstood},
    {12151, 12153, NotUnderstood},
    {12154, 12155, Internal},
    {12156, 12156, "The server sent the download elsewhere, and that could not be followed"},
    {12157, 12157, "A secure connection to the server could not be set up"},
    {12158, 12158, Internal},
    {12159, 12159, "This computer is not connected to a network"},
    {12160, 12160, "The server sent the download elsewhere, and that could not be followed"},
    {12161, 12162, Internal},
    {12163, 12163, "This computer is not connected to a network"},
    {12164, 12164, Unreachable},
    {12165, 12165, "The proxy server cannot be reached"},
    {12166, 12167, "The proxy settings of this computer could not be used"},
    {12168, 12168, "The server sent the download elsewhere, and that could not be followed"},
    {12169, 12169, InvalidCertificate},
    {12170, 12170, "The server's certificate has been revoked"},
    {12171, 12171, "The security settings of this computer blocked the connection"},
    {12172, 12174, Internal},
    {12175, 12175, NotUnderstood},
};

}  // namespace

// Checks only the table's outer bounds, 12001 and 12175. A row added beyond either end must go at
// that end of the table, so that the bounds move with it.
bool IsInternetErrorCode(uint32_t code) {
  return code >= Reasons[0].first && code <= Reasons[std::size(Reasons) - 1].last;
}

// Linear scan, first matching row wins. For example, 12031 falls in the row 12030-12031 and gives
// the broken-connection text, while 0 or 12176 match no row and reach the general text below.
std::string ConnectErrorReason(uint32_t code) {
  for (const TReason& r : Reasons) {
    if (code >= r.first && code <= r.last) return r.text;
  }
  // Reached for every code outside the table, 0 included.
  return "The connection to the server failed";
}

// For example, code 12007 and address "srv" give "The server's name cannot be found: srv (error
// 12007)".
std::string ConnectErrorText(uint32_t code, const std::string& address) {
  return ConnectErrorReason(code) + ": " + address + " (error " + std::to_string(code) + ")";
}
