#pragma once
// Export of an anatomical volume into copies of the DICOM files it was made
// from: each output file is its source element for element, except the pixel
// block, which receives one slice of the volume as displayed (red channel x
// 16), the rescale (slope 1, intercept 0) and window (0 to 4080) of those
// values, and the identity of a derived image: new SOP instance and series
// instance UIDs (one series for the export), a series number and
// description of its own and the image type DERIVED\SECONDARY. A source whose pixel data are compressed, not 16-bit or
// shorter than a slice is refused, and no output replaces a source.
//
//   DicomExportColours colours;            // grey table, labels and maps as the view shows them
//   colours.greyRed = greyRedOfDisplay;
//   exportVolumeIntoDicomCopies({vmr, 256, 256, 176}, colours, "/dicom/IM-0001-0001.dcm", "_export.dcm");

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <functional>

// How a voxel looks in the slice view; only the red channel is stored.
struct DicomExportColours
{
    std::array<int, 256> greyRed{};   // red of each voxel value (getVMRColor, not inverted)
    // Red of the label colour at a voxel, below 0 for none; empty: labels are not drawn.
    std::function<int(int x, int y, int z)> markRed;
    float markOpacity = 1.0f;
    // True where a map shows a value beyond its threshold; empty: maps are not drawn.
    std::function<bool(int x, int y, int z)> mapShows;
    float mapOpacity = 1.0f;
    bool mapsOnlyOnNonZeroVoxels = false;
};

struct DicomExportVolume
{
    const unsigned char* data = nullptr;   // dimZ slices of dimY rows of dimX bytes
    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;
};

// Red of a voxel of grey red `red` with a label of red markRed (below 0: none)
// blended at markOpacity, then burnt in as bright where a map shows.
int exportedRed(int red, int markRed, float markOpacity, bool mapShows, float mapOpacity);

// Writes slice z into a copy of the z-th file counted from firstDicomFile (by
// the "-" ordered names of the files of its folder, as a creation lists
// them; files named in another order than their slices in the order of
// their places), named like it without extension plus outputSuffix. Reports each failure in a warning
// box; files written before a failure stay.
[[nodiscard]] bool exportVolumeIntoDicomCopies(const DicomExportVolume& volume, const DicomExportColours& colours,
                                               const QString& firstDicomFile, const QString& outputSuffix);

// One output file from one source and one slice image (pixel = red x 16),
// in the series seriesUid (a new one of its own when empty).
[[nodiscard]] bool saveDicomWithOriginalHeader(const QString& sourceFile, const QString& outputFile,
                                               const QImage& image, const QByteArray& seriesUid = QByteArray());
