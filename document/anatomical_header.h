#pragma once

// Header values of a VMR anatomical volume. DimX and DimY of a VMR are held
// in FunctionalHeader::ResolutionX and ResolutionY.

#include "document/position_block.h"

#include <QString>
#include <QStringList>

#include <vector>

struct AnatomicalHeader {
    int DimZ = 0;
    int OffsetX = 0;
    int OffsetY = 0;
    int OffsetZ = 0;
    int FramingCubeDim = 256;
    int VMRVersion = 2;   // version written by the Talairach exports; 1 for a VMR created empty

    PositionBlock AnatomicalPosition;   // scanner position of the volume
    // Source of the position block: 2 for volumes made from "SIEMENS" images,
    // 1 for other made volumes, 0 before a volume was made.
    int PositionHeaderSource = 0;

    // Past spatial transformations: five parallel containers, one entry each.
    int NrOfPastSpatialTransformations = 0;
    QStringList NameOfSpatialTransformation;
    std::vector<int> TypeOfSpatialTransformation;
    QStringList AppliedToFileName;
    std::vector<int> NrOfTransformationValues;
    std::vector<int> TransformationValuesStart;   // start of each entry in TransformationValues
    std::vector<float> TransformationValues;      // values of all entries in order

    bool RadiologicalConvention = true;
    float VoxelSizeX = -1.0f;   // -1: size not set
    float VoxelSizeY = -1.0f;
    float VoxelSizeZ = -1.0f;
    // VoxelResolutionVerified is the one field of FunctionalHeader.
    bool VoxelResolutionInTALmm = false;
    int V16MinIntensity = -1;    // -1: statistics not set
    int V16MedianIntensity = -1;
    int V16MaxIntensity = -1;
    int MapResolution = 1;
};
