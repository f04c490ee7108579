#pragma once
// Which source file and which image of it each slice image of a series comes
// from: functional and diffusion series (slice i, converted volume j) and
// anatomical stacks (slice s). Pure functions over the creation settings and
// the run, so every naming and index rule is tested without files.
//
//   const SeriesImage im = functionalSeriesImage(settings, run, i, j);
//   if (!im.ok) fail(im.why); else loader.load(doc, im.load);

#include "import/creation/creation_run.h"

struct ProjectCreationSettings;

struct SeriesImage {
    bool ok = false;
    QString why;          // message when not ok
    int listIndex = -1;   // entry of sourceFileList, -1 for a built name
    ImageLoad load;       // file as a full path
};

// True when the settings name this source format.
bool isSourceFormat(const ProjectCreationSettings& s, const char* name);

// Z(x, n): decimal x with "0" put in front up to n characters.
QString zeroPaddedNumber(int value, int digits);

// The PAR header of a REC file: its companion file, else the same name ending in ".par".
QString philipsParFile(const QString& rec);

// "Too few source files" for a series whose last image is list entry
// lastListIndex; `whole` is what needs them ("project", "volume").
QString tooFewSourceFilesMessage(const CreationRun& run, int lastListIndex, const char* whole);

// The numbered name of slice s (file number from createFirstFileNumber) and
// converted volume j of a functional or diffusion series (naming schemes 1 to 3).
QString functionalNumberedName(const ProjectCreationSettings& s, const CreationRun& run, int sliceIndex,
                               int volumeIndex);

// Source and loader call of slice i, converted volume j (volume K + j of the series).
SeriesImage functionalSeriesImage(const ProjectCreationSettings& s, const CreationRun& run, int sliceIndex,
                                  int volumeIndex);

// Mosaic series: W = S x S volumes per file, Q tiles per mosaic.
struct MosaicLayout {
    int volumesPerSide = 1;   // S
    int volumesPerFile = 1;   // W
    int tilesPerMosaic = 0;   // Q
    bool preload = false;     // DICOM, one volume per file, sorted list
};
MosaicLayout mosaicLayout(const ProjectCreationSettings& s, const CreationRun& run);
// Source and tile of slice i, converted volume j (preloaded files: memoryIndex j).
SeriesImage mosaicSeriesImage(const ProjectCreationSettings& s, const CreationRun& run, const MosaicLayout& m,
                              int sliceIndex, int volumeIndex);
// Before anything is written: slices fit the tiles and the list holds every file.
[[nodiscard]] bool checkMosaicSeries(const ProjectCreationSettings& s, const CreationRun& run, const MosaicLayout& m,
                                     QString& why);

// Source and loader call of anatomical slice s; s = -1 asks for the
// representative image (slice N / 3, position-free). Range probes and pixmap
// formats ("BMP", "PNG") only get the file.
SeriesImage anatomicalSeriesImage(const ProjectCreationSettings& s, const CreationRun& run, int slice);

// Source and loader call of slice s of a slice-image (AMR) stack.
SeriesImage sliceImageSeriesImage(const ProjectCreationSettings& s, const CreationRun& run, int slice);

// PAR/REC series: a PAR file named as the first source becomes its REC file,
// and the PAR image table fills the run's REC image places. False with the
// reason when the REC is missing, the table has no place for every image of
// the project, or the project asks for more slices or volumes than it lists.
[[nodiscard]] bool preparePhilipsRecSeries(ProjectCreationSettings& s, CreationRun& run, QString& why);

// Checks, before anything is written, that every list entry the series asks
// for exists: a clear message naming the counts otherwise.
[[nodiscard]] bool checkFunctionalSeriesFiles(const ProjectCreationSettings& s, const CreationRun& run,
                                              QString& why);
[[nodiscard]] bool checkAnatomicalSeriesFiles(const ProjectCreationSettings& s, const CreationRun& run,
                                              QString& why);
