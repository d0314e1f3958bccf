#pragma once
// Which token facts the code under test sees. Wine reports every process as elevated, with the
// same user SID as an unelevated one; the tests run under the unelevated rules (what a test
// program gets on Windows) unless a test puts other facts in place for its own scope.
#include "util/token_rights_win32.h"

class TokenRightsScope {
public:
  explicit TokenRightsScope(TTokenRights rights) : rights_(rights) {
    SetTokenRightsForTest(&rights_);
  }
  ~TokenRightsScope() { SetTokenRightsForTest(&Unelevated()); }
  TokenRightsScope(const TokenRightsScope&) = delete;
  TokenRightsScope& operator=(const TokenRightsScope&) = delete;

  static const TTokenRights& Unelevated() {
    static const TTokenRights rights{false, false, true};
    return rights;
  }
  static TTokenRights Elevated() { return {true, false, true}; }

private:
  TTokenRights rights_;
};
