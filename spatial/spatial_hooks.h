#pragma once

// What the spatial operations ask of parts outside the engine: the volume
// tools window, the slice view and the cubic-spline registration engine.
// The main window and the engine install them; unset hooks do nothing, and
// without an engine the spline resampling reports that it is missing.

#include "foundation/3dmath/c3d_matrix.h"

#include <QString>

#include <functional>

class CerebrixZnDoc;

// Steps of the source-volume operations that change the volume tools window.
enum class SourceVolumeStep {
    NoSource,          // clear the FMR-VMR, VMR-VMR and single-volume mode boxes
    Building,          // check the FMR-VMR mode box
    EdgesOff,          // disable the blend-edges display choice
    Built,             // refresh, third arrangement, apply the settings unless applied immediately
    BuildFailed,       // clear the FMR-VMR mode box and apply the settings
    DMRAlignmentView,  // FMR-VMR mode, transparent overlay, trilinear display, coregistration page
};

struct SpatialHooks {
    // Rebinds the volume tools to the document after a TRF load, refreshes
    // them and applies their settings; false when the window does not exist.
    std::function<bool(CerebrixZnDoc* doc)> volumeToolsTakeLoadedTransformation;
    // The volume tools refresh their fields (updateVolumeTools(false)).
    std::function<void(CerebrixZnDoc* doc)> updateVolumeTools;
    // The document's slice view rebuilds its images.
    std::function<void(CerebrixZnDoc* doc)> redrawView;
    // Cubic B-spline resampling of a byte volume (the engine's matrix
    // convention: 3 x 3 part transposed, shift negated) for the document that
    // asks; false on failure or cancel.
    std::function<bool(CerebrixZnDoc* doc, const unsigned char* source, unsigned char* target, const C3dMatrix& matrix, int dimX,
                       int dimY, int dimZ)>
        applyTransformationUsingSplineInterpolation;
    // Multi-scale rigid registration of two byte volumes of nx x ny x nz (the
    // engine writes its fit into the document as it goes); false after a
    // failure or a cancel, the document's transformation then as before.
    std::function<bool(CerebrixZnDoc* doc, unsigned char* volumeA, unsigned char* volumeB, int nx, int ny, int nz, bool rigid, int levels,
                       int lastLevel, int maskRule, int masks, bool functional)>
        coregisterWithSplineInterpolation;
    // The volume tools' position dialog over both position records; false
    // when there is no volume tools window.
    std::function<bool(CerebrixZnDoc* doc)> usePositionInfoDlg;
    // The FMR or AMR the volume tools chose for coregistration (empty without a window).
    std::function<QString()> volumeToolsFMRSourceName;
    // What the source-volume operations ask of the volume tools window; false
    // when there is none (nothing is done then).
    std::function<bool(CerebrixZnDoc* doc, SourceVolumeStep step)> volumeToolsSourceVolume;
    // The volume tools take over after the AC point (acpcStep 1) or the AC-PC
    // plane (2) was accepted: single-volume transformation mode (its slot runs
    // when the box was not checked) and, for the AC point, the translation
    // from their point fields.
    std::function<void(CerebrixZnDoc* doc, int acpcStep)> volumeToolsTakeACPCStep;
    // The document's view renews its window title.
    std::function<void(CerebrixZnDoc* doc)> updateViewTitle;
};

inline SpatialHooks g_SpatialHooks;

inline void resetSpatialHooks() { g_SpatialHooks = SpatialHooks{}; }
