#pragma once

// The process start and exit sequence around the run-mode dispatcher; the process exit code.
int RunStubProcess();
