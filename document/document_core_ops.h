#pragma once

// Small operations of a document as free functions over plain values; the
// document's methods forward to them.

#include "foundation/3dmath/c3d_matrix.h"

#include <QString>

#include <array>

struct MosaicGrid {
    int rows = 0;
    int columns = 0;
};

// Mosaic of n slices: rows = floor(sqrt n), columns = ceil(n / rows).
MosaicGrid defaultMosaicLayout(int nrOfSlices);

// Rotation part of m: above 0.5 -> 1, below -0.5 -> -1, else 0.
void roundRotationToZeroAndOne(C3dMatrix& m);

// Every element within 1e-6 of 0, 1 or -1 is set to it (tests in that order).
void snapMatrixToZeroAndOne(C3dMatrix& m);

// Zeroes near-zero scanner position values (all but numbers 7 to 9, counted
// from 1) and a near-zero slice gap.
void zeroSmallPositionValues(std::array<double, 17>& params, float& sliceGap);

// Position file "<folder><base>_VMR.pos" of a VMR project file name.
QString vmrPositionFileName(const QString& projectFileName);

// Moves the position file of oldProjectFile to that of newProjectFile,
// replacing a file of that name. Does nothing when the old one is missing
// or both names are the same file.
void renameVMRPositionFile(const QString& oldProjectFile, const QString& newProjectFile);
