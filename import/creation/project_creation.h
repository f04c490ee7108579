#pragma once
// Project creation: turns a series of scanner files into an FMR, DMR or VMR
// project in a document whose creation settings are filled. One engine for
// the create-project dialog, the wizard and the script calls; headless when
// showProgress is false. CerebrixZnDoc::createProject calls it with the
// document's own image loaders; tests pass a fake loader.
//
//   doc.createFMR = true; doc.createSourceFormat = "DICOM"; ...
//   DocumentImageLoader loader;
//   if (!createProjectWith(doc, true, loader)) discard(doc);

#include "import/creation/creation_run.h"
#include "import/creation/slice_positions.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

class CerebrixZnDoc;
class QString;
class StagedFiles;
struct philipshdr;
struct SlicePositionValues;

[[nodiscard]] bool createProjectWith(CerebrixZnDoc& doc, bool showProgress, CreationImageLoader& loader);

// Room for mosaic tiles cut ahead of the writing of a single data file
// (64 MB; tests make it small so that its rooms are taken again).
extern std::size_t g_MosaicCutAheadBytes;

// The builders, after discovery; files go to `out` and are put in place by
// the builder once its data are complete.
[[nodiscard]] bool createFunctionalProject(CerebrixZnDoc& doc, CreationRun& run, StagedFiles& out);
[[nodiscard]] bool createAnatomicalProject(CerebrixZnDoc& doc, CreationRun& run, StagedFiles& out);
[[nodiscard]] bool createSliceImageProject(CerebrixZnDoc& doc, CreationRun& run, StagedFiles& out);

// Steps the builders share.
// The loaded image's size against the series' (columns x rows, taken from
// the image while columns < 0): empty when they match, else the message;
// `whole` names what it is measured against ("the series").
QString imageSizeMismatch(const CerebrixZnDoc& doc, const QString& file, int& columns, int& rows, const char* whole);
// Slice centres, directions, pixel size and field of view of a PAR header; the positions count as read.
void applyPhilipsGeometry(CerebrixZnDoc& doc, const philipshdr& par);
// Pixel size and slice thickness from the ANALYZE header beside an image file (gap 0), when it is read.
void applyAnalyzeVoxelSize(CerebrixZnDoc& doc, const QString& imageFile);
// Positions read from the images: a DICOM gap from the slice centres when
// the headers give none, the last centre and a gap near 0 made 0.
void completeDocumentSlicePositions(CerebrixZnDoc& doc, int nrOfSlices, bool imaMosaic);
// The document's position values for the ".pos" file and the position record.
SlicePositionValues documentPositionValues(const CerebrixZnDoc& doc, double sliceThickness, double gapThickness);
// An INFO line in the log and on the information page.
void logInfoLine(const QString& text);
// A created project: progress at 100, the title " name", marked modified.
void markCreatedProject(CerebrixZnDoc& doc, const CreationRun& run, const QString& name);

// The ".grb" text of the converted volumes: rows firstRow .. firstRow + count - 1
// of the PAR gradient table (never past its end).
QByteArray gradientTableText(const philipshdr& par, int firstRow, int count);

// Every image centred in an M x M matrix (M the larger side), border 0:
// `images` holds `count` images of rows x columns values.
std::vector<std::int16_t> reframedImages(const std::int16_t* images, int count, int rows, int columns);
// Moves the slice centres in `p` from the images' own centre to that of the
// square they were framed in by reframedImages: half a pixel along a side
// whose count differs from the square's by an odd number.
void centreSlicesInFrame(ScanParams& p, int rows, int columns, double columnSpacing, double rowSpacing);
