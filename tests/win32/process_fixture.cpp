/*
 * Implements the process-test fixture. Each product copy is started with the path of its own
 * record file on the command line, and the fixture then polls that file, parsing "key=value"
 * lines, until the copy writes "ready=1". StartProduct copies the program into a folder under the
 * scratch root, starts it through RunProduct and keeps it in products_. TearDown terminates every
 * copy still running and waits for it before deleting the scratch tree.
 */
#include "process_fixture.h"

#include <cstdlib>

#include "util/files_win32.h"
#include "util/system_win32.h"

namespace {

// Opens with every share mode so the product may keep writing the record meanwhile; reads at most
// 64 KiB in one call and answers "" on any failure.
std::string ReadWhole(const std::string& path) {
  UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return "";
  std::string text(64 * 1024, '\0');
  DWORD read = 0;
  DWORD size = static_cast<DWORD>(text.size());
  if (!ReadFile(file.get(), text.data(), size, &read, nullptr)) return "";
  text.resize(read);
  return text;
}

// Predicate for WaitFor: true once the product has written "ready=1" to its record.
bool ReadyInRecord(const void* product) {
  return static_cast<const TProduct*>(product)->Value("ready") == "1";
}

}  // namespace

// The predicate is checked before the clock, so a condition already true returns at once even with
// ms 0; the unsigned DWORD subtraction stays right when GetTickCount wraps.
bool WaitFor(bool (*predicate)(const void*), const void* context, DWORD ms) {
  DWORD start = GetTickCount();
  while (!predicate(context)) {
    if (GetTickCount() - start >= ms) return false;
    Sleep(20);
  }
  return true;
}

std::string TProduct::Record() const { return ReadWhole(record); }

// The leading "\n" lets the first line match like the others; start skips the newline and the '='.
// Example: record "ready=1\r\n" and key "ready" give text "\nready=1\r\n", at 0, start 7, end 8,
// value "1".
std::string TProduct::Value(const std::string& key) const {
  std::string text = "\n" + Record();
  size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  size_t start = at + key.size() + 2;
  size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

HWND TProduct::MainHwnd() const {
  // The product writes its window handle in hex; an unparsable or missing value gives 0, a null
  // HWND.
  return reinterpret_cast<HWND>(std::strtoull(Value("hwnd").c_str(), nullptr, 16));
}

// A zero timeout only polls: WAIT_TIMEOUT means the process has not ended yet.
bool TProduct::Running() const { return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT; }

bool TProduct::WaitEnd(DWORD ms) const {
  return WaitForSingleObject(process.get(), ms) == WAIT_OBJECT_0;
}

void ProcessTest::SetUp() {
  root_ = TempDir(true) + "ondrix_process_test";
  DeleteTree(root_, true);
  ASSERT_TRUE(CreateDirectoryA(root_.c_str(), nullptr)) << root_;
}

void ProcessTest::TearDown() {
  for (auto& product : products_) {
    // Waiting after TerminateProcess lets the process release its files before DeleteTree removes
    // the scratch root.
    if (product->Running()) TerminateProcess(product->process.get(), 1);
    product->WaitEnd(5000);
  }
  products_.clear();
  DeleteTree(root_, true);
}

std::string ProcessTest::Folder(const std::string& name) {
  std::string dir = root_ + "\\" + name;
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

std::string ProcessTest::CopyProgram(const std::string& program, const std::string& folder,
                                     const std::string& fileName) {
  std::string target = Folder(folder) + "\\" + fileName;
  // The built program is taken from the test executable's own folder.
  EXPECT_TRUE(CopyFileA((ExeDir(true) + program).c_str(), target.c_str(), FALSE)) << target;
  return target;
}

void RunProduct(TProduct& product, const std::string& options) {
  // CreateProcessA may write into the command line buffer, so it is passed through line.data() of
  // a local string.
  std::string line = "\"" + product.path + "\" --record=\"" + product.record + "\" " + options;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &si, &pi))
      << line;
  // Only the process handle is kept, owned by product.process; the thread handle is closed at
  // once.
  CloseHandle(pi.hThread);
  product.process.reset(pi.hProcess);
  product.pid = pi.dwProcessId;
  EXPECT_TRUE(WaitFor(ReadyInRecord, &product, 15000)) << product.Record();
}

TProduct& ProcessTest::StartProduct(const std::string& folder, const std::string& options) {
  auto product = std::make_unique<TProduct>();
  product->path = CopyProgram("product.exe", folder, "product.exe");
  product->record = root_ + "\\" + folder + ".rec";
  RunProduct(*product, options);
  products_.push_back(std::move(product));
  return *products_.back();
}
