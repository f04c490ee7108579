#pragma once
// Process-wide state of the slice views.

#include <QString>

#include <functional>

struct VoiList;

// The transversal plane sits in the lower-right quadrant (z across, x down)
// and the volume rendering in the lower-left one; clear: the reverse.
inline bool g_3DToolsQuadrantArrangement2 = false;

// What the slice view asks of the volume tools window; the window installs
// these while it exists, unset hooks stand for no window.
struct SliceViewHooks {
    // The functional project chosen in the volume tools for FMR-VMR alignment.
    std::function<QString()> fmrFileForAlignment;
    // The volume tools refresh their controls from the document (not the bounding box).
    std::function<void(QObject* doc)> updateVolumeTools;
    // Region growing of the volume tools on this document; unset when the
    // window does not exist or works on another document.
    std::function<void(QObject* doc)> growRegion;
    // Later subsystems reached from the context menu (fibres, point-based
    // coregistration, dipole seeds); an unset fibre entry says
    // kFiberTrackingNotAvailable.
    std::function<void(QObject* view)> trackFibersFromCrossPosition;
    std::function<void(QObject* view)> trackFibersFromVOIs;
    // Point-based coregistration: set while the corresponding-points dialog
    // exists; the dialog stores the cross of the upper (source) or lower
    // (target) row.
    std::function<void(QObject* view, bool targetRow)> specifyMatchingPoint;
    // The 3D view of the document selects fibres around an anatomical voxel.
    std::function<void(QObject* doc, int x, int y, int z)> selectFibersFromVoxel;
    // The main window's VOI list; unset or null: no VOIs.
    std::function<const VoiList*()> voiList;
    std::function<void(QObject* view)> sendSeedToBESA;
};

inline SliceViewHooks g_SliceViewHooks;

inline const char* kFiberTrackingNotAvailable =
    "INFO: Fiber tracking is not available in this version of Cerebrix ZN - no fibers can be tracked.";

// "Link VMRs" of the volume tools: moving the cross moves it in every open
// anatomical window, by the same offset from each volume's centre.
inline bool g_linkCrossAcrossVMRs = false;

inline void resetSliceViewHooks() { g_SliceViewHooks = SliceViewHooks{}; }
