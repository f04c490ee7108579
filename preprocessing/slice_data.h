#pragma once

// Slice data of functional and diffusion projects: time courses, per-slice
// maps with the description of the current maps, preprocessing options and
// region time courses. Every table knows its own length.

#include "maps/map_type.h"
#include "preprocessing/fmr_dmr_probe.h"
#include "preprocessing/functional_data.h"
#include "preprocessing/functional_images.h"
#include "protocols/secondary_fmr_slice.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct SliceData {
    std::vector<std::uint16_t> ImportBuffer;    // scanner images read during project creation
    std::vector<std::int16_t> sliceTimeCourse;  // time course of slice loadedSTCSlice: NrOfVolumes images of R x C
    int loadedSTCSlice = 0;                     // from 1; below 1 for none
    // The whole data set; volumeTimeCourses.layout is its layout code (0
    // nothing held, 3 volume after volume, 4 voxel after voxel).
    FunctionalDataSet volumeTimeCourses;
    std::vector<std::int16_t> stcVolume;        // one functional volume, S x R x C
    SliceDisplayStats volumeIntensityStats;     // display statistics of the last measured volume
    FmrDmrProbe headerProbe;                    // last FMR or DMR header probed

    // Slice maps, five per-slice tables: four sets of float maps and the
    // cluster sizes. Per slice a ResolutionY x ResolutionX image, row after
    // row; an empty entry is a slice without a map. Each table is sized to the
    // slice count when it is filled, so no slice count from a file can index
    // past it. Sets 2 to 4 are only read by the slice view.
    std::vector<std::vector<float>> sliceMaps;
    std::vector<std::vector<float>> sliceMaps2;
    std::vector<std::vector<float>> sliceMaps3;
    std::vector<std::vector<float>> sliceMaps4;
    std::array<bool, 4> sliceMapShown{};        // per set
    std::vector<std::vector<std::int32_t>> sliceMapClusterSizes;   // in-slice cluster size per pixel
    int sliceMapClusterThreshold = 1;           // smallest in-slice cluster drawn (1: no test); int16 at .map offset 8
    int nrOfSliceMaps = 0;                      // slices that hold a map
    std::optional<std::size_t> sliceMapsSavedStamp;   // sliceMapsStamp() at the last map file read or written
    // The model (a stamp of the document's GLM) whose contrast the slice maps
    // are, and the stamp of their values when it made them.
    std::optional<std::size_t> sliceMapsModel;
    std::optional<std::size_t> sliceMapsModelStamp;
    int nrOfSliceMapSets = 0;
    int nrOfShownSliceMapSets = 0;
    bool sliceMapShowPositive = true;
    bool sliceMapShowNegative = true;
    QString designFileName = "<untitled>";      // design of the current analysis; kept in .map files
    QString glmDesignFileName;                  // design of the current GLM

    // The current maps: statistic type, degrees of freedom, thresholds, name.
    int currentMapType = kMapTypeT;
    int currentDF1 = 0;
    int currentDF2 = 0;
    float currentThreshMin = 0.4f;
    float currentThreshMax = 0.8f;
    QString currentMapName = "<untitled>";
    // Cross-correlation maps: number of lags, lag range drawn, and whether
    // correlation values (true) or lags (false) are drawn.
    int currentNrOfLags = 1;
    int ccLagMin = 0;
    int ccLagMax = 0;
    bool ccShowCorrelationValues = false;

    // Slice scan time correction: direction, interleaving, interpolation
    // (linear when neither interpolation flag is set).
    bool sscAscending = true;
    bool sscDescending = false;
    bool sscInterleaved = false;
    bool sscInterleaved2 = false;
    bool sscSincInterpolation = false;
    bool sscCubicSplineInterpolation = true;

    // Temporal high-pass filtering: 1 FFT, 2 GLM with Fourier basis, 3 GLM with DCT basis.
    int hpfType = 2;
    int hpfNrOfFourierCycles = 2;
    int hpfNrOfDCTBasisFunctions = 5;

    bool spatialSmoothing3D = true;
    // Spatial smoothing of an FMR: FWHM along columns and rows (pixels) and
    // across slices (slices); frequency-domain smoothing: cut-off and origin in
    // frequency positions (the origin 1-based). The VTC width is spatialSmoothingFWHM.
    float spatialSmoothingFWHMX = 0.0f;
    float spatialSmoothingFWHMY = 0.0f;
    float spatialSmoothingFWHMZ = 0.0f;
    float fftSmoothingOrigin = 1.0f;
    float fftSmoothingCutoff = 0.0f;
    // FFT high-pass: cut-off and upper limit in cycles per time course.
    float hpfCutoffCycles = 0.0f;
    float hpfUpperLimitCycles = 0.0f;

    std::vector<float> RegionTimeCourse;                  // last region or VOI time course
    std::vector<std::vector<float>> RegionTimeCourseTable;   // one buffer per volume of an FMR region
    int CurrentROIIndex = -1;
    // Region pixel list of the region extractions (roiPixels): three entries
    // per pixel, column, row, slice (from 0); and their slice cache of another run.
    std::vector<std::int32_t> roiPixels;
    SecondaryFmrSlice secondaryFMR;
};
