#pragma once
// What the create-project dialog derives from the first file of a scanner
// series without looking at widgets: the naming fields parsed from the file
// name, the file-dialog filter of a source format, the first reading of a
// user-format (.uff) file and the GE_I folder count.
//
//   FirstFileNameInput in{.typeName = "DICOM", .fileName = "/d/run1-0005-0012.dcm",
//                         .delimiter = "-", .functional = true};
//   const FirstFileNaming n = parseFirstSourceFileName(in);   // prefix "run1", file "0012", volume "0005"

#include "import/loaders/foreign_pixel_type.h"

#include <QString>

#include <optional>

struct FirstFileNameInput {
    QString typeName;           // current entry of the project-type box
    QString fileName;           // chosen file, full path
    QString delimiter;          // current delimiter text
    bool functional = false;    // FMR project chosen
    bool volumeFixed = false;   // naming "v(Fix)  - i(1-MxN)" chosen
    bool multiImageUserFormat = false; // user format whose description says several images per file
};

// Fields left unset were not touched by the parsing and keep the form's values.
struct FirstFileNaming {
    QString prefix;             // the stem left after the numbers were cut off
    QString extension;          // after the name's last "."; empty without "."
    std::optional<QString> firstFileNumber;
    std::optional<int> fileNumberDigits;
    std::optional<QString> firstVolumeNumber;
    std::optional<int> volumeNumberDigits;
    std::optional<QString> delimiter;   // set by "GE_MR" (the image and series letters)
    bool alphaSortNaming = false;       // "GE_I": naming becomes alphanumerical sorting
};

FirstFileNaming parseFirstSourceFileName(const FirstFileNameInput& in);

// File-dialog filter for a source format; empty: all files.
QString firstSourceFileFilter(const QString& typeName);

// Values of a user-format description file that the dialog uses.
struct UffDialogValues {
    int imageColumns = 0;
    int imageRows = 0;
    int fileHeaderBytes = 0;
    int dataType = UffPixelType::UInt8;
    int multiImage = 0;
};

// Reads the pairs of word and C-notation integer; nullopt when the file cannot
// be opened or holds fewer than the value pairs the dialog needs.
std::optional<UffDialogValues> readUffDialogValues(const QString& path);

// Counts the "I.*" files of a GE_I run spread over folders numbered
// folder, folder + step, ... (names padded to three digits).
struct GEFolderScan {
    bool scanned = false;       // false: the folder name is no number, nothing counted
    bool noFiles = false;       // a visited folder added no file: "ERROR: Could not find GE_I files in specified directory!"
    int fileCount = 0;
    int foldersVisited = 0;
    QString lastFolder;         // last existing folder visited
};
GEFolderScan scanGEIFolders(const QString& firstFile, int folderStep);
// Files of the series that starts with firstFile: those beside it with the
// same prefix and extension that sort at or after it (alphanumerically, as
// the series is read). 0 when the file is not found.
int countSeriesFiles(const QString& firstFile, const QString& prefix, const QString& extension);
// Number after the last "." of the file name (I.025 -> 25); 0 when none.
int geImageNumber(const QString& fileName);

// Mosaic layout of a Siemens DICOM mosaic from its protocol values (0: not
// given) and the image size. Fields left unset keep the form's values; a base
// resolution of 0 leaves the mosaic size as it is.
struct MosaicProtocolLayout {
    std::optional<int> nrOfSlices;
    std::optional<int> sliceColumns;
    std::optional<int> sliceRows;
    std::optional<int> nrOfVolumes;
    std::optional<int> volumesPerImageSide;   // 1 to 4
    bool interpolated = false;
    int tilesPerRow = 0;
};
MosaicProtocolLayout mosaicLayoutFromProtocol(int nrOfSlices, int baseResolution, int phaseEncodingLines,
                                              int nrOfVolumes, int columns, int rows, int currentSliceColumns);

// Side of a square image filling a file after its header: the integer part of
// (sqrt((size - header) / bytesPerPixel) + 0.5); 0 when the file is shorter
// than the header (the form keeps its resolution then).
int squareImageSideFromFileSize(qint64 fileSize, qint64 headerBytes, int bytesPerPixel);
inline constexpr qint64 kGEImageHeaderBytes = 7904;
inline constexpr qint64 kSiemensIMAHeaderBytes = 6144;
// Bytes per pixel of a user format's data type: 0 one, 1 two, else four.
int uffBytesPerPixel(int dataType);

// What the dialog adds to the log and the information page when a mosaic
// protocol says the DICOM images were reconstructed at twice the matrix.
inline const char* kInterpolatedImagesLogLine =
    "// INFO: DICOM images appear to be interpolated. You may save disk space by turning this off in the future.";
QString interpolatedImagesPageText();

// The header of an ANALYZE pair found from either of its files (".hdr"
// beside an ".img" in any letter case); empty when there is none.
QString analyzeHeaderFileFor(const QString& fileName);
