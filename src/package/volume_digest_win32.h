#pragma once
// A volume's size and SHA-256 as the system's crypto library computes it, read through the
// volume's pinned handle in pieces, with the pump called after each so that the window stays
// alive while a large volume is read.
#include <functional>

#include "package/byte_source.h"
#include "package/volume_list.h"
#include "util/function_ref.h"

// False when the file cannot be read whole or the system offers no SHA-256.
bool VolumeDigestOf(ByteSource& file, FunctionRef<void()> pump, VolumeDigest& digest);
