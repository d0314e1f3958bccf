#pragma once
// The transfer abort flag and the release of the Internet library, as the status window sees
// them. The HTTP client owns both; this seam keeps the window independent of its header.
bool TransferAborted();
void SetTransferAborted(bool aborted);
void ReleaseInternetLibrary();
