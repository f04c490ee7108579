#pragma once
// Records the scanner image loaders work on: the loaded image with its
// statistics, the scan geometry they update on the first and the last slice
// of a series, and the settings they read. The document copies its fields in
// and, after a successful load, back (see import/loaders/document_loaders.cpp).
//
//   LoaderSettings set; set.scanPosReadMode = 1;
//   ScanGeometry geo; LoadedImage img; ImportReport report;
//   if (loadDicomImage(bytes, name, set, hdr, nullptr, -1, geo, img, report)) use(img.pixels);

#include "import/loaders/image_statistics.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Positions of the seventeen scan-position values (double, mm or unit
// vectors in scanner coordinates) in the document's ScanPositionParams.
namespace scanpos {
enum : int {
    Slice1CenterX, Slice1CenterY, Slice1CenterZ,
    SliceNCenterX, SliceNCenterY, SliceNCenterZ,
    sliceNormalX, sliceNormalY, sliceNormalZ,
    RowDirX, RowDirY, RowDirZ,
    ColDirX, ColDirY, ColDirZ,
    headerSliceThickness, headerGapThickness,
    Count
};
}  // namespace scanpos

// SliceGap of a series whose header gives no slice spacing: project creation
// takes the gap from the slice positions. No gap a series has (slices that
// overlap by 1 mm have one of -1).
inline constexpr float kSliceGapFromPositions = -1.0e30f;

// Slice geometry and timing of a series as the loaders leave it.
struct ScanGeometry {
    std::array<double, scanpos::Count> params{};
    float FoVRows = 0.0f;
    float FoVCols = 0.0f;
    float InplaneResolutionX = 0.0f;
    float InplaneResolutionY = 0.0f;
    float SliceThickness = 0.0f;
    float SliceGap = 0.0f;
    bool scanPosInfoRead = false;
    char geFirstSliceRASLetter = 0;
    // Size of the previous load: the IMA pixel sizes use it.
    int ResolutionX = 0;
    int ResolutionY = 0;
    // Timing from the Siemens protocol of mosaic files.
    float TR = 0.0f;
    float InterSliceTime = 0.0f;
    float TE = 0.0f;
    int SliceAcquisitionOrder = 0;
    bool SliceAcquisitionOrderVerified = false;

    double& operator[](int index) { return params[size_t(index)]; }
    double operator[](int index) const { return params[size_t(index)]; }
};

// What the loaders read of the document, its creation settings and the
// process-wide values.
struct LoaderSettings {
    int scanPosReadMode = 0;          // 0 pixels only, 1 first slice, 2 last slice
    int createDicomLayout = 0;        // 2: multi-frame DICOM file
    QString createSourceFormat;       // "GE_I", "GE_MR", "ANALYZE", ...
    bool createInvertAnalyze = false;
    int createNrOfSlices = 0;
    bool setHighBitToZero = false;
    int machineEndian = 1;            // 1 little-endian, 2 big-endian
    int rawDataEndian = 2;
    bool autoThreshold = false;
    quint16 blackThreshold = 100;
};

// Value range used to scale 32-bit raw data; written back when taken from the data.
struct ForeignRange {
    bool fromData = true;
    quint32 intMin = 0;
    quint32 intMax = 0;
    float floatMin = 0.0f;
    float floatMax = 0.0f;
};

// One 16-bit image of rows x columns values, row after row.
struct LoadedImage {
    std::vector<std::uint16_t> pixels;
    int rows = 0;
    int columns = 0;
    ImageStatistics stats;
};

// floor(x + 0.5) as an integer.
int roundHalfUp(double x);
