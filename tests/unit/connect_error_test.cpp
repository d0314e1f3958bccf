/*
 * Checks the message for a failed connection, built as the reason, a colon, the address and
 * "(error N)". Each code from 12001 to 12175 has a reason other than the general one; any other
 * code, including 0, gets the general one.
 */
#include "inet/connect_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConnectError, NamesTheReasonTheAddressAndTheCode) {
  const std::string url = "https://updates.example.test/app.info";
  const std::pair<uint32_t, std::string> cases[] = {
      {12045, "The server's certificate is not trusted: " + url + " (error 12045)"},
      {12038, "The server's certificate was issued for another name: " + url + " (error 12038)"},
      {12037, "The server's certificate has expired or is not yet valid: " + url +
                  " (error 12037)"},
      {12029, "The server cannot be reached: " + url + " (error 12029)"},
      {12007, "The server's name cannot be found: " + url + " (error 12007)"},
      {12002, "The server did not answer in time: " + url + " (error 12002)"},
      {12157, "A secure connection to the server could not be set up: " + url + " (error 12157)"},
      {12170, "The server's certificate has been revoked: " + url + " (error 12170)"},
      {12030, "The connection to the server was broken: " + url + " (error 12030)"},
      {12165, "The proxy server cannot be reached: " + url + " (error 12165)"},
      {12040, "The server sent the download between a secure and a plain connection: " + url +
                  " (error 12040)"},
      {0, "The connection to the server failed: " + url + " (error 0)"},
      {5, "The connection to the server failed: " + url + " (error 5)"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(ConnectErrorText(code, url), text) << code;
}

// Every code of the library's range has words of its own; nothing outside it is taken for one.
TEST(ConnectError, EveryLibraryCodeHasItsReason) {
  // The reason for 0 serves as the general wording that every unknown code must match.
  const std::string general = ConnectErrorReason(0);
  // The loop bounds are the whole range IsInternetErrorCode accepts, inclusive at both ends.
  for (uint32_t code = 12001; code <= 12175; ++code) {
    EXPECT_TRUE(IsInternetErrorCode(code)) << code;
    EXPECT_NE(ConnectErrorReason(code), general) << code;
  }
  // The neighbours 12000 and 12176 check both edges, and 0x80090325 shows that a large code
  // outside the range is not taken for one.
  for (uint32_t code : {0u, 5u, 12000u, 12176u, 0x80090325u}) {
    EXPECT_FALSE(IsInternetErrorCode(code)) << code;
    EXPECT_EQ(ConnectErrorReason(code), general) << code;
  }
}

}  // namespace
