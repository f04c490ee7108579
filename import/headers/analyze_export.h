#pragma once
// Export of the system's volumes as ANALYZE 7.5 pairs: an anatomical volume
// (VMR) as one pair, volume maps (VMP) as one pair per map, and volume time
// courses (VTC) and functional projects (FMR) as one pair per volume. The
// writers work on plain records; exportToAnalyze reads the source into a
// windowless record and calls them.
//
//   AnalyzeVolume vol = ...;   // grid, type, voxel size, orientation
//   QString why;
//   if (!writeAnalyzeVolumes("/out/run", vol, volumes, true, imageOf, why)) report(why);

#include "document/position_block.h"
#include "import/headers/analyze_header.h"
#include "import/headers/analyze_orientation.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct VmrFileRecord;

// Where the voxels of an exported grid lie in the anatomical volume they
// belong to: voxel 0 covers anatomical voxels from `start` on, `step` of
// them per voxel and axis, in a volume of `volumeDim` voxels of `voxelSize`
// mm whose centre is the origin. The program's axes run to posterior (x),
// inferior (y) and left (z).
struct AnalyzeGridPlacement {
    std::array<double, 3> start{0.0, 0.0, 0.0};
    double step = 1.0;
    std::array<double, 3> volumeDim{256.0, 256.0, 256.0};
    std::array<double, 3> voxelSize{1.0, 1.0, 1.0};
};
AnalyzeAffine programAxesAffine(const AnalyzeGridPlacement& placement);

// The SPM-style orientation file beside a pair ("<base>.mat"): a MATLAB
// level 4 file holding the 4 x 4 double matrix `mat`, which takes voxel
// indices counted from 1 to the same millimetres. Where the voxels were
// put into another order for the pair, `source_mat` after it: the same for
// the grid they were given in, so the program's own import can turn them
// back.
QByteArray spmOrientationFileBytes(const AnalyzeAffine& affine,
                                   const std::optional<AnalyzeAffine>& source = std::nullopt);

// Grid axes put in another order: axis a of the new grid is axis from[a] of
// the old one, run backwards where reversed[a].
struct AnalyzeAxisOrder {
    std::array<int, 3> from{0, 1, 2};
    std::array<bool, 3> reversed{false, false, false};
    bool operator==(const AnalyzeAxisOrder&) const = default;
};
// World directions of a grid's axes: a RAS row (0, 1, 2) and its sign.
struct AnalyzeAxisDirections {
    std::array<int, 3> rows;
    std::array<int, 3> signs;
};
// ANALYZE 7.5's own order, which readers take without an orientation file:
// to the subject's left, anterior, superior (radiological).
inline constexpr AnalyzeAxisDirections kAnalyzeStoredAxes{{0, 1, 2}, {-1, 1, 1}};
// The program's anatomical axes: posterior, inferior, left.
inline constexpr AnalyzeAxisDirections kProgramAxes{{1, 2, 0}, {-1, -1, -1}};
// The order whose axes run nearest `target` for a grid with `affine`: each
// old axis goes to the world axis it runs most along, the largest first.
AnalyzeAxisOrder analyzeAxisOrderToward(const AnalyzeAffine& affine, const AnalyzeAxisDirections& target);
// The order that turns a grid with `stored` back into the grid with
// `source` whose axes it holds, each backwards or not; none where `stored`
// is no such turn of `source`.
std::optional<AnalyzeAxisOrder> analyzeAxisOrderOnto(const AnalyzeAffine& stored, const AnalyzeAffine& source);
// The new grid's dimensions, voxel sizes and affine.
std::array<int, 3> reorderedDims(const std::array<int, 3>& dims, const AnalyzeAxisOrder& order);
AnalyzeAffine reorderedAffine(const AnalyzeAffine& affine, const std::array<int, 3>& dims,
                              const AnalyzeAxisOrder& order);
// Voxels of `elementBytes` each, x fastest, into the new order (`out` holds as many).
void reorderVoxels(const void* in, void* out, const std::array<int, 3>& dims, int elementBytes,
                   const AnalyzeAxisOrder& order);

// The voxel-to-millimetre rows of a stack of scanner slices: voxel (i, j, k)
// is column i, row j of slice k, `size` mm apart along the row direction,
// the column direction and the line from the first slice centre to the
// last (the normal of a single slice). Centres and directions are DICOM
// patient coordinates (to left, posterior, superior).
struct ScannerSliceStack {
    std::array<double, 3> firstCentre{}, lastCentre{}, rowDir{}, colDir{};
    int columns = 0, rows = 0, slices = 0;
    std::array<double, 3> size{1.0, 1.0, 1.0};
};
// Empty where the directions are no pair of unit-length axes.
std::optional<AnalyzeAffine> scannerSliceAffine(const ScannerSliceStack& stack);
// The stack a grid of `dims` voxels with `affine` is (scannerSliceAffine
// turned round): empty where its first two axes are not at right angles.
std::optional<ScannerSliceStack> scannerSliceStackOf(const AnalyzeAffine& affine, const std::array<int, 3>& dims);
// The centres and directions of a project's verified position record, in
// DICOM patient coordinates (Siemens' own system, 2, has the other signs of
// y and z); false for a record that is not verified.
bool scannerStackFromPosition(const PositionBlock& position, ScannerSliceStack& stack);

// Grid, type and voxel size of the exported pairs of one source, and the
// orientation written beside each. The header's funused1..3 stay 0 (other
// readers take funused1 and funused2 for a scale and an intercept); a
// series' repetition time goes in pixdim[4], the spacing of its fourth axis.
struct AnalyzeVolume {
    int dimX = 0, dimY = 0, dimZ = 0;
    qint16 datatype = AnalyzeDataType::UnsignedChar;
    qint16 bitpix = 8;
    float pixdimX = 1.0f, pixdimY = 1.0f, pixdimZ = 1.0f;
    float pixdimT = 0.0f;
    qint32 glmax = 255;
    std::optional<AnalyzeAffine> affine;   // the ".mat" beside each pair; none where no orientation is known
    // Voxels (given x fastest) written in ANALYZE's own axis order where the
    // affine is known, the grid, sizes and ".mat" with them: readers with
    // and without the ".mat" then see the same sides.
    bool storedAxes = false;
};

// A volume time course: `volumes` values per voxel, voxel after voxel (x fastest).
struct VtcExportSource {
    std::vector<std::uint16_t> data;
    int volumes = 0;
    int resolution = 3;
    int xStart = 0, xEnd = 0, yStart = 0, yEnd = 0, zStart = 0, zEnd = 0;
    float TR = 0.0f;
};

// Volume maps of one store; native-resolution boxes have no "+1".
struct MapExportSource {
    std::vector<std::vector<float>> maps;
    bool anatomicalResolution = true;
    int resolution = 1;
    int xStart = 0, xEnd = 0, yStart = 0, yEnd = 0, zStart = 0, zEnd = 0;
    int fullDimX = 256, fullDimY = 256, fullDimZ = 256;   // anatomical grid kept with the maps
    float TR = 0.0f;
};

// A functional project's volumes: columns x rows x slices int16 values each.
// With a scanner position, the slice centres and directions in DICOM
// patient coordinates.
struct FmrExportSource {
    std::vector<std::vector<std::int16_t>> volumes;
    int columns = 0, rows = 0, slices = 0;
    float inplaneX = 3.0f, inplaneY = 3.0f, sliceDistance = 3.0f;
    bool voxelResolutionVerified = false;
    float TR = 0.0f;
    bool hasPosition = false;
    std::array<double, 3> firstCentre{}, lastCentre{}, rowDir{}, colDir{};
};

// The header of one exported pair.
dsr makeAnalyzeExportHeader(const QString& analyzeName, const AnalyzeVolume& volume);

// The one writer of exported pairs: `count` pairs of `volume`, image t
// from imageOf(t) (bytes little-endian, x fastest, then y, then z), named
// analyzePath + "_0001" on when numbered, else analyzePath. Each pair is
// base + ".hdr" and base + ".img", with base + ".mat" where the volume has
// an orientation (a former one is removed where it has none), each file
// replaced only when complete.
[[nodiscard]] bool writeAnalyzeVolumes(const QString& analyzePath, const AnalyzeVolume& volume, int count,
                                       bool numbered, const std::function<QByteArray(int)>& imageOf, QString& why);

// The output files of each kind, x fastest, then y, then z. analyzePath is
// the output name without extension (a relative one is taken beside the source).
[[nodiscard]] bool exportVmrToAnalyze(const VmrFileRecord& vmr, const QString& analyzePath, QString& why);
[[nodiscard]] bool exportVtcToAnalyze(const VtcExportSource& vtc, const QString& analyzePath, QString& why);
[[nodiscard]] bool exportMapsToAnalyze(const MapExportSource& maps, const QString& analyzePath, bool fullSpace,
                                       QString& why);
[[nodiscard]] bool exportFmrToAnalyze(const FmrExportSource& fmr, const QString& analyzePath, QString& why);

// Readers of the sources other subsystems own, installed where those land;
// each returns false after reporting its own failure.
struct AnalyzeExportReaders {
    std::function<bool(const QString& vtcFile, VtcExportSource& out)> readVTC;
    std::function<bool(const QString& vmpFile, MapExportSource& out)> readVMP;
    std::function<bool(const QString& fmrFile, FmrExportSource& out)> readFMR;
};
inline AnalyzeExportReaders g_AnalyzeExportReaders;

// Exports sourceFile (".vmr", ".vmp", ".vtc" or ".fmr") under analyzeName;
// reports its failures itself. Other extensions do nothing.
void exportToAnalyze(const QString& sourceFile, const QString& analyzeName, bool saveVMPInFullVMRSpace);
