#include <gtest/gtest.h>

#include "process/tasklist_csv.h"

namespace {

using Pids = std::vector<uint32_t>;

// As captured from a real system: header line, quoted fields, a comma in the memory column.
const char* const Captured =
    "\r\n"
    "\"Image Name\",\"PID\",\"Session Name\",\"Session#\",\"Mem Usage\"\r\n"
    "\"System Idle Process\",\"0\",\"Services\",\"0\",\"8 K\"\r\n"
    "\"explorer.exe\",\"1844\",\"Console\",\"1\",\"61,420 K\"\r\n"
    "\"Product.exe\",\"2212\",\"Console\",\"1\",\"12,004 K\"\r\n"
    "\"product.exe\",\"3960\",\"Console\",\"1\",\"11,888 K\"\r\n"
    "\"odd,name.exe\",\"77\",\"Console\",\"1\",\"1 K\"\r\n";

TEST(ProcessTasklist, CsvFields) {
  using Fields = std::vector<std::string>;
  EXPECT_EQ(CsvFields("\"a\",\"1,2 K\",x"), (Fields{"a", "1,2 K", "x"}));
  EXPECT_EQ(CsvFields("\"say \"\"hi\"\"\",b"), (Fields{"say \"hi\"", "b"}));
  EXPECT_EQ(CsvFields(""), (Fields{""}));
  EXPECT_EQ(CsvFields(",,"), (Fields{"", "", ""}));
}

TEST(ProcessTasklist, PidsForAName) {
  struct Case {
    const char* output;
    const char* name;
    Pids pids;
  };
  const Case cases[] = {
      {Captured, "product.exe", {2212, 3960}},  // output order: the first one wins
      {Captured, " PRODUCT.EXE ", {2212, 3960}},
      {Captured, "explorer.exe", {1844}},
      {Captured, "odd,name.exe", {77}},
      {Captured, "Image Name", {}},           // the header's PID is no number
      {Captured, "System Idle Process", {}},  // 0 is nobody
      {Captured, "missing.exe", {}},
      {Captured, "", {}},
      {"", "product.exe", {}},
      {"\"product.exe\",\"12a\",\"Console\"\n\"product.exe\",\"9\"", "product.exe", {9}},
      {"\"product.exe\",\"-4\"\n\"product.exe\",\"4294967296\"", "product.exe", {}},
      {"\"product.exe\"", "product.exe", {}},  // a line cut short
      {"product.exe,15,Console\nproduct.exe,16", "product.exe", {15, 16}},  // unquoted, LF
  };
  for (const Case& c : cases) EXPECT_EQ(PidsFromTasklist(c.output, c.name), c.pids) << c.name;
}

}  // namespace
