#pragma once

// What the spatial operations ask of parts outside the engine: the volume
// tools window, the slice view and the cubic-spline registration engine.
// The main window and the engine install them; unset hooks do nothing, and
// without an engine the spline resampling reports that it is missing.

#include "foundation/3dmath/c3d_matrix.h"

#include <functional>

class CerebrixZnDoc;

struct SpatialHooks {
    // Rebinds the volume tools to the document after a TRF load, refreshes
    // them and applies their settings; false when the window does not exist.
    std::function<bool(CerebrixZnDoc* doc)> volumeToolsTakeLoadedTransformation;
    // The volume tools refresh their fields (updateVolumeTools(false)).
    std::function<void(CerebrixZnDoc* doc)> updateVolumeTools;
    // The document's slice view rebuilds its images.
    std::function<void(CerebrixZnDoc* doc)> redrawView;
    // Cubic B-spline resampling of a byte volume (the engine's matrix
    // convention: 3 x 3 part transposed, shift negated); false on failure or cancel.
    std::function<bool(const unsigned char* source, unsigned char* target, const C3dMatrix& matrix, int dimX,
                       int dimY, int dimZ)>
        applyTransformationUsingSplineInterpolation;
};

inline SpatialHooks g_SpatialHooks;

inline void resetSpatialHooks() { g_SpatialHooks = SpatialHooks{}; }
