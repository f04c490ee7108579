#pragma once

// The VMR anatomical volume file: an 8-bit volume (x fastest, then y, then z)
// behind three int16 dimensions, in one of three head forms, and in version 3
// a trailer with the framing cube, scanner position, past transformations,
// voxel size and 16-bit statistics. One reader and one writer serve the
// document, the secondary volume and the quick global access below.
//
//   VmrFileRecord rec;
//   QString why;
//   if (!readVmrFile(path, rec, why)) { showWarningMessageBox(why); return false; }
//   rec.voxels.swap(doc.VMRData);

#include "document/position_block.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct VmrFileRecord {
    // Head. version is 1 for the first form and the cross-correlation map.
    int version = 3;
    bool crossCorrelationMap = false;   // the head started with 0
    int mapResolution = 1;              // only in the cross-correlation map
    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;
    std::vector<unsigned char> voxels;  // dimX * dimY * dimZ bytes

    // Version 3 only; versions 1 and 2 get offsets 0 and a cube of 256 or 512.
    int offsetX = 0;
    int offsetY = 0;
    int offsetZ = 0;
    int framingCubeDim = 256;

    // Versions 2 and 3.
    PositionBlock position;
    // False when a version-2 file ends right after its position block: the
    // transformation list is empty and the fields below were not in the file.
    bool hasTransformationTrailer = false;
    QStringList transformationNames;
    std::vector<int> transformationTypes;
    QStringList appliedToFileNames;               // "\" turned into "/"
    std::vector<int> transformationValueCounts;
    std::vector<float> transformationValues;      // the values of all entries in order

    bool radiologicalConvention = true;
    // Missing in older files: sizes -1, flags false, statistics -1.
    float voxelSizeX = -1.0f;
    float voxelSizeY = -1.0f;
    float voxelSizeZ = -1.0f;
    bool voxelResolutionVerified = false;
    bool voxelResolutionInTALmm = false;
    int v16MinIntensity = -1;
    int v16MedianIntensity = -1;
    int v16MaxIntensity = -1;
};

enum class VmrReadError {
    None,
    CannotOpen,
    NewerVersion,        // version word 4 to 10
    CrossCorrelation,    // refused where a structural volume is needed
    BadDimensions,
    DimensionMismatch,   // does not fit the expected dimensions
    Truncated,
    OutOfMemory,
};

enum class VmrReadScope {
    Dimensions,   // the head only
    Voxels,       // head and voxel block; nothing behind it
    Offsets,      // head, voxels and, for versions above 2, the three offsets
    Full,         // everything the version holds
};

struct VmrReadOptions {
    VmrReadScope scope = VmrReadScope::Full;
    // Version words 4 to 10: refused, or read as version 3.
    bool acceptNewerVersions = false;
    bool refuseCrossCorrelation = false;
    // Expected dimensions; a value below 1 means no check of that axis.
    int expectDimX = 0;
    int expectDimY = 0;
    int expectDimZ = 0;
    // When set, the voxels go here (at least dimX * dimY * dimZ bytes) and
    // out.voxels stays empty; the target is written only after the head was
    // checked, but a short voxel block leaves it partly filled.
    unsigned char* voxelTarget = nullptr;
    std::int64_t voxelTargetSize = 0;
};

// Largest voxel count accepted (voxel indices must fit an int).
inline constexpr std::int64_t kMaxVmrVoxels = 0x7fffffff;

// Reads a VMR file. On failure `why` holds a one-line reason naming the file,
// `error` (when given) its kind, and `out` may be partly filled.
[[nodiscard]] bool readVmrFile(const QString& path, VmrFileRecord& out, QString& why);
[[nodiscard]] bool readVmrFile(const QString& path, VmrFileRecord& out, QString& why, const VmrReadOptions& options,
                               VmrReadError* error = nullptr);

// Writes version 3 (head, voxels, full trailer) through a safe save.
[[nodiscard]] bool writeVmrFile(const QString& path, const VmrFileRecord& record, QString& why);
// Same with the voxels taken from `voxels` instead of record.voxels (no copy of the volume).
[[nodiscard]] bool writeVmrFile(const QString& path, const VmrFileRecord& record, const unsigned char* voxels,
                                QString& why);
// Writes the version-2 layout: version word 2, dimensions, voxels, position
// block, transformations, convention, voxel sizes and the two flags (no
// offsets, no framing cube, no 16-bit statistics).
[[nodiscard]] bool writeVmrFileVersion2(const QString& path, const VmrFileRecord& record,
                                        const unsigned char* voxels, QString& why);
// Writes the first form: three int16 dimensions and the voxels, nothing else.
[[nodiscard]] bool writeVmrFileVersion1(const QString& path, int dimX, int dimY, int dimZ,
                                        const unsigned char* voxels, QString& why);

// A failure box's text with the reason below it, when there is one.
QString withReason(const QString& text, const QString& why);
// Shows a failed VMR save: the message box with the reason, which the log
// also gets.
void reportVmrSaveFailure(const QString& why);

// Quick access to bare volumes. Failures are shown as message boxes.
bool gSaveVMR(const QString& name, int dimX, int dimY, int dimZ, const unsigned char* data);
// Reads the dimensions and, unless dimensionsOnly, the voxels into data, which
// must hold the file's dimX * dimY * dimZ bytes (dataSize when given, else unchecked).
bool gReadVMR(const QString& name, int& dimX, int& dimY, int& dimZ, unsigned char* data, bool dimensionsOnly,
              std::int64_t dataSize = -1);
bool gGetDimsVMR(const QString& name, int& dimX, int& dimY, int& dimZ);
