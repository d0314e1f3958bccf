/*
 * Converts between time_t and the package's MS-DOS date-time fields through the C library's
 * local-time calls. It also reads or sets a file's modification time by path, with the wide-path
 * 64-bit calls on Windows and stat and utime elsewhere.
 */
#include "common/local_time.h"

#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#include <sys/utime.h>
#else
#include <utime.h>
#endif

#include "common/utf8_path.h"
#include "package/package_writer.h"

uint32_t DosDateTimeOf(std::time_t t) {
  const std::tm* tm = std::localtime(&t);
  // A time localtime cannot break down falls back to the earliest DOS fields, 1980, 1, 1 at
  // midnight.
  if (!tm) return DosDateTime(1980, 1, 1, 0, 0, 0);
  return DosDateTime(tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min,
                     tm->tm_sec);
}

std::time_t TimeOfDosDateTime(uint32_t dosDateTime) {
  DosFields f = SplitDosDateTime(dosDateTime);
  if (f.Month < 1 || f.Month > 12 || f.Day < 1 || f.Hour > 23 || f.Minute > 59 || f.Second > 59)
    return -1;
  std::tm tm{};
  tm.tm_year = f.Year - 1900;
  tm.tm_mon = f.Month - 1;
  tm.tm_mday = f.Day;
  tm.tm_hour = f.Hour;
  tm.tm_min = f.Minute;
  tm.tm_sec = f.Second;
  // With -1, mktime itself decides whether daylight saving applied at that local time, so a summer
  // time is not shifted by an hour.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// The 64-bit variants on Windows: the plain ones fail on files of 2 GiB and more.
bool FileModificationTime(const std::string& path, std::time_t& t) {
#ifdef _WIN32
  struct _stat64 st;
  if (_wstat64(PathOf(path).c_str(), &st) != 0) return false;
#else
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
#endif
  t = std::time_t(st.st_mtime);
  return true;
}

bool SetFileModificationTime(const std::string& path, std::time_t t) {
#ifdef _WIN32
  struct _utimbuf times{t, t};
  return _wutime(PathOf(path).c_str(), &times) == 0;
#else
  struct utimbuf times{t, t};
  return utime(path.c_str(), &times) == 0;
#endif
}
