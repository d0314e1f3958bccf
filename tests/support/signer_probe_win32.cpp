// Test driver for the signer check: checks FILE against the signer of OWN and writes what
// happened to RESULT, one "key=value" line each, including what other openers may do to FILE
// while the check's lock is held and after it is released.
//   signer_probe RESULT OWN FILE
#include <windows.h>

#include <cstdio>
#include <string>

#include "package/signer_check_win32.h"

namespace {

// "allowed" when FILE can be opened with the given access while others keep theirs.
const char* Opens(const std::string& file, DWORD access) {
  HANDLE h =
      CreateFileA(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "denied";
  CloseHandle(h);
  return "allowed";
}

// The extraction reads the package through the C runtime.
const char* Reads(const std::string& file) {
  FILE* f = fopen(file.c_str(), "rb");
  if (!f) return "denied";
  char byte = 0;
  bool read = fread(&byte, 1, 1, f) == 1;
  fclose(f);
  return read ? "allowed" : "denied";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string file = argv[3];
  UniqueFileHandle lock;
  std::string error;
  const bool accepted = CheckSetupSigner(argv[2], file, lock, error);
  std::string out = "accepted=" + std::to_string(accepted) +
                    "\nlocked=" + std::to_string(bool(lock)) + "\nerror=" + error + "\n";
  out += std::string("write_while_locked=") + Opens(file, GENERIC_WRITE) + "\n";
  out += std::string("delete_while_locked=") + Opens(file, DELETE) + "\n";
  out += std::string("read_while_locked=") + Reads(file) + "\n";
  lock.reset();
  out += std::string("write_after_release=") + Opens(file, GENERIC_WRITE) + "\n";
  FILE* result = fopen(argv[1], "wb");
  if (!result) return 3;
  fwrite(out.data(), 1, out.size(), result);
  fclose(result);
  return 0;
}
