#pragma once
// Product programs started from scratch folders under one file name, for the process tests:
// each keeps its record file and process handle, and every one still running is ended when
// the test ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "util/unique_any_win32.h"

struct TProduct {
  std::string path;    // the program file it runs
  std::string record;  // its record file
  UniqueHandle process;
  DWORD pid = 0;

  std::string Record() const;
  // The value of the first "key=" line of the record, or "" when there is none.
  std::string Value(const std::string& key) const;
  HWND MainHwnd() const;
  bool Running() const;
  bool WaitEnd(DWORD ms) const;
};

class ProcessTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // A folder under the scratch root, created empty.
  std::string Folder(const std::string& name);
  // A copy of a built program in that folder, under the given file name.
  std::string CopyProgram(const std::string& program, const std::string& folder,
                          const std::string& fileName);
  // Starts product.exe from that folder with the options and waits until its windows exist.
  TProduct& StartProduct(const std::string& folder, const std::string& options);

  std::string root_;
  std::vector<std::unique_ptr<TProduct>> products_;
};

bool WaitFor(bool (*predicate)(const void*), const void* context, DWORD ms);
// Starts the product program at product.path with its record file and options and waits until
// its windows exist.
void RunProduct(TProduct& product, const std::string& options);
