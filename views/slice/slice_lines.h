#pragma once
// Where the slices of a functional or diffusion project being aligned cut the
// three planes of the anatomical volume: the project's slices placed by its
// initial alignment and the interactive transformation, intersected with the
// planes through the cross point and placed by the slice geometry.
//
//   SliceLinesInput in;  in.probe = doc.headerProbe; ...
//   std::vector<SliceLine> lines = sliceLines(in);
//   paintSliceLines(target, lines, penWidth);

#include "foundation/3dmath/c3d_matrix.h"
#include "views/slice/slice_geometry.h"

#include <QImage>
#include <QLine>

#include <functional>
#include <vector>

struct SliceLine {
    QLine line;        // widget pixels
    int slice = 0;     // even slices take the lighter pen
};

struct SliceLinesInput {
    // Project header: slices, columns (X) and rows (Y), millimetres.
    int nrOfSlices = 0;
    int resolutionX = 0;
    int resolutionY = 0;
    float inplaneResolutionX = 1.0f;
    float inplaneResolutionY = 1.0f;
    float sliceThickness = 1.0f;
    float gapThickness = 0.0f;
    C3dMatrix initialAlignment;
    // Interactive transformation: voxels, degrees, 256 = no scaling.
    float tx = 0.0f, ty = 0.0f, tz = 0.0f;
    float rx = 0.0f, ry = 0.0f, rz = 0.0f;
    float sx = 256.0f, sy = 256.0f, sz = 256.0f;
    VoxelPoint cross;
    SliceLayout layout;    // the anatomical volume's dimensions and display
    float scale = 1.0f;    // widget pixels per picture pixel
};

// The matrix from project voxels (centred) to anatomical voxels (centred).
C3dMatrix sliceLinesMatrix(const SliceLinesInput& in);
// Lines in the order slice by slice, sagittal, coronal, transversal.
std::vector<SliceLine> sliceLines(const SliceLinesInput& in);
// Pen width R(plane scale), the scale doubled for a plane shown alone.
int sliceLinePenWidth(const SliceLinesInput& in);
void paintSliceLines(QImage& target, const std::vector<SliceLine>& lines, int penWidth);
