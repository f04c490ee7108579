#pragma once
// The ".roi" text file of a functional slice project: one block per region
// (a set of pixels of one slice, with the rectangle it was drawn as). The
// reader checks the whole file against the project's slice grid before
// anything is made from it; the writer replaces the file only when all of it
// was written.
//
//   RoiFileRecord rec; QString why;
//   if (!readRoiFile(path, RoiSliceGrid{slices, width, height}, rec, why))
//       showWarningMessageBox(why);
//   std::vector<float> sums(volumes);
//   addSlicePixelTimeCourses(sliceData, width, height, volumes, rec.plots[0].pixelsX, rec.plots[0].pixelsY, sums);

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// One region: always one time course, the slice from 1, the rectangle as
// stored (first and last column, first and last row) and its pixels.
struct RoiPlotEntry {
    int nrOfTCs = 1;
    int fromSlice = 1;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    std::vector<int> pixelsX;
    std::vector<int> pixelsY;
};

struct RoiFileRecord {
    int fileVersion = 3;
    bool savePixels = true;    // the writer always stores pixel lists
    bool saveMaxPSC = false;   // the writer never stores peak values
    std::vector<RoiPlotEntry> plots;
};

// The slice grid a file must fit: slices counted from 1, pixels from 0.
struct RoiSliceGrid {
    int nrOfSlices = 0;
    int width = 0;
    int height = 0;
};

// The file's text as the writer lays it out (version 3, pixel lists, no peaks).
QByteArray roiFileText(const RoiFileRecord& record);
[[nodiscard]] bool writeRoiFile(const QString& path, const RoiFileRecord& record, QString& why);

// Reads the whitespace-separated values in order (keywords are skipped, not
// compared). Refuses, with the reason, a short file, a value that is no
// number, a region count below 0, a block with other than one time course, a
// slice outside the grid, a region without pixel lists or pixels, and a pixel
// outside the slice. `out` changes only on success.
[[nodiscard]] bool parseRoiText(const QByteArray& text, const RoiSliceGrid& grid, RoiFileRecord& out, QString& why);
[[nodiscard]] bool readRoiFile(const QString& path, const RoiSliceGrid& grid, RoiFileRecord& out, QString& why);

// Adds to sums[t] the value of every listed pixel in image t of one slice's
// time course (`volumes` images of width x height signed 16-bit samples, as
// the slice data files hold them). Pixels outside the image and images the
// data does not hold are skipped.
void addSlicePixelTimeCourses(const std::vector<std::int16_t>& sliceData, int width, int height, int volumes,
                              const std::vector<int>& xs, const std::vector<int>& ys, std::vector<float>& sums);
