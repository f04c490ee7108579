#pragma once

// Voxel buffers of an anatomical document: the VMR volume, the secondary
// volume, work and 16-bit volumes. Layout of every byte volume: x fastest,
// then y, then z (DimX = ResolutionX, DimY = ResolutionY, DimZ of the header).

#include "foundation/large_buffers.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// In-plane rigid placement of one slice of a volume assembled from separately
// imaged slices (slice-based alignment, SBT files).
struct SliceAlignmentRecord {
    QString name;              // source image of the slice, at most 255 characters
    float angle = 0.0f;        // degrees
    float translationX = 0.0f; // voxels
    float translationY = 0.0f;
};

struct AnatomicalVolumes {
    std::vector<unsigned char> VMRData;           // DimX x DimY x DimZ bytes; empty when none
    // Content stamp of VMRData as last read from or written to the project
    // file, so that an edit no command marked still counts as unsaved.
    std::optional<std::size_t> VMRDataSavedStamp;

    std::vector<unsigned char> SecondaryVMRData;  // same grid in x and y; empty when none
    int SecondaryDimZ = 0;                        // third dimension of the secondary volume
    QString SecondaryVMRFileName;                 // full file name of the secondary volume
    QString SecondaryVMRName;                     // its file name without folder
    bool ShowSecondaryVMR = false;
    int SecondaryBlendMode = 0;                   // 0 secondary alone, 1 and 2 blends

    std::vector<unsigned char> WorkVolume;        // work volume of segmentation and alignment
    GrowingVolume<std::uint16_t> V16Data;         // 16-bit anatomical volume
    bool V16FromFile = false;                     // V16Data was read from a V16 file, not made here
    bool V16Modified = false;                     // V16Data differs from its file (v16FileName); Save writes it
    int V16MaxValueSetting = 32000;               // 16-bit limit of creation and 8-bit conversion
    // Minimum, maximum and median of V16Data's central box (computeV16MinMaxMedian).
    int v16Min = 0;
    int v16Max = 0;
    int v16Median = 0;
    // Whole-volume statistics of V16Data (computeV16MinMaxMean): minimum,
    // maximum, and mean and standard deviation of the voxels at or above the
    // black threshold.
    int v16WholeMin = 0;
    int v16WholeMax = 0;
    float v16Mean = 0.0f;
    float v16StdDev = 0.0f;

    // Further byte buffers filled by anatomical processing.
    std::vector<unsigned char> SegmentationBuffer;
    std::vector<unsigned char> MarkedSegmentBuffer;
    std::vector<unsigned char> GradientVolume;    // third volume: edges of the alignment source; empty when none
    std::vector<unsigned char> BridgeBuffer;

    std::array<int, 6> MaskBox{};                 // box of a loaded mask
    // Mask volume read by loadMaskVMR, with its own grid and offsets; empty
    // except between loading and its use by a merge or intersection.
    std::vector<unsigned char> MaskVolume;
    std::array<int, 3> MaskDims{};
    std::array<int, 3> MaskOffsets{};

    // One record per slice (DimZ of them when the alignment dialog made or read them).
    std::vector<SliceAlignmentRecord> SliceBasedParameters;

    // Saved copies of the volume in three orientations.
    std::vector<unsigned char> SavedTra;
    std::vector<unsigned char> SavedSag;
    std::vector<unsigned char> SavedCor;
    int SavedTraDim = 0;
    int SavedSagDim = 0;
    int SavedCorDim = 0;
    std::array<int, 3> SavedPlanesVoxel{-1, -1, -1};   // voxel the three planes were taken at

    // Gaussian pyramid of the volume: byte levels in slots 1..5 (slot 0 stays
    // empty; level 0 is the volume itself), each level the previous one halved.
    std::array<std::vector<unsigned char>, 6> PyramidLevels;
    int NrOfPyramidLevels = 0;
    int PyramidDimX = 0;   // level-0 dimensions when the pyramid was built
    int PyramidDimY = 0;
    int PyramidDimZ = 0;

    int SmoothingOption = 1;

    // Grey/white-matter statistics of the axial-plane histograms.
    int meanGreyMatterPeak = 0;
    int meanWhiteMatterPeak = 0;
    int greyWhiteDifference = 0;
    int whiteMatterCut = 0;

    int regionListCapacity = 3000000;   // sizes the work lists of the segmentation
    int voiMarkValue = 240;             // label value a VOI is taken from

    // Cortex-based mask arrays.
    std::vector<int> CortexMaskIndices;
    std::vector<unsigned char> CortexMaskValues;
};
