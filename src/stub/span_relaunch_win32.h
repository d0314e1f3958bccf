#pragma once

// Copies the running file into the workspace as "Y_" plus its name and starts the copy hidden
// with the CD relaunch switches; returns at once.
void SpanRelaunch();
