// The patcher as the 32-bit stub will run it: a base read from a file through a handle, chunks
// deflated again by the MinGW zlib, and lengths beyond 32 bits that must not wrap into small
// ones.
#include <windows.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "package/chunk.h"
#include "package/delta_patch.h"
#include "package/handle_source_win32.h"
#include "package/package_writer.h"
#include "util/unique_any_win32.h"

namespace {

void Put64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += char(uint8_t(v >> (8 * i)));
}

// Controls that rebuild newBytes from oldBytes without a differ: one add over the common
// length (new minus old, as one run of diff bytes: no zeros before it, `add` bytes), the rest
// as extra.
std::string AddAll(const std::string& oldBytes, const std::string& newBytes) {
  size_t add = oldBytes.size() < newBytes.size() ? oldBytes.size() : newBytes.size();
  std::string out;
  Put64(out, add);
  Put64(out, newBytes.size() - add);
  Put64(out, 0);
  if (add > 0) {
    out += char(0);
    for (size_t v = add; ; v >>= 7) {
      out += char(uint8_t((v & 0x7F) | (v >= 0x80 ? 0x80 : 0)));
      if (v < 0x80) break;
    }
  }
  for (size_t i = 0; i < add; ++i) out += char(uint8_t(newBytes[i] - oldBytes[i]));
  return out + newBytes.substr(add);
}

std::string DeltaOf(const std::string& oldFile, const std::string& newFile,
                    const std::string& records) {
  TDeltaHeader h;
  h.OldSize = oldFile.size();
  h.NewSize = newFile.size();
  h.Flags = DeltaUsesDeflate;
  h.ZlibVersion = zlibVersion();
  std::string packed;
  EXPECT_FALSE(CompressChunk(records + char(DeltaRecord::End), 6, packed));
  return EncodeDeltaHeader(h) + packed;
}

std::string SetupBytes(const std::vector<std::string>& contents, int level) {
  PackageLayout layout;
  layout.LangBlock = "[*]\r\n";
  layout.ConfigBlock = "config";
  layout.Level = level;
  MemoryVolumes out;
  PackageWriter writer(out, layout);
  std::string stub(2048, 'S');
  stub.replace(0, 2, "MZ");
  stub[0x3C] = char(0);
  stub[0x3D] = char(1);  // PE header at 256
  stub.replace(248, 8, std::string(8, '\0'));
  stub.replace(256, 4, std::string("PE\0\0", 4));
  EXPECT_TRUE(writer.Begin(stub));
  for (size_t i = 0; i < contents.size(); ++i)
    EXPECT_TRUE(writer.AddChunk("file" + std::to_string(i) + ".bin", 0x5A5A5A5A, contents[i]));
  EXPECT_TRUE(writer.Finish());
  return out.Volumes.at(0);
}

// Where each file chunk's length word lies: after the stub and the two header blocks.
std::vector<size_t> ChunkOffsets(const std::string& setup, size_t count) {
  size_t pos = 2048;
  for (int block = 0; block < 2; ++block) pos += 4 + GetLe32(reinterpret_cast<const uint8_t*>(&setup[pos]));
  std::vector<size_t> offsets;
  for (size_t i = 0; i < count; ++i) {
    offsets.push_back(pos);
    int32_t word = int32_t(GetLe32(reinterpret_cast<const uint8_t*>(&setup[pos])));
    pos += 4 + size_t(word < 0 ? -int64_t(word) : word);
  }
  offsets.push_back(pos);
  return offsets;
}

struct Applied {
  DeltaError Error;
  std::string Bytes;
};

Applied ApplyFromFile(const std::string& delta, const std::string& base) {
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  std::string path = std::string(dir) + "ondrix_delta_base.exe";
  {
    UniqueFileHandle out(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    EXPECT_TRUE(out && WriteFile(out.get(), base.data(), DWORD(base.size()), &written, nullptr));
  }
  UniqueFileHandle in(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  HandleSource baseSource(in.get());
  MemorySource deltaSource(delta);
  Applied a{DeltaError::None, ""};
  TDeltaHeader header;
  a.Error = ApplyDelta(deltaSource, baseSource,
                       [&](const uint8_t* data, size_t size) {
                         a.Bytes.append(reinterpret_cast<const char*>(data), size);
                         return true;
                       },
                       header);
  in.reset();
  DeleteFileA(path.c_str());
  return a;
}

// Each file chunk rebuilt from its old content and deflated again, at level 9 and at level 0
// (stored blocks), gives the setup byte for byte.
TEST(DeltaPatchWin32, RebuildsASetupFromABaseFile) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i % 977) + "\n";
  std::string changed = text;
  changed.replace(50000, 7, "CHANGED");
  for (int level : {9, 0}) {
    std::string oldFile = SetupBytes({text, std::string(300, 's')}, level),
                newFile = SetupBytes({changed, std::string(301, 's')}, level);
    std::vector<size_t> o = ChunkOffsets(oldFile, 2), n = ChunkOffsets(newFile, 2);
    std::string records;
    // The stub with its PackageEnd and the header blocks: patched from the base's.
    records += char(DeltaRecord::Diff);
    Put64(records, 0);
    Put64(records, o[0]);
    Put64(records, n[0]);
    records += AddAll(oldFile.substr(0, o[0]), newFile.substr(0, n[0]));
    for (int i = 0; i < 2; ++i) {
      std::string oldRecord, newRecord;
      ASSERT_FALSE(DecompressChunk(oldFile.substr(o[i] + 4, o[i + 1] - o[i] - 4), oldRecord));
      ASSERT_FALSE(DecompressChunk(newFile.substr(n[i] + 4, n[i + 1] - n[i] - 4), newRecord));
      records += char(DeltaRecord::Rechunk);
      records += char(1);
      Put64(records, o[i]);
      Put64(records, 0);
      Put64(records, oldRecord.size());
      Put64(records, newRecord.size());
      records += char(level);
      uint32_t word = uint32_t(n[i + 1] - n[i] - 4);
      for (int b = 0; b < 4; ++b) records += char(uint8_t(word >> (8 * b)));
      records += AddAll(oldRecord, newRecord);
    }
    records += char(DeltaRecord::Literal);
    Put64(records, newFile.size() - n[2]);
    records += newFile.substr(n[2]);
    Applied a = ApplyFromFile(DeltaOf(oldFile, newFile, records), oldFile);
    EXPECT_EQ(a.Error, DeltaError::None) << level << ": " << DeltaErrorText(a.Error);
    EXPECT_TRUE(a.Bytes == newFile) << "level " << level;
  }
}

// Lengths and offsets that are small once cut to 32 bits are refused as the 64-bit values they
// are.
TEST(DeltaPatchWin32, LengthsBeyond32BitsAreRefused) {
  const std::string oldFile(1000, 'o'), newFile(100, 'n');
  const uint64_t Wrap = uint64_t(1) << 32;
  auto record = [](DeltaRecord type, std::vector<uint64_t> values, const std::string& tail) {
    std::string r(1, char(type));
    for (uint64_t v : values) Put64(r, v);
    return r + tail;
  };
  std::string extra;
  Put64(extra, 0);
  Put64(extra, Wrap + 100);
  Put64(extra, 0);
  const std::string cases[] = {
      record(DeltaRecord::CopyOld, {Wrap, 100}, ""),
      record(DeltaRecord::CopyOld, {0, Wrap + 100}, ""),
      record(DeltaRecord::Literal, {Wrap + 100}, newFile),
      record(DeltaRecord::Diff, {0, Wrap + 1000, 100}, ""),
      record(DeltaRecord::Diff, {0, 1000, 100}, extra + newFile),
  };
  for (const std::string& records : cases) {
    Applied a = ApplyFromFile(DeltaOf(oldFile, newFile, records), oldFile);
    EXPECT_EQ(a.Error, DeltaError::Damaged) << DeltaErrorText(a.Error);
    EXPECT_TRUE(a.Bytes.empty());
  }
}

}  // namespace
