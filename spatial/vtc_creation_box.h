#pragma once

// Settings, box and working storage of the VTC creation, and the box record
// kept for other results. VTC boxes use the VTC axis names: Y is the first
// anatomical axis (DimX, fastest in memory), Z the second (DimY), X the
// third, the slice axis (DimZ). Starts inclusive, ends exclusive, in
// anatomical voxels.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Box of GLM and ANCOVA results; X along DimX, Y along DimY, Z along DimZ.
struct VolumeBox {
    int XStart = 57;
    int XEnd = 231;
    int YStart = 52;
    int YEnd = 172;
    int ZStart = 59;
    int ZEnd = 197;
    int Resolution = 3;
};

struct VTCCreationBox {
    // Talairach bounding box; the extended Z end reaches down to the cerebellum.
    int talBoxYStart = 57;     // first axis (DimX)
    int talBoxYEnd = 231;
    int talBoxZStart = 52;     // second axis (DimY)
    int talBoxZEnd = 172;
    int talBoxZEndExtended = 196;
    int talBoxXStart = 59;     // third axis (DimZ)
    int talBoxXEnd = 197;

    // Box of the VTC to create: set by the caller for a fixed box, otherwise
    // determined during the run; holds the written box afterwards.
    int vtcBoxYStart = 0;      // first axis (DimX)
    int vtcBoxYEnd = 0;
    int vtcBoxZStart = 0;      // second axis (DimY)
    int vtcBoxZEnd = 0;
    int vtcBoxXStart = 0;      // third axis (DimZ)
    int vtcBoxXEnd = 0;

    int vtcResolution = 3;                  // functional voxel edge in anatomical voxels: 1, 2, 3
    int vtcInterpolationMethod = 1;         // 0 nearest neighbour, 1 trilinear, 2 windowed sinc
    float vtcIntensityThreshold = 0.0f;     // a sample above it counts as brain
    bool vtcUseFixedBoundingBox = false;
    bool vtcUseExtendedTALBox = false;      // script property "ExtendedTALSpaceForVTCCreation"
    QString vtcSourceFileName;              // FMR project (DMR for a VDW)
    QString vtcIATRFFileName;               // initial alignment
    QString vtcFATRFFileName;               // fine alignment; empty: none
    QString vtcACPCTRFFileName;             // empty: none
    QString vtcTALFileName;                 // empty: none
    QString vtcTargetFileName;              // relative names are taken from the source's folder
    QString functionalProjectName;          // run last chosen for the creation, without folder

    // Set by the run.
    int vtcTargetSpace = 0;                 // 1 anatomical, 2 AC-PC, 3 Talairach space
    int vtcCurrentVolume = 0;               // functional volume being sampled, from 0
    std::vector<std::int16_t> vtcWorkVolume;   // the target grid's samples, allocated per run
    std::array<int, 3> vtcWorkDims{0, 0, 0};   // that grid: the VMR's, or 256^3 in AC-PC and Talairach space
};
