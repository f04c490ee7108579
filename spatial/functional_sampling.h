#pragma once

// Sampling of one functional volume (a slice stack, column fastest, then row,
// then slice) into an anatomical work grid, and the pieces of a VTC around
// it: the composed sampling matrix, the bounding box of the data, the box
// completion to whole cells and the cell means of the reduced resolution.
// Grid axes are (first, second, third) = the volume's X, Y, Z = the VTC's
// Y, Z, X. Target slices (third axis) are spread over worker threads; each
// voxel is written by one thread, so results do not depend on the count.
//
//   FunctionalSampling s;
//   s.matrix = functionalMatrixFromAlignment(ia, faInverse, extra, cm, geometry);
//   s.axes = anatomicalAxes(dimX, dimY, dimZ);
//   FunctionalWorkVolume work{{dimX, dimY, dimZ}, buffer.data()};
//   sampleFunctionalVolume(volume.data(), geometry, s, GridBox{{0, 0, 0}, work.dims}, work, threads, &search);

#include "spatial/transformation_state.h"

#include <array>
#include <cstdint>
#include <vector>

// What the sampling needs of the source project.
struct FunctionalSourceGeometry {
    int columns = 0;              // "ResolutionX:"
    int rows = 0;                 // "ResolutionY:"
    int slices = 0;               // "NrOfSlices:"
    float inplaneX = 1.0f;        // mm
    float inplaneY = 1.0f;
    float sliceThickness = 1.0f;
    float sliceGap = 0.0f;
};

// Matrix-format alignment: M = [F] L IA^-1 [F] extra FA^-1 with L the inverse
// voxel size; the first F when cm is 3 or 23, the second when cm is 13 or 23.
[[nodiscard]] C3dMatrix functionalMatrixFromAlignment(const C3dMatrix& ia, const C3dMatrix& faInverse,
                                                      const C3dMatrix& extraVMRTransf, int cm,
                                                      const FunctionalSourceGeometry& source);
// Parameter-format alignment (the current parameters of t, cm, the FMR-VMR
// slice thickness and gap of t).
[[nodiscard]] C3dMatrix functionalMatrixFromParameters(const TrfTransformation& t, int cm,
                                                       const FunctionalSourceGeometry& source);
// The AC-PC step appended to the matrix: T(-t) R' S(s/256), R' by the negated
// angles in the order of the letters.
[[nodiscard]] C3dMatrix acpcSamplingMatrix(const TrfTransformation& acpc);

// How the grid is mapped to the source.
struct FunctionalSampling {
    C3dMatrix matrix;               // centred grid position -> centred source position
    bool columnsFirst = true;       // cm >= 1: (column, row, slice); else (row, slice, column)
    int method = 1;                 // 0 nearest, 1 trilinear, 2 windowed sinc; other codes nearest
    int sincRadius = 3;             // 1..8
    // Centred coordinate of each grid index per axis: index - (dim - 1)/2, or
    // the Talairach position in AC-PC space minus 127.5.
    std::array<std::vector<float>, 3> axes;
};

// index - (n - 1)/2 per axis.
[[nodiscard]] std::array<std::vector<float>, 3> centredAxes(int n0, int n1, int n2, float centre0, float centre1,
                                                            float centre2);
// Talairach grid of 256 per axis mapped into AC-PC space (the landmark
// scaling of the anatomical Talairach transformation), minus 127.5.
[[nodiscard]] std::array<std::vector<float>, 3> talairachAxes(const TalairachLandmarks& marks);

// A work grid held by the caller, first axis fastest.
struct FunctionalWorkVolume {
    std::array<int, 3> dims{0, 0, 0};
    std::int16_t* data = nullptr;
    std::int64_t index(int i, int j, int k) const { return (std::int64_t(k) * dims[1] + j) * dims[0] + i; }
};

// Region of the grid; ends exclusive.
struct GridBox {
    std::array<int, 3> start{0, 0, 0};
    std::array<int, 3> end{0, 0, 0};
};

// The data's bounding box: voxels whose value exceeds the threshold. Start
// = max(lowest, 1), end = min(highest + 1, extent - 3) per axis.
struct BoxSearch {
    float threshold = 0.0f;
    bool found = false;
    std::array<int, 3> lowest{0, 0, 0};
    std::array<int, 3> highest{0, 0, 0};
    [[nodiscard]] GridBox box(const std::array<int, 3>& extent) const;
};

// Samples `source` at every voxel of `region` and stores the results in work
// (voxels outside the source get 0; with sinc a centre outside the source is
// left as it was). With a search the box of the data is collected too.
void sampleFunctionalVolume(const std::int16_t* source, const FunctionalSourceGeometry& geometry,
                            const FunctionalSampling& sampling, const GridBox& region, FunctionalWorkVolume& work,
                            int threads, BoxSearch* search = nullptr);

// Completes a box to whole cells of `resolution` inside a grid of `extent`:
// end = max(0, min(end + R - 1, limit)), start = max(0, min(start, end)),
// end -= (end - start) mod R, where limit = min(extent, max(extent, 256) - 1 - R):
// 255 - R on the standard grid, every whole cell on a smaller one.
[[nodiscard]] GridBox completeVtcBox(const GridBox& box, int resolution, const std::array<int, 3>& extent);

// The grid voxels the cells of a completed box read (one more below the box
// at resolution 3), inside the grid.
[[nodiscard]] GridBox cellRegion(const GridBox& box, int resolution, const std::array<int, 3>& extent);

// Cell means of the values above 0, rounded half up (0 for a cell without
// one), third axis outermost, first innermost: out[(x dimZ + z) dimY + y].
// At resolution 3 the cell of position c is c - 1 .. c + 1 on each axis
// (voxels outside the grid left out), else the voxel c alone.
void reduceToCells(const FunctionalWorkVolume& work, const GridBox& box, int resolution, int threads,
                   std::vector<std::int16_t>& out);
