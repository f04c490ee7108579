#pragma once
// Cortical thickness of a grey/white segmentation by the Laplace approach.
// The volume is read, never changed: every voxel is classed as outside (0 to
// 74, and every voxel of the two outer layers of the volume), grey matter
// (75 to 125) or white matter (126 to 255), at potentials 50, 100 and 150.
// 200 Jacobi sweeps relax the grey matter between the two fixed boundaries,
// on the grey voxels' values alone with a table of their face neighbours;
// the normalised gradient of the relaxed potential and the length of the
// streamline through each grey voxel, from the white matter to the
// outside, give five maps over the grey matter's box widened by 2.
// Sweeps and paths are split over the worker pool; every value depends only
// on the previous sweep, so any thread count gives the same floats.
//
//   LaplaceThicknessMaps maps;
//   WorkerPool pool(NrOfWorkerThreads);
//   if (measureLaplaceThickness(volume, voxelSizeX, true, &pool, nullptr, maps) == LaplaceStatus::Done)
//       use(maps.maps[4]);   // thickness in millimetres

#include "anatomy/volume_view.h"

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

class WorkerPool;

// The class a voxel value takes: 50 outside, 100 grey matter, 150 white matter.
inline unsigned char thicknessClassOf(unsigned char value)
{
    return value < 75 ? 50 : (value < 126 ? 100 : 150);
}

// The maps' box in volume voxels, ends excluded.
struct LaplaceBox {
    int xStart = 0, yStart = 0, zStart = 0;
    int xEnd = 0, yEnd = 0, zEnd = 0;

    int nx() const { return xEnd - xStart; }
    int ny() const { return yEnd - yStart; }
    int nz() const { return zEnd - zStart; }
    size_t voxels() const { return size_t(nx()) * size_t(ny()) * size_t(nz()); }
    size_t index(int x, int y, int z) const
    {
        return (size_t(z - zStart) * size_t(ny()) + size_t(y - yStart)) * size_t(nx()) + size_t(x - xStart);
    }
};

enum LaplaceMap { kGradientX = 0, kGradientY = 1, kGradientZ = 2, kLaplaceSmoothed = 3, kCorticalThickness = 4 };

struct LaplaceThicknessMaps {
    LaplaceBox box;
    std::array<std::vector<float>, 5> maps;   // by LaplaceMap, over the box, x fastest
    int greyMatterVoxels = 0;
};

enum class LaplaceStatus { Done, Stopped, NoGreyMatter, NoMemoryForList, NoMemoryForLaplace };

// Called with the progress value (10 to 79 over the sweeps, 79 to 99 over
// the paths) before each sweep and before each 1000 path voxels; true stops.
using LaplaceProgress = std::function<bool(int value)>;

// Fills `out` only when the run is Done (it is emptied first). The step along
// the paths is 0.1 / voxelSizeX voxels, 0.1 voxels when voxelSizeX is not
// positive; thickness is in millimetres (voxels then). pool may be null.
LaplaceStatus measureLaplaceThickness(const VolumeU8& volume, float voxelSizeX, bool trilinear, WorkerPool* pool,
                                      const LaplaceProgress& progress, LaplaceThicknessMaps& out);
