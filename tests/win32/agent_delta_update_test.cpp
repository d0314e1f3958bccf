// The update cycle rebuilding the update from the kept base through a delta, and falling back
// to the full update in the same cycle whenever that cannot be done.
#include <windows.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "agent/agent_settings_win32.h"
#include "agent/base_folder_win32.h"
#include "agent/download_folder_win32.h"
#include "agent/update_cycle_win32.h"
#include "agent_cycle_fixture.h"
#include "package/chunk.h"
#include "package/delta_format.h"
#include "util/files_win32.h"
#include "util/sha256.h"

namespace {

using agent_cycle::CycleTest;
using agent_download::Identity;
using agent_download::ReadBytes;
using agent_download::UpdatePackage;
using agent_download::WriteBytes;

void Put64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += char(uint8_t(v >> (8 * i)));
}

// A delta with one Diff record over the whole base: the common length as added bytes, the rest
// carried as it is.
std::string DeltaOf(const std::string& base, const std::string& update) {
  const size_t add = base.size() < update.size() ? base.size() : update.size();
  std::string records(1, char(DeltaRecord::Diff));
  Put64(records, 0);
  Put64(records, base.size());
  Put64(records, update.size());
  Put64(records, add);
  Put64(records, update.size() - add);
  Put64(records, 0);
  records += char(0);  // no zeros before the run
  for (size_t v = add;; v >>= 7) {
    records += char(uint8_t((v & 0x7F) | (v >= 0x80 ? 0x80 : 0)));
    if (v < 0x80) break;
  }
  for (size_t i = 0; i < add; ++i) records += char(uint8_t(update[i] - base[i]));
  records += update.substr(add);
  records += char(DeltaRecord::End);
  TDeltaHeader h;
  h.OldSize = base.size();
  h.OldSha256 = Sha256Of(base);
  h.NewSize = update.size();
  h.NewSha256 = Sha256Of(update);
  h.ZlibVersion = zlibVersion();
  std::string packed;
  EXPECT_FALSE(CompressChunk(records, 6, packed));
  return EncodeDeltaHeader(h) + packed;
}

std::string DeltaSection(const std::string& baseHash, const std::string& updateHash,
                         uint64_t size) {
  return "[Delta]\nUpdateSHA256=" + updateHash + "\nDeltas=1\nBaseSHA256_1=" + baseHash +
         "\nNameOfDeltaFile_1=Acme-5-7.delta\nSizeOfDeltaFile_1=" + std::to_string(size) + "\n";
}

class AgentDeltaWin32 : public CycleTest {
protected:
  void SetUp() override {
    CycleTest::SetUp();
    Settings("");
    // The update installed before: the base.
    ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", first_));
    Info("");
    ASSERT_TRUE(PerformAutoUpdate());
    ASSERT_EQ(ReadBytes(BaseFile()), first_);
    Calls().clear();
  }
  std::string BaseFile() const { return BaseFolderPath() + "base.exe"; }

  const std::string first_ = UpdatePackage(Identity);
  const std::string second_ = UpdatePackage(Identity, 300000);
};

// Only the delta is on offer: what was installed, and kept as the next base, is the update
// rebuilt byte for byte.
TEST_F(AgentDeltaWin32, UpdateIsRebuiltFromTheBase) {
  const std::string delta = DeltaOf(first_, second_);
  ASSERT_LT(delta.size(), second_.size() / 10);
  ASSERT_TRUE(WriteBytes(sourceDir_ + "Acme-5-7.delta", delta));
  ASSERT_TRUE(DeleteFileA((sourceDir_ + "Update.exe").c_str()));
  Info(DeltaSection(HexDigest(Sha256Of(first_)), HexDigest(Sha256Of(second_)), delta.size()));
  EXPECT_TRUE(PerformAutoUpdate());
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_TRUE(Calls()[0].setupExisted);
  EXPECT_EQ(ReadBytes(BaseFile()), second_);
  EXPECT_FALSE(DirectoryExists(DownloadFolderPath()));
}

// Every way the delta can fail ends with the full update installed in the same cycle. The full
// file on offer differs from what the delta rebuilds, so the installed base tells which came.
TEST_F(AgentDeltaWin32, AnyFailureFallsBackToTheFullUpdate) {
  const std::string full = UpdatePackage(Identity, 1000);
  const std::string delta = DeltaOf(first_, second_);
  std::string damaged = delta;
  damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5A);
  const std::string baseHash = HexDigest(Sha256Of(first_)),
                    updateHash = HexDigest(Sha256Of(second_));
  struct Case {
    const char* what;
    std::string deltaBytes;  // empty: none on offer
    std::string section;
  };
  const Case cases[] = {
      {"damaged delta", damaged, DeltaSection(baseHash, updateHash, damaged.size())},
      {"wrong base", delta,
       DeltaSection(HexDigest(Sha256Of(std::string("other"))), updateHash, delta.size())},
      {"size not the offered one", delta, DeltaSection(baseHash, updateHash, delta.size() + 1)},
      {"wrong update hash", delta,
       DeltaSection(baseHash, HexDigest(Sha256Of(first_)), delta.size())},
      {"delta missing", "", DeltaSection(baseHash, updateHash, delta.size())},
      {"no delta section", delta, ""},
      {"delta name refused", delta,
       "[Delta]\nUpdateSHA256=" + updateHash + "\nDeltas=1\nBaseSHA256_1=" + baseHash +
           "\nNameOfDeltaFile_1=*.delta\nSizeOfDeltaFile_1=" + std::to_string(delta.size()) +
           "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Calls().clear();
    Settings("");  // each case its own, with no delta refused before
    ASSERT_TRUE(WriteBytes(BaseFile(), first_));
    ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", full));
    DeleteFileA((sourceDir_ + "Acme-5-7.delta").c_str());
    if (!c.deltaBytes.empty()) {
      ASSERT_TRUE(WriteBytes(sourceDir_ + "Acme-5-7.delta", c.deltaBytes));
    }
    Info(c.section);
    EXPECT_TRUE(PerformAutoUpdate());
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_EQ(ReadBytes(BaseFile()), full);
    EXPECT_FALSE(DirectoryExists(DownloadFolderPath()));
  }
}

// A delta that did not rebuild here is not tried again for the same update, even when a sound
// one is offered later; the next update's delta is.
TEST_F(AgentDeltaWin32, DeltaThatFailedHereIsNotTriedAgainForThatUpdate) {
  const std::string full = UpdatePackage(Identity, 1000), delta = DeltaOf(first_, second_);
  std::string damaged = delta;
  damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5A);
  const std::string baseHash = HexDigest(Sha256Of(first_));
  struct Step {
    const char* what;
    const std::string* offered;
    const std::string* rebuilds;  // the update the delta rebuilds, named in the section
    const std::string* installed;
  };
  const std::string third = UpdatePackage(Identity, 200000);
  const std::string nextDelta = DeltaOf(first_, third);
  const Step steps[] = {{"damaged", &damaged, &second_, &full},
                        {"sound, same update", &delta, &second_, &full},
                        {"next update", &nextDelta, &third, &third}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(WriteBytes(BaseFile(), first_));
    ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", full));
    ASSERT_TRUE(WriteBytes(sourceDir_ + "Acme-5-7.delta", *s.offered));
    Info(DeltaSection(baseHash, HexDigest(Sha256Of(*s.rebuilds)), s.offered->size()));
    EXPECT_TRUE(PerformAutoUpdate());
    EXPECT_EQ(ReadBytes(BaseFile()), *s.installed);
  }
  EXPECT_EQ(Original::DeltaRefused(), HexDigest(Sha256Of(second_)));
}

// Without a base the full update comes; a base changed on disk is not the one a delta was made
// from, and its hash finds no entry.
TEST_F(AgentDeltaWin32, WithoutTheBaseTheFullUpdateComes) {
  const std::string delta = DeltaOf(first_, second_), full = UpdatePackage(Identity, 1000);
  ASSERT_TRUE(WriteBytes(sourceDir_ + "Acme-5-7.delta", delta));
  ASSERT_TRUE(WriteBytes(sourceDir_ + "Update.exe", full));
  Info(DeltaSection(HexDigest(Sha256Of(first_)), HexDigest(Sha256Of(second_)), delta.size()));
  std::string changed = first_;
  changed[100] = char(changed[100] ^ 1);
  ASSERT_TRUE(WriteBytes(BaseFile(), changed));
  EXPECT_TRUE(PerformAutoUpdate());
  EXPECT_EQ(ReadBytes(BaseFile()), full);
  ASSERT_TRUE(RemoveTree(BaseFolderPath(), true));
  Calls().clear();
  EXPECT_TRUE(PerformAutoUpdate());
  EXPECT_EQ(Calls().size(), 1u);
  EXPECT_EQ(ReadBytes(BaseFile()), full);
}

}  // namespace
