// Until the HTTP client is in the build, the flag lives here and there is no library to free.
#include "stub/transfer_abort_win32.h"

namespace {
bool aborted = false;
}

bool TransferAborted() { return aborted; }
void SetTransferAborted(bool value) { aborted = value; }
void ReleaseInternetLibrary() {}
