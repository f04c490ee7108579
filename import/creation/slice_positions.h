#pragma once
// Scanner position of a created slice stack: completing what the loaders
// delivered, the Philips PAR geometry, the slice position file (".pos",
// version 3) and the project's position record.
//
//   completeSlicePositions(geo, nrOfSlices, imaMosaic);
//   if (!writeSlicePositionFile(path, slicePositionFileText(values, false), why)) warn(...);

#include "document/position_block.h"

#include <QByteArray>
#include <QString>

#include <array>

struct philipshdr;

// The seventeen scan-position values, in scanpos order.
using ScanParams = std::array<double, 17>;

// Centre of the last slice and the gap from the first and last slice
// centres: an IMA mosaic holds the first centre in the SliceN values and the
// slice normal; other series derive a missing gap (< 0) from the distance
// between the centres. One slice: gap 0. Small values become 0.
void completeSlicePositions(ScanParams& p, int nrOfSlices, bool imaMosaic);
// Sets every centre, direction, thickness and gap value below 1e-6 in size to 0.
void setSmallScanParamsToZero(ScanParams& p);

// Thickness and gap of a series whose header gives no slice spacing: the
// slice distance is the distance of the first and last slice centres along
// the slice normal over n - 1 slices, the gap that distance less the
// thickness (a missing thickness becomes the distance). Both are also put in
// the header values of p. One slice: gap 0.
void sliceGapFromPositions(ScanParams& p, int n, float& thickness, float& gap);
// That distance alone; 0 for one slice or centres that coincide.
double sliceDistanceFromPositions(const ScanParams& p, int n);

struct PhilipsGeometry {
    ScanParams params{};
    bool offcentresPermuted = false;
    float InplaneResolutionX = 0, InplaneResolutionY = 0, SliceThickness = 0, SliceGap = 0;
    float FoVRows = 0, FoVCols = 0;
};
// Slice centres, row and column directions, pixel size and field of view of a PAR header.
PhilipsGeometry philipsGeometry(const philipshdr& par, const ScanParams& current);

struct SlicePositionValues {
    int nrOfSlices = 0;
    ScanParams params{};
    int matrixRows = 0, matrixCols = 0;
    float fovRows = 0, fovCols = 0;
    double sliceThickness = 0, gapThickness = 0;
    int coordinateSystem = 1;
};
// The 22 lines of the file: the functional variant (also for diffusion
// projects) or the anatomical one.
QByteArray slicePositionFileText(const SlicePositionValues& v, bool anatomical);

// The position record of the project from the same values.
PositionBlock positionBlockFrom(const SlicePositionValues& v);
