// The Windows builder has no delta command: its suffix sorting comes from a library that is
// built for Linux only. Deltas are made with the Linux builder; they apply the same anywhere.
#include "delta/delta_command.h"

const char* DeltaCommandHelp() {
  return "usage: ondrix-pack delta --from OLD.exe --to NEW.exe -o NAME.delta\n\n"
         "delta is not available in this build: use the Linux builder.";
}

int RunDeltaCommand(const std::vector<std::string>&, Console& console) {
  console.Err("ondrix-pack: delta is not available in this build");
  return ExitFailed;
}
