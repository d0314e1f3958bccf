#pragma once

// Loads the libraries the stub relies on from the system folder, before anything else runs.
void PreloadSystemLibraries();
