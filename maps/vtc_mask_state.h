#pragma once

// The mask a document's computations are restricted to (an MSK file read by
// loadCortexBasedMaskFile): its grid and its cell bytes, non-zero inside.

#include <cstdint>
#include <vector>

struct VTCMaskState {
    int vtcMaskResolution = 3;
    int vtcMaskXStart = 0, vtcMaskXEnd = 0;
    int vtcMaskYStart = 0, vtcMaskYEnd = 0;
    int vtcMaskZStart = 0, vtcMaskZEnd = 0;
    int vtcMaskNrOfVoxels = 0;         // non-zero cells
    std::vector<std::uint8_t> vtcMask; // x fastest, then y, then z
};
