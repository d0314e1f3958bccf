// Every test starts under the unelevated rules (token_rights_scope.h).
#include <gtest/gtest.h>

#include "token_rights_scope.h"

namespace {

class UnelevatedByDefault : public ::testing::Environment {
public:
  void SetUp() override { SetTokenRightsForTest(&TokenRightsScope::Unelevated()); }
};

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new UnelevatedByDefault);  // gtest owns it

}  // namespace
