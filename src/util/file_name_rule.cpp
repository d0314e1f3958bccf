#include "util/file_name_rule.h"

namespace {

bool IsReservedDeviceName(std::string_view name) {
  // "CON.txt" and "con .log" name the device as well: compare the part before the first dot,
  // without trailing blanks.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.size() > 7) return false;
  char upper[8] = {};
  for (size_t i = 0; i < name.size(); ++i)
    upper[i] = (name[i] >= 'a' && name[i] <= 'z') ? char(name[i] - 'a' + 'A') : name[i];
  std::string_view stem(upper, name.size());
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (stem == device) return true;
  if (stem.size() != 4 || !(stem.starts_with("COM") || stem.starts_with("LPT"))) return false;
  // Windows reserves the ports 0 to 9 and the superscript digits one to three, which code
  // page 1252 holds at 0xB9, 0xB2 and 0xB3.
  const auto digit = static_cast<unsigned char>(stem[3]);
  return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

}  // namespace

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return false;
  }
  return !IsReservedDeviceName(name);
}
