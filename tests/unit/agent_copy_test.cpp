#include <gtest/gtest.h>

#include "package/certificate_table.h"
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

// The fixture's stub given a PE32 optional header whose security directory is (offset, size).
void SetSecurityDirectory(std::string& bytes, uint32_t offset, uint32_t size) {
  PutLe32(reinterpret_cast<uint8_t*>(&bytes[0x3C]), PeSignatureOffset);
  const size_t optional = PeSignatureOffset + 24;
  bytes[optional] = 0x0B;
  bytes[optional + 1] = 0x01;
  PutLe32(reinterpret_cast<uint8_t*>(&bytes[optional + 92]), 16);
  PutLe32(reinterpret_cast<uint8_t*>(&bytes[optional + 96 + 32]), offset);
  PutLe32(reinterpret_cast<uint8_t*>(&bytes[optional + 96 + 36]), size);
}

// A signed stub's copy keeps the signature after its package, so that the agent still knows the
// signer; the package is found through PackageEnd and reads as the agent's.
TEST(MakeAgentCopy, CarriesTheStubsCertificateTable) {
  PackageParts parts = StubParts();
  parts.writePackageEnd = true;
  const std::string table = Tail(1200);
  const std::string unsignedStub = BuildPackage(parts);
  const size_t packageEnd = unsignedStub.size();
  const size_t tableAt = (packageEnd + 7) / 8 * 8;
  parts.appended = std::string(tableAt - packageEnd, '\0') + table;
  std::string data = BuildPackage(parts);
  SetSecurityDirectory(data, uint32_t(tableAt), uint32_t(table.size()));

  MakeAgentCopy(data);

  TCertificateTable t = CertificateTableOf(data);
  ASSERT_EQ(t.size, table.size());
  EXPECT_EQ(t.offset % 8, 0u);
  EXPECT_EQ(data.substr(t.offset), table);
  MemorySource source(data);
  EXPECT_EQ(ReadPackageEnd(source), packageEnd);
  TPackTrailer trailer = TrailerOf(data);
  EXPECT_EQ(trailer.Magic, PackageMagic);
  EXPECT_EQ(trailer.IsAgent, 1);
}

// A table the header places inside the package, or past the data, is not carried on.
TEST(MakeAgentCopy, TableOutsideTheTailIsNotCarried) {
  for (uint32_t offset : {uint32_t(100), uint32_t(1) << 30}) {
    PackageParts parts = StubParts();
    parts.writePackageEnd = true;
    parts.appended = Tail(800);
    std::string data = BuildPackage(parts);
    const size_t packageEnd = data.size() - 800;
    SetSecurityDirectory(data, offset, 800);
    MakeAgentCopy(data);
    EXPECT_EQ(data.size(), packageEnd) << offset;
  }
}

TEST(AttachCertificateTable, RefusesWhatItCannotPlace) {
  std::string noHeader(600, '\0');
  EXPECT_FALSE(AttachCertificateTable(noHeader, "table"));
  EXPECT_EQ(noHeader.size(), 600u);
  std::string image = BuildPackage(StubParts());
  SetSecurityDirectory(image, 0, 0);
  const std::string before = image;
  EXPECT_FALSE(AttachCertificateTable(image, ""));
  EXPECT_FALSE(AttachCertificateTable(image, std::string(MaxCertificateTable + 1, 'x')));
  EXPECT_EQ(image, before);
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
