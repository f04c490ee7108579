#pragma once
// Region time courses of the slice view: the voxels of a clicked voxel, a
// map cluster or a VOI summed over the linked volume time course (in memory
// or read from its file), the VOI overlay of the anatomical volume, and the
// rule that decides where a new curve goes in a document's time-course
// windows. No widget here; the view (slice_time_courses.cpp) calls these.
//
//   RegionGrid g = regionGridOf(doc);
//   VtcSamples src;                        // memory or file, one accessor
//   if (!src.openFile(doc.LinkedVTCFile, why)) report(why);
//   RegionSums s;
//   if (!sumRegionTimeCourses(g, voxels, src, s, why)) report(why);

#include "maps/cluster_tables.h"
#include "maps/map_type.h"
#include "spatial/vtc_samples.h"
#include "plots/time_course_regions.h"
#include "roi/voi_list.h"
#include "views/slice/slice_region_fields.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct TimeCoursePlotData;
struct TimeCourseRegionCurve;

// The box of the time-course data in anatomical voxels (x fastest, then y,
// then z in document axes) and its resolution.
// The linked VTC's grid (dataOffset: bytes before the first sample in the file).
struct RegionGrid : VtcGrid {
    int nx() const { return resolution > 0 ? (xEnd - xStart) / resolution : 0; }
    int ny() const { return resolution > 0 ? (yEnd - yStart) / resolution : 0; }
    int nz() const { return resolution > 0 ? (zEnd - zStart) / resolution : 0; }
    qint64 voxelCount() const { return qint64(nx()) * ny() * nz(); }
    // Strictly inside the box with a one-voxel margin: start + 1 < v < end - 1.
    bool insideMargin(int x, int y, int z) const;
    // Functional voxel of an anatomical voxel (each axis rounded half up);
    // -1 when it lies outside the functional grid.
    qint64 functionalIndex(int x, int y, int z) const;
};

// Sums of a region: one float per time point, the number of voxels summed
// and the summed anatomical coordinates of those voxels.
struct RegionSums {
    std::vector<float> sums;
    int count = 0;
    qint64 sumX = 0, sumY = 0, sumZ = 0;
    // Mean voxel of the summed voxels, each axis truncated (0 without voxels).
    void centre(int& x, int& y, int& z) const;
};

// Sums the voxels of the region that lie inside the box with its margin;
// voxels outside are skipped. False with the reason on a short read.
[[nodiscard]] bool sumRegionTimeCourses(const RegionGrid& grid, const std::vector<ClusterVoxel>& voxels,
                                        VtcSamples& samples, RegionSums& out, QString& why);

// ---- VOIs ----

// Anatomical voxels of VOI i, in list order (Talairach triples converted with
// the AC point and the convention); empty when i is not a valid VOI or its
// triples lie outside the flat list.
std::vector<ClusterVoxel> voiVoxels(const VoiList& list, int i, const AcPoint& ac, bool radiological);

// Writes VOI `name`'s list index into the overlay (one byte per voxel of a
// dimX x dimY x dimZ volume) at each of its voxels inside the volume and
// gives its mean voxel rounded half up. A name not in the list, an index
// above 254 or a VOI without voxels changes nothing, outputs included.
bool addVOIToOverlay(const VoiList& list, const QString& name, const AcPoint& ac, bool radiological, int dimX,
                     int dimY, int dimZ, std::vector<std::uint8_t>& overlay, int& cx, int& cy, int& cz);
// The same for the VOI at list index i.
bool addVOIToOverlay(const VoiList& list, int i, const AcPoint& ac, bool radiological, int dimX, int dimY, int dimZ,
                     std::vector<std::uint8_t>& overlay, int& cx, int& cy, int& cz);
// The VOI a caller means: `hint` when that list index carries `name` (one of
// several of the same name), else the first VOI of the name; -1 for none.
int voiIndexOfNameAndHint(const VoiList& list, const QString& name, int hint);

// ---- Where a curve goes ----

enum class CurveRequest { NewWindow, Add, Replace };

// Puts the curve into the window record: Add appends (refused past 101
// curves or for another length), Replace overwrites the last curve (a
// one-curve window adopts a new length; several curves need the same one),
// NewWindow fills an empty record. False with the message when refused;
// the record is then unchanged.
[[nodiscard]] bool placeCurve(TimeCoursePlotData& window, const TimeCourseRegionCurve& curve, CurveRequest request,
                              QString& why);

// Text of a region centre coordinate relative to the AC point ("%4.1f") and
// its rounded value.
QString acRelativeText(int ac, int v);
int acRelativeRounded(int ac, int v);

// ---- Rectangles of functional slice projects ----

// Slice pixels of a dragged rectangle: start (x1, y1) and end (x2, y2); the
// pixels of the end row and column are not included.
struct SliceRectangle {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // A zero width or height becomes one pixel.
    void widenEmpty();
};

struct SliceRegionInput {
    int columns = 0;   // ResolutionX
    int rows = 0;      // ResolutionY
    int nrOfVolumes = 0;
    // The slice's time courses: nrOfVolumes images of rows x columns.
    const std::vector<std::int16_t>* timeCourses = nullptr;
    // The slice's first map and cluster sizes; null (or Alt held): every pixel counts.
    const std::vector<float>* map = nullptr;
    const std::vector<std::int32_t>* clusterSizes = nullptr;
    int mapType = kMapTypeT;
    float threshMin = 0.0f;
    bool showPositive = true;
    bool showNegative = true;
    int minClusterSize = 1;
};

struct SliceRegionSums {
    std::vector<float> sums;   // one per volume
    int count = 0;
    std::vector<int> pixelsX;  // counted pixels, row after row
    std::vector<int> pixelsY;
};

// Whether a slice map value passes the threshold (cross-correlations by their
// correlation part; correlations stored as 1 - r or -1 - r).
bool slicePixelPasses(float value, const SliceRegionInput& in);

// Sums the counting pixels of the rectangle (pixels outside the slice are
// never read). False with the reason when the time courses are shorter than
// the slice promises.
[[nodiscard]] bool sumSliceRectangle(const SliceRegionInput& in, const SliceRectangle& r, SliceRegionSums& out,
                                     QString& why);
