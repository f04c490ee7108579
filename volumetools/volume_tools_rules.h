#pragma once
// Rules of the volume tools window that need no widget: Talairach conversion
// of the cross, the three VMR window layouts, placement beside the document
// window, key routing, the segmentation box presets, the two-volume display
// choices and the VTC volume box.
//
//   const TalairachFrame f = talairachFrameOf(doc);
//   int talY = talairachFromSystem(f, 0, doc.CrossX);      // system X -> Talairach y
//   int x = systemFromTalairach(f, 0, 28);                  // and back

#include "spatial/transformation_state.h"

#include <QPoint>
#include <QRect>
#include <QString>

class CerebrixZnDoc;

// Rounds half up (floor(v + 0.5)), clamped into the int range, NaN 0 (the
// shared rounding of the scanner image loaders).
int roundHalfUp(double v);

// What the conversion needs per system axis (0 X, 1 Y, 2 Z).
struct TalairachFrame {
    float voxelSize[3] = {1.0f, 1.0f, 1.0f};   // mm; as stored, cleaned by the conversion
    int offset[3] = {0, 0, 0};
    int ac[3] = {128, 128, 128};
};
TalairachFrame talairachFrameOf(const CerebrixZnDoc& doc);

// A stored voxel size that is not a finite positive number counts as 1 mm.
float usableVoxelSize(float size);

// Talairach value of a system coordinate: s * (AC - (coord + off)). Axis 0
// (system X) gives Talairach y, 1 (Y) Talairach z, 2 (Z) Talairach x.
int talairachFromSystem(const TalairachFrame& f, int axis, float coord);
// The system coordinate of a Talairach value: AC - t / s - off, rounded.
int systemFromTalairach(const TalairachFrame& f, int axis, int tal);

// The three "VMR window layout" buttons and the two flags that encode them.
struct VMRLayoutFlags {
    bool quadrantArrangement2 = false;   // g_3DToolsQuadrantArrangement2
    bool twoRows = false;                // the slice view's two-row flag
};
// 1, 2 or 3 for the flags.
int vmrLayoutOf(const VMRLayoutFlags& flags);
// The flags for the checked buttons 1 and 3.
VMRLayoutFlags vmrLayoutFlagsFor(bool layout1Checked, bool layout3Checked);

// Top-left of the window beside a document frame whose top-right corner is
// `frameTopRight` on the screen: moved left by what would pass the right
// edge of `screen`, never above its top.
QPoint volumeToolsPosition(QPoint frameTopRight, int windowWidth, const QRect& screen);

// Where a key typed in the window goes.
enum class VolumeToolsKeyRoute {
    Swallow,           // nothing happens
    ToView,            // sent to the slice view
    ToViewAndFocus,    // sent, the view's window activated and the view focused
};
// focusClass: the class name of the application's focus widget, empty when none.
VolumeToolsKeyRoute routeVolumeToolsKey(int key, const QString& focusClass);

// Bounding boxes of the segmentation tools, both ends included.
struct SegmentationBox {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    bool operator==(const SegmentationBox&) const = default;
};
SegmentationBox fullSpaceBox(int dimX, int dimY, int dimZ);
SegmentationBox talSpaceBox(const TalairachLandmarks& marks);
SegmentationBox hemiSeparationWallBox();

// Landmark named by the combo text ("AC" ... "LP"), or null. Setting a point
// in a neurological volume (radiological false) swaps LP and RP; showing
// never does.
TalairachPoint* landmarkNamed(TalairachLandmarks& marks, const QString& name, bool forSetting, bool radiological);

// Primary/secondary display of the two-volume options.
struct SecondaryDisplay {
    bool showSecondary = false;
    int blendMode = 0;   // 0 the secondary alone, 1 and 2 the blends
    bool operator==(const SecondaryDisplay&) const = default;
};
SecondaryDisplay afterShowPrimary(SecondaryDisplay d);
SecondaryDisplay afterShowSecondary(SecondaryDisplay d);
// "Blend 1" (mode 1) or "Blend 2" (mode 2): on, or off again when already shown.
SecondaryDisplay afterBlend(SecondaryDisplay d, int mode);

// The VTC volume box (counted from 1) against n volumes: the value the box
// keeps, and the index shown (-1: no VTC).
int clampedVTCVolumeBox(int value, int nrOfVolumes);
int vtcVolumeIndex(int boxValue, int nrOfVolumes);

// The inverse Talairach dialog's judgement of a segmentation result: over the
// block of voxels with every coordinate from 100 up to (excluding) the
// smaller of the dimension and 160, more voxels of 240 than of 11 to 225.
bool looksLikeSegmentation(const unsigned char* volume, int dimX, int dimY, int dimZ);
