#include <gtest/gtest.h>

#include "package/package_reader.h"
#include "package_fixture.h"
#include "stub/agent_copy.h"

using fixture::BuildPackage;
using fixture::PackageParts;
using fixture::TypicalParts;

namespace {

TPackTrailer TrailerOf(const std::string& bytes) {
  MemorySource source(bytes);
  return ReadTrailer(source);
}

// A typical stub package whose trailer is not yet marked as the agent's.
PackageParts StubParts() {
  PackageParts p = TypicalParts();
  p.trailer.IsAgent = 0;
  p.trailer.CreateAgent = 1;
  return p;
}

std::string Tail(size_t size) {
  std::string tail(size, '\0');
  for (size_t i = 0; i < size; ++i) tail[i] = char('A' + i % 26);
  return tail;
}

// Whatever the tail after the package, the copy reads as an agent whose other trailer fields
// are the stub's own; only a short tail is dropped.
TEST(MakeAgentCopy, MarksTheTrailerAndDropsOnlyAShortTail) {
  struct Case {
    const char* name;
    bool writePackageEnd;
    size_t tail;
    bool tailKept;
  } cases[] = {
      {"package end set, no tail", true, 0, false},
      {"package end set, signature", true, 1200, false},
      {"package end set, tail one below the limit", true, AgentSignatureLimit - 1, false},
      {"package end set, tail at the limit", true, AgentSignatureLimit, true},
      {"package end set, long tail", true, 3 * AgentSignatureLimit, true},
      {"package end not set", false, 0, false},
  };
  for (const Case& c : cases) {
    PackageParts parts = StubParts();
    parts.writePackageEnd = c.writePackageEnd;
    std::string package = BuildPackage(parts);
    parts.appended = Tail(c.tail);
    std::string data = BuildPackage(parts);

    MakeAgentCopy(data);

    std::string expectedTail = c.tailKept ? parts.appended : "";
    ASSERT_EQ(data.size(), package.size() + expectedTail.size()) << c.name;
    EXPECT_EQ(data.substr(package.size()), expectedTail) << c.name;
    TPackTrailer expected = TrailerOf(package);
    expected.IsAgent = 1;
    EXPECT_EQ(TrailerOf(data), expected) << c.name;
    // Nothing but that one byte changed in the package part.
    package[package.size() - 5] = 1;
    EXPECT_EQ(data.substr(0, package.size()), package) << c.name;
  }
}

// Without a package end field (0 = not set) nothing is cut, however short the file: cutting
// at 0 would leave an empty agent.
TEST(MakeAgentCopy, UnsetPackageEndKeepsEveryByte) {
  for (bool executable : {true, false}) {
    PackageParts parts = StubParts();
    parts.executable = executable;
    std::string original = BuildPackage(parts);
    ASSERT_LT(original.size(), AgentSignatureLimit);
    std::string data = original;

    MakeAgentCopy(data);

    ASSERT_EQ(data.size(), original.size()) << executable;
    EXPECT_TRUE(TrailerOf(data).IsAgent) << executable;
    original[original.size() - 5] = 1;
    EXPECT_EQ(data, original) << executable;
  }
}

// A package end that points past the data cannot be where the trailer ends: the data stay whole
// and the last trailer position is marked.
TEST(MakeAgentCopy, PackageEndPastTheDataIsIgnored) {
  std::string data = BuildPackage(StubParts());
  PutLe32(reinterpret_cast<uint8_t*>(&data[PackageEndLowOffset]), uint32_t(data.size() + 10));
  std::string original = data;

  MakeAgentCopy(data);

  original[original.size() - 5] = 1;
  EXPECT_EQ(data, original);
}

TEST(MakeAgentCopy, ShortDataStayAsTheyAre) {
  for (const std::string& original : {std::string(), std::string("12345")}) {
    std::string data = original;
    MakeAgentCopy(data);
    EXPECT_EQ(data, original);
  }
  std::string six = "123456";
  MakeAgentCopy(six);
  EXPECT_EQ(six, std::string("1\x01" "3456", 6));
}

}  // namespace
