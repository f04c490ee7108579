#pragma once
// Diagonalised diffusion tensors on a voxel grid: one record of three
// eigenvectors and three descending eigenvalues per voxel, the third axis
// fastest in `data` (the order of DDT and TVL files), and an FA map built
// once, the first axis fastest (the order tracking indexes). A record of
// zeros is a voxel without tensor; a voxel is valid exactly when lambda1 > 0.
//
//   TensorVolume tv(2, 3, 4, 2, 2, 2, 0, 0, 0, 0, 0, 0);   // records zero
//   tv.record(1, 2, 3).eigenvalue[0] = 0.001f;
//   if (tv.computeFAMap()) use(tv.faMap[tv.faIndex(1, 2, 3)]);

#include <QtGlobal>

#include <vector>

struct DiagonalizedTensor {
    float eigenvector[3][3] = {};   // principal, second, third; x, y, z each
    float eigenvalue[3] = {};       // lambda1 >= lambda2 >= lambda3
    bool valid() const { return eigenvalue[0] > 0.0f; }
};
static_assert(sizeof(DiagonalizedTensor) == 48, "a record is twelve packed floats");

class TensorVolume
{
public:
    // Geometry in the order sizes, gaps, origins. Records start as zeros; a
    // given block of dimX * dimY * dimZ records (record order) is taken over.
    // Throws std::bad_alloc when the block cannot be had.
    TensorVolume(int dimX, int dimY, int dimZ, double voxelSizeX, double voxelSizeY, double voxelSizeZ, double gapX,
                 double gapY, double gapZ, double originX, double originY, double originZ,
                 std::vector<DiagonalizedTensor> records = {});

    qint64 voxelCount() const { return qint64(dimX) * dimY * dimZ; }
    qint64 recordIndex(int x, int y, int z) const { return (qint64(x) * dimY + y) * dimZ + z; }
    qint64 faIndex(int x, int y, int z) const { return x + qint64(dimX) * (y + qint64(dimY) * z); }
    DiagonalizedTensor& record(int x, int y, int z) { return data[size_t(recordIndex(x, y, z))]; }
    const DiagonalizedTensor& record(int x, int y, int z) const { return data[size_t(recordIndex(x, y, z))]; }

    // Builds the FA map once (kept for the volume's life); false when its
    // memory cannot be had.
    bool computeFAMap();
    bool hasFAMap() const { return !faMap.empty(); }

    // Fractional anisotropy of the magnitudes of three eigenvalues.
    static float getFA(float l1, float l2, float l3);

    std::vector<DiagonalizedTensor> data;
    std::vector<float> faMap;   // empty until computeFAMap
    int dimX = 0, dimY = 0, dimZ = 0;
    double voxelSizeX = 1.0, voxelSizeY = 1.0, voxelSizeZ = 1.0;
    double gapX = 0.0, gapY = 0.0, gapZ = 0.0;
    double originX = 0.0, originY = 0.0, originZ = 0.0;
};
