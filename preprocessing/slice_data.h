#pragma once

// Slice data of functional and diffusion projects: time courses, per-slice
// maps and region time courses. Every table knows its own length.

#include "preprocessing/fmr_dmr_probe.h"
#include "preprocessing/functional_data.h"
#include "preprocessing/functional_images.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct SliceData {
    std::vector<std::uint16_t> ImportBuffer;    // scanner images read during project creation
    // Time course of one slice: V images of R x C samples, volume after volume.
    std::vector<std::int16_t> STCData;
    int STCDataSlice = 0;                       // slice held in STCData, from 1; 0 for none
    // The whole data set; VolumeTimeCourses.layout is its layout code (0 none,
    // 3 volume-major, 4 voxel-major).
    FunctionalDataSet VolumeTimeCourses;
    std::vector<std::int16_t> STCVolume;        // one functional volume, S x R x C
    SliceDisplayStats VolumeIntensityStats;     // display statistics of the last measured volume
    FmrDmrProbe HeaderProbe;                    // last FMR or DMR header probed

    // Five per-slice map tables, one buffer per slice. Each table is sized
    // to the slice count when it is filled, so no slice count from a file
    // can index past it.
    std::array<std::vector<std::vector<float>>, 5> SliceMapBuffers;

    // Further slice-map buffers and their counts.
    std::array<std::vector<float>, 4> SliceMapExtraBuffers;
    int NrOfSliceMaps = 0;         // read by the slice-map reader and writer
    int NrOfSliceMapsExtra = 0;

    std::vector<float> SliceWorkBuffer;   // further buffer of the slice data

    float SliceMapThresholdMin = 0.4f;
    float SliceMapThresholdMax = 0.8f;
    std::array<QString, 5> SliceMapNames{"<untitled>", "<untitled>", "<untitled>", "<untitled>",
                                         "<untitled>"};
    int SliceMapType = 1;
    int SliceMapType3Value = 1;     // written into slice-map files of type 3
    int SliceMapNrOfLags = 1;       // written into slice-map files, read by the map import
    int SliceMapClusterSize = 100;  // read by the correlation and GLM computations
    bool SliceMapShowPositive = true;
    bool SliceMapShowNegative = true;
    // Lags of cross-correlation maps shown, and whether only the maximal
    // correlation over the lags is shown.
    int SliceMapMinLag = 0;
    int SliceMapMaxLag = 0;
    bool SliceMapShowMaxCorrelation = false;

    // Slice scan time correction options.
    std::array<bool, 4> SliceTimingOptions{false, true, false, true};

    int HighPassFourierPairs = 2;
    int HighPassDCTBasisFunctions = 5;
    int HighPassThirdValue = 2;

    bool SpatialSmoothingOption = true;   // spatial smoothing step of the preprocessing

    std::vector<float> RegionTimeCourse;                  // last region or VOI time course
    std::vector<std::vector<float>> RegionTimeCourseTable;   // one buffer per volume of an FMR region
    int CurrentROIIndex = -1;
};
