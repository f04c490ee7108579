#pragma once
// What the FMR preprocessing dialog hands back after "GO", and the unit
// conversions and slice-order rules its fields and the script entries use.
// Pure values and functions: the preprocessing run copies the values into the
// document's option fields right before each step.
//
//   FMRPreprocessingValues v = dlg.values();
//   if (v.spatial && v.spatialInMm) widthX = spatialFWHMToPixels(v.spatialFWHM, v.inplaneX).value_or(0);
//   int label = sliceScanPosition(0, 6, false, true, false, true) + 1;   // 3

#include <QString>

#include <optional>

struct FMRPreprocessingValues {
    // Steps ("Perform" boxes).
    bool meanIntensity = false;
    bool sliceTiming = true;
    bool motionCorrection = true;
    bool spatial = false;
    bool temporal = true;

    // Voxel and time resolution as the fields read (text that is no number: 0).
    float inplaneX = 0.0f;
    float inplaneY = 0.0f;
    float sliceThickness = 0.0f;
    float gapThickness = 0.0f;
    bool voxelResolutionVerified = false;
    float TR = 3000.0f;              // ms
    float interSliceTime = 100.0f;   // ms
    bool timeResolutionVerified = false;

    // Output names; newFMRFileName is empty when the data are overwritten.
    QString newSTCPrefix;
    QString newFMRFileName;
    bool overwrite = false;

    // Slice scan time correction: 0 linear, 1 cubic spline, 2 sinc.
    int sliceInterpolation = 1;
    bool ascending = true;
    bool descending = false;
    bool interleaved = true;
    bool interleaved2 = false;   // the interleaved order is the second scheme

    // 3D motion correction: 0 trilinear, 1 trilinear / sinc, 2 sinc.
    int mcInterpolation = 0;
    bool mcReducedData = true;
    bool mcCreateExtendedLogFile = false;
    int mcMaxNrOfIterations = 100;
    int mcIntensityThreshold = 100;
    bool mcStartWithParamsFromLastVolume = true;
    int mcReferenceVolume = 1;   // from 1
    bool mcUseOtherFMRAsTarget = false;
    QString mcTargetFMRFile;
    bool mcForce2D = false;
    bool mcAlignT1FirstVolume = false;
    bool mcCreateReferenceAMR = false;
    QString mcT1FirstVolumeFMRFile;

    // Spatial smoothing.
    float spatialFWHM = 4.0f;
    bool spatialInMm = true;     // false: pixels
    bool spaceDomain = true;     // false: frequency domain
    bool threeD = true;          // false: 2D

    // Temporal filtering.
    bool linearTrend = true;
    bool highPass = false;
    int hpfType = 1;             // 1 FFT, 2 GLM-Fourier, 3 GLM-DCT
    int hpfNrOfFourierCycles = 2;
    int hpfNrOfDCTBasisFunctions = 5;
    float highPassValue = 3.0f;  // the field's number (FFT cut-off, or the GLM count)
    int highPassUnit = 1;        // FFT cut-off: 1 cycles in the time course, 2 Hz, 3 cycles per data point
    bool gaussTemporal = false;
    float temporalFWHM = 3.0f;
    bool temporalInSecs = true;  // false: data points
};

// Spatial FWHM between mm and pixels of in-plane size inplaneX mm; empty for a size not above 0.
std::optional<float> spatialFWHMToPixels(float mm, float inplaneX);
std::optional<float> spatialFWHMToMm(float pixels, float inplaneX);
// FFT cut-off in cycles over the whole run of n volumes of tr ms, from unit 1 (cycles), 2 (Hz) or 3 (cycles/point).
float highPassCutoffInCycles(float value, int unit, int n, float tr);

// 0-based acquisition position of slice s (from 0) of nrOfSlices; 0 when no direction is chosen.
int sliceScanPosition(int s, int nrOfSlices, bool ascending, bool descending, bool interleaved, bool interleaved2);

// The slice scan flags of a script's order code (0, 1, 2 ascending; 10, 11, 12 descending;
// 1 and 11 interleaved, 2 and 12 interleaved 2; any other code: ascending).
struct SliceOrderFlags {
    bool ascending = true;
    bool descending = false;
    bool interleaved = false;
    bool interleaved2 = false;
};
SliceOrderFlags sliceOrderFlagsOfCode(int sliceOrder);

// Script units: "cycles"/"CYCLES" cycles, "Hz"/"HZ" Hz, anything else cycles per data point.
float scriptHighPassCutoffInCycles(float value, const QString& unit, int nrOfVolumes, float tr);
// Script temporal FWHM in data points: seconds for "s" or "secs", else already data points.
std::optional<float> scriptTemporalFWHMInDataPoints(float fwhm, const QString& unit, float tr);
bool isScriptUnitMm(const QString& unit);   // "mm" or "MM"

// Pixel size text of the field-of-view calculator: fov / matrix with 6 decimals,
// trailing zeros and point removed (200 / 64 -> "3.125"); empty for a matrix below 1.
QString pixelSizeText(double fov, int matrix);
// Whole part of a value, and of value + 0.5, kept inside the int range (0 for NaN).
int truncatedInt(double value);
int roundedHalfUpInt(double value);
// Field of view of a verified voxel size: resolution x size, rounded half up.
int fieldOfViewOf(int resolution, float voxelSize);

// A header value as the properties and preprocessing fields show it: 6 significant
// digits, the shorter of fixed and exponent notation, no trailing zeros.
QString headerValueText(float value);
// Inter-slice time the TR field implies: tr / nrOfSlices cut toward zero; 0 without slices.
int interSliceTimeOfTR(float tr, int nrOfSlices);
// A typed header value: a finite number above 0, else empty.
std::optional<float> positiveFieldValue(const QString& text);
