#pragma once

// Mean time courses of a region read from functional data files that need not
// be loaded: slice data (STC, storage formats 1 and 2) of a functional
// project, a volume time course (VTC) or a text time course (DAT). The
// document methods getROITimeCourseOfFMR, getInfosFromVTC and the others
// forward here and keep the results in their fields.
//
//   std::vector<std::int32_t> pixels = roiPixelsFromFreeForm(plot);
//   SecondaryFmrSlice cache;
//   std::vector<float> tc;
//   if (!regionMeanOfFmrRun(run, {rows, columns, slices, 0}, pixels, cache, tc, why)) report(why);

#include "maps/cluster_tables.h"
#include "maps/map_type.h"
#include "preprocessing/fmr_dmr_probe.h"
#include "preprocessing/stc_files.h"
#include "protocols/secondary_fmr_slice.h"
#include "protocols/time_course_region.h"
#include "spatial/vtc_file.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CerebrixZnDoc;

// ---- Region pixel lists: three int32 per pixel, column, row, slice (from 0) ----

// The plot's free-form pixels on its first region's slice.
std::vector<std::int32_t> roiPixelsFromFreeForm(const TimeCourseRegionRecord& plot);

// What the rectangle selection reads of the slice maps of a functional project.
struct SliceMapSelection {
    const std::vector<std::vector<float>>* maps = nullptr;                // per slice, R x C or empty
    const std::vector<std::vector<std::int32_t>>* clusterSizes = nullptr; // per slice, R x C or empty
    int mapType = kMapTypeT;      // 2 correlation, 3 cross-correlation, others by value
    float threshold = 0.0f;
    bool showPositive = true;
    bool showNegative = true;
    int minClusterSize = 1;
    int columns = 0;              // ResolutionX
    int rows = 0;                 // ResolutionY
};

// Whether a map value passes the threshold (correlations stored as 1 - r or
// -1 - r, cross-correlations with the lag as integer part; 0 is no value).
bool mapValueSelected(float value, int mapType, float threshold, bool showPositive, bool showNegative);

// The pixels of the first region's rectangle that pass the slice map (all of
// them on a slice without a map). The rectangle is clamped to the slice.
std::vector<std::int32_t> roiPixelsFromMap(const TimeCourseRegionRecord& plot, const SliceMapSelection& map);

// ---- Slice data of another functional run ----

// Reads slice `slice` (from 1) of the probed run into `cache`. Storage formats
// 1 and 2 only; the file must match `geometry` (rows, columns, slices of the
// run). On failure `cache` is emptied.
[[nodiscard]] bool loadSecondaryFmrSlice(const FmrDmrProbe& run, int slice, SecondaryFmrSlice& cache, QString& why);

// Mean over the pixel list of the run's slice data, one value per volume of
// the run. documentGeometry: the rows, columns and slices the run must have.
[[nodiscard]] bool regionMeanOfFmrRun(const FmrDmrProbe& run, const StcGeometry& documentGeometry,
                                      const std::vector<std::int32_t>& pixels, SecondaryFmrSlice& cache,
                                      std::vector<float>& out, QString& why);

// One slice (from 1) of a run given by its prefix with path into images
// firstVolume .. firstVolume + count - 1 of `volumeImages` (each R x C).
[[nodiscard]] bool loadStcSliceForGLM(const StcLocation& at, const StcGeometry& geometry, int slice, int firstVolume,
                                      std::vector<std::vector<std::int16_t>>& volumeImages, QString& why);

// ---- Volume time courses ----

// The header of a VTC (versions 0 to 2) without its data; versions 0 and 1
// give protocol "<none>" and TR 0 (unknown). The data block must be complete.
[[nodiscard]] bool readVtcInfo(const QString& path, VtcFileRecord& out, QString& why);

// Box voxels (anatomical coordinates along the VTC file's axes: x against the
// header's first box pair, which is VtcFileRecord's Y) that lie more than one
// voxel inside the box, as data voxel numbers; the others are left out.
std::vector<qint64> vtcVoxelNumbers(const VtcFileRecord& header, const std::vector<ClusterVoxel>& voxels);

// The clusters the plot asks for: the current region's, or every region's
// when averageRegions is set; missing ones are skipped.
std::vector<const std::vector<ClusterVoxel>*> clustersOfPlot(
    const TimeCourseRegionRecord& plot, const std::vector<std::vector<ClusterVoxel>>& clusterVoxels);

// Mean over the voxels (one mean over all of them) of the VTC's data, read
// from the file at `path` whose header is `header`. No voxel gives zeros.
[[nodiscard]] bool regionMeanOfVtcVoxels(const QString& path, const VtcFileRecord& header,
                                         const std::vector<qint64>& voxelNumbers, std::vector<float>& out,
                                         QString& why);

// ---- Text time courses ----

// A DAT file: an ignored word, a count N, then N values (a word that is not
// a number gives 0).
[[nodiscard]] bool readDatTimeCourse(const QString& path, std::vector<float>& out, QString& why);

// ---- VOI time courses ----

// Installed by the regions-of-interest subsystem: adds the mean time course
// of VOI `voiIndex` read from the VTC (its header is doc.vtcInfo) into
// `values` (sized to the VTC's volumes, zeros). Unset: VOI time courses fail.
using VoiTimeCourseHook = std::function<bool(int voiIndex, const QString& vtcFile, CerebrixZnDoc& doc,
                                             std::vector<float>& values)>;
void setVoiTimeCourseHook(VoiTimeCourseHook hook);
const VoiTimeCourseHook& voiTimeCourseHook();
