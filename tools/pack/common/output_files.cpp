#include "common/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* CreateNewOutputFile(const std::string& utf8) {
  int fd = open(utf8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
}

// Opened non-blocking only so that a pipe planted at the name cannot hold the open; the flag
// is dropped again once the file is known to be a plain one.
std::FILE* OpenPlainOutputFile(const std::string& utf8, bool append) {
  int flags = (append ? O_WRONLY | O_APPEND : O_RDWR) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = open(utf8.c_str(), flags);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(fd, F_SETFL, append ? O_APPEND : 0) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, append ? "ab" : "r+b");
  if (!f) close(fd);
  return f;
}

bool IsLinkAt(const std::string& utf8) {
  struct stat info {};
  return lstat(utf8.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool SetOutputFileTime(std::FILE* file, std::time_t t) {
  if (std::fflush(file) != 0) return false;
  struct timespec times[2] = {{t, 0}, {t, 0}};
  return futimens(fileno(file), times) == 0;
}
