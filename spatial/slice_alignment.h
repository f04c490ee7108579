#pragma once
// Slice-based alignment of a volume assembled from separately imaged slices:
// the SBT text file with one in-plane placement per slice and the nine
// parameters of the second volume, and the composition of a slice picture
// from the placed slice, its neighbours and the second volume.

#include "document/anatomical_volumes.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Translation X, Y, Z (voxels), rotation X, Y, Z (degrees), scale X, Y, Z.
using SecondVolumeParameters = std::array<float, 9>;
inline constexpr SecondVolumeParameters kIdentitySecondVolume{0, 0, 0, 0, 0, 0, 1, 1, 1};

struct SbtContents {
    std::vector<SliceAlignmentRecord> records;
    SecondVolumeParameters secondVolume = kIdentitySecondVolume;
};

inline constexpr int kMaxSliceNameLength = 255;

// Writes version 2. False with the reason when the file cannot be written or
// a slice name holds a double quote (an existing file is kept).
[[nodiscard]] bool writeSbtFile(const QString& path, const SbtContents& sbt, QString& why);

// Reads versions 1 and 2 (version 1: one-word names, no second-volume block;
// `out.secondVolume` then keeps its value). The slice count must equal
// `dimZ`. False, with `out` unchanged and the message to show in `why`, for a
// missing file, another slice count or a file that ends early. Longer names
// are cut to kMaxSliceNameLength characters.
[[nodiscard]] bool readSbtFile(const QString& path, int dimZ, SbtContents& out, QString& why);

// DimZ records named "<noname> - Load SBT file" with zero placement.
std::vector<SliceAlignmentRecord> emptySliceAlignment(int dimZ);

// Grey value to colour (the slice view's colour of a voxel value).
using VoxelColour = std::function<void(int value, int& r, int& g, int& b)>;

struct AlignedVolume {
    const std::uint8_t* data = nullptr;   // dimX x dimY x dimZ, x fastest
    int dimX = 0, dimY = 0, dimZ = 0;
};

enum class SliceLayer { Behind, Before, Current };

// Draws slice k of `volume`, placed by `placement`, into `image` (dimX x dimY,
// 32-bit): trilinear samples (+0.5, truncated) through the placement about
// the volume centre, coloured by `colour` (raw grey when null), written where
// red is above 10 with the layer's tint. A neighbour needed only with weight 0
// is not required, so the last row, column and slice keep their values.
void drawAlignedSliceLayer(QImage& image, const AlignedVolume& volume, int k, const SliceAlignmentRecord& placement,
                           SliceLayer layer, const VoxelColour& colour);

// Draws slice s of the second volume moved by the nine parameters (a scale of
// 0 counts as 1) into `image`, written where red is above 10.
void drawSecondVolumeSlice(QImage& image, const AlignedVolume& second, int s, const SecondVolumeParameters& params,
                           const VoxelColour& colour);
