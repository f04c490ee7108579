/*
 * Adds up 16-bit time courses over a set of voxels or slice pixels, and places finished curves in
 * a plot record. On the volume path, voxels pass the box test, become functional indices through
 * RegionGrid, are sorted and read through VtcSamples, and end up in RegionSums. voiVoxels yields
 * voxels in the form this path takes and also feeds the overlay writer. Slice data takes a
 * separate path, where sumSliceRectangle picks pixels by cluster size or through slicePixelPasses.
 * Both summing functions fill a local result and move it out last, so a failed call leaves the
 * caller's object as it was.
 */
#include "views/slice/region_time_course.h"

#include "foundation/regular_file.h"
#include "maps/map_type.h"

#include "plots/time_course_plot_data.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <new>

namespace {

int roundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Reads of nearby voxels merge across gaps of a few rows, up to a bounded block.
constexpr qint64 kMergedGap = 4;
// Upper bound on the rows from the first to the last voxel of one run, which limits the size of a
// single file read.
constexpr qint64 kMaxRunRows = 4096;

}  // namespace

// With xStart 10 and xEnd 20, x passes from 12 to 18.
bool RegionGrid::insideMargin(int x, int y, int z) const
{
    return xStart + 1 < x && x < xEnd - 1 && yStart + 1 < y && y < yEnd - 1 && zStart + 1 < z && z < zEnd - 1;
}

qint64 RegionGrid::functionalIndex(int x, int y, int z) const
{
    // nx(), ny() and nz() are 0 in this case too, but the divisions below come before those are
    // compared.
    if (resolution <= 0)
        return -1;
    // With xStart 0, xEnd 10 and resolution 3, x = 8 passes the margin test and gives 2.67,
    // rounded to 3, while nx() is 3 and the last column is 2. The range check below turns such
    // voxels into -1.
    const int ix = roundHalfUp(double(x - xStart) / resolution);
    const int iy = roundHalfUp(double(y - yStart) / resolution);
    const int iz = roundHalfUp(double(z - zStart) / resolution);
    // Box extents that are no multiple of the resolution round past the grid.
    if (ix < 0 || iy < 0 || iz < 0 || ix >= nx() || iy >= ny() || iz >= nz())
        return -1;
    // The casts come first in each product so that the multiplication runs in 64 bits.
    return ix + qint64(iy) * nx() + qint64(iz) * nx() * ny();
}

namespace {

// Adds n 16-bit samples (host order) at any alignment into 32-bit sums.
void addSamples(const char* __restrict row, int n, std::int32_t* __restrict acc)
{
    // Without restrict the byte pointer may alias the sums and the loop stays scalar.
    for (int t = 0; t < n; ++t) {
        std::int16_t v;
        // The row may start at an odd address, so the sample is copied out instead of being read
        // through a 16-bit pointer.
        std::memcpy(&v, row + 2 * t, 2);
        // Nothing here guards against overflow; the caller has to empty acc before too many rows
        // have been added.
        acc[t] += v;
    }
}

}  // namespace

// ---- Region sums ----

void RegionSums::centre(int& x, int& y, int& z) const
{
    x = y = z = 0;
    // The outputs are already 0 at this point, so an empty region yields 0, 0, 0 and no division
    // by zero.
    if (count <= 0)
        return;
    // The cast drops the fraction: a sum of 7 over 2 voxels gives 3.
    x = static_cast<int>(double(sumX) / count);
    y = static_cast<int>(double(sumY) / count);
    z = static_cast<int>(double(sumZ) / count);
}

bool sumRegionTimeCourses(const RegionGrid& grid, const std::vector<ClusterVoxel>& voxels, VtcSamples& samples,
                          RegionSums& out, QString& why)
{
    const int n = std::max(0, grid.nrOfVolumes);
    RegionSums result;
    std::vector<std::int64_t> sums;
    std::vector<qint64> indices;
    try {
        sums.assign(size_t(n), 0);
        result.sums.assign(size_t(n), 0.0f);
        // Reserving for the whole list here means that push_back below never has to allocate.
        indices.reserve(voxels.size());
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    for (const ClusterVoxel& v : voxels) {
        if (!grid.insideMargin(v.x, v.y, v.z))
            continue;
        const qint64 index = grid.functionalIndex(v.x, v.y, v.z);
        if (index < 0)
            continue;
        // Duplicates stay in on purpose of the count: at resolution 3, offsets 2, 3 and 4 all
        // round to index 1, so a functional voxel is added once for every anatomical voxel that
        // falls on it. Removing duplicates would change both the sums and the count.
        indices.push_back(index);
        result.sumX += v.x;
        result.sumY += v.y;
        result.sumZ += v.z;
    }
    // File order keeps the reads local; the sums do not depend on it.
    std::sort(indices.begin(), indices.end());
    // The row route reads samples as raw host-order bytes. File data on a big-endian host does not
    // fit that, so it goes voxel by voxel through addTo instead.
    const bool hostIsFileOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN || samples.inMemory();
    if (!hostIsFileOrder) {
        for (const qint64 index : indices)
            if (!samples.addTo(index, n, sums.data(), why))
                return false;
    } else {
        // 32-bit partial sums vectorise; 32768 samples of 16 bits fit in them.
        std::vector<std::int32_t> acc(size_t(n), 0);
        // Rows added to acc since it was last emptied. The extreme case, 32768 times -32768, is
        // -1073741824, half of what 32 bits can hold.
        int pending = 0;
        const qint64 rowBytes = qint64(n) * 2;
        size_t i = 0;
        while (i < indices.size()) {
            // Voxels close together in the file come in one read.
            size_t j = i + 1;
            // Sorted indices 10, 10, 13, 17, 30 form one run from 10 to 17 (gaps 0, 3 and 4) and a
            // second one with 30 alone. Rows inside a gap are read but not added.
            while (j < indices.size() && indices[j] - indices[j - 1] <= kMergedGap &&
                   indices[j] - indices[i] < kMaxRunRows)
                ++j;
            // In memory the pointer to the first row is enough; from a file the whole span is
            // read, gaps included, hence last minus first plus 1 rows.
            const char* block = samples.inMemory()
                                    ? samples.rowBytes(indices[i], n, why)
                                    : samples.fileRows(indices[i], indices[j - 1] - indices[i] + 1, n, why);
            // In memory only the first row has been asked for so far, so the last row of the run
            // is requested too before the loop steps across the rows between them.
            if (block == nullptr || (samples.inMemory() && samples.rowBytes(indices[j - 1], n, why) == nullptr))
                return false;
            for (size_t k = i; k < j; ++k) {
                // Rows are found by their distance from the start of the run, which relies on the
                // n samples of one voxel lying together and the voxels following each other in
                // index order.
                addSamples(block + (indices[k] - indices[i]) * rowBytes, n, acc.data());
                if (++pending == 32768) {
                    for (int t = 0; t < n; ++t) {
                        sums[size_t(t)] += acc[size_t(t)];
                        acc[size_t(t)] = 0;
                    }
                    pending = 0;
                }
            }
            i = j;
        }
        // Adds what is left from the last, incomplete batch; without it a region of fewer than
        // 32768 voxels would sum to zero.
        for (int t = 0; t < n; ++t)
            sums[size_t(t)] += acc[size_t(t)];
    }
    result.count = static_cast<int>(indices.size());
    // Integer sums are exact; one rounding to float at the end.
    for (int t = 0; t < n; ++t)
        result.sums[size_t(t)] = static_cast<float>(sums[size_t(t)]);
    out = std::move(result);
    return true;
}

// ---- VOIs ----

std::vector<ClusterVoxel> voiVoxels(const VoiList& list, int i, const AcPoint& ac, bool radiological)
{
    std::vector<ClusterVoxel> out;
    if (i >= list.voiNames.size())
        return out;
    const std::vector<VoiVoxel> internal = voiInternalVoxels(list, i, ac, radiological);
    out.resize(internal.size());
    for (size_t k = 0; k < internal.size(); ++k) {
        out[k].x = internal[k].x;
        out[k].y = internal[k].y;
        out[k].z = internal[k].z;
    }
    return out;
}

int voiIndexOfNameAndHint(const VoiList& list, const QString& name, int hint)
{
    // Several VOIs can share a name, so the hint wins while it still carries that name. value()
    // returns an empty string for an index past the names instead of failing.
    if (hint >= 0 && hint < list.nrOfVOIs && list.voiNames.value(hint) == name)
        return hint;
    return list.indexOf(name);
}

bool addVOIToOverlay(const VoiList& list, const QString& name, const AcPoint& ac, bool radiological, int dimX,
                     int dimY, int dimZ, std::vector<std::uint8_t>& overlay, int& cx, int& cy, int& cz)
{
    // A name that is not found arrives as -1 and is turned down by the index overload. With
    // repeated names this takes the first one; use voiIndexOfNameAndHint and the index overload to
    // reach another.
    return addVOIToOverlay(list, list.indexOf(name), ac, radiological, dimX, dimY, dimZ, overlay, cx, cy, cz);
}

bool addVOIToOverlay(const VoiList& list, int i, const AcPoint& ac, bool radiological, int dimX, int dimY, int dimZ,
                     std::vector<std::uint8_t>& overlay, int& cx, int& cy, int& cz)
{
    // 255 marks "no VOI" in the overlay.
    if (i < 0 || i > 254)
        return false;
    const std::vector<ClusterVoxel> voxels = voiVoxels(list, i, ac, radiological);
    if (voxels.empty())
        return false;
    // A negative dimension is raised to 0 first, as it would otherwise become a huge unsigned
    // number.
    const size_t volume = size_t(std::max(dimX, 0)) * size_t(std::max(dimY, 0)) * size_t(std::max(dimZ, 0));
    qint64 sx = 0, sy = 0, sz = 0;
    for (const ClusterVoxel& v : voxels) {
        // Voxels outside the volume still count towards the mean, although they are not drawn.
        sx += v.x;
        sy += v.y;
        sz += v.z;
        if (v.x < 0 || v.y < 0 || v.z < 0 || v.x >= dimX || v.y >= dimY || v.z >= dimZ)
            continue;
        // x runs fastest: in a 256 x 256 plane, voxel (1, 2, 3) lies at (3 * 256 + 2) * 256 + 1 =
        // 197121.
        const size_t at = (size_t(v.z) * size_t(dimY) + size_t(v.y)) * size_t(dimX) + size_t(v.x);
        // An overlay smaller than the whole volume is not written at all, yet the mean voxel is
        // still returned. Where VOIs overlap, the one written last stays.
        if (at < overlay.size() && overlay.size() >= volume)
            overlay[at] = static_cast<std::uint8_t>(i);
    }
    const float n = float(voxels.size());
    // Adding a half before the cast rounds non-negative means half up: 5 over 2 voxels gives 3.
    cx = static_cast<int>(float(sx) / n + 0.5f);
    cy = static_cast<int>(float(sy) / n + 0.5f);
    cz = static_cast<int>(float(sz) / n + 0.5f);
    return true;
}

// ---- Curves ----

bool placeCurve(TimeCoursePlotData& w, const TimeCourseRegionCurve& curve, CurveRequest request, QString& why)
{
    const int n = static_cast<int>(curve.values.size());
    const QString lengths = QStringLiteral("ERROR: RTCs have different number of time points!");
    // A replacement starts the record afresh when at most one curve is there and the length
    // differs or no values are stored, since no other curve then depends on the old length.
    if (request == CurveRequest::NewWindow || (request == CurveRequest::Replace && w.nrOfCurves <= 1 &&
                                               (n != w.nrOfTimePoints || w.timeCourses.empty())))
        return w.addRegionCurve(curve, true, why);
    // From here on other curves share the record, so the lengths have to agree.
    if (n != w.nrOfTimePoints) {
        why = lengths;
        return false;
    }
    if (request == CurveRequest::Add) {
        if (w.nrOfCurves >= kMaxTimeCourseCurves) {
            why = QStringLiteral("ERROR: A time-course window holds at most %1 time courses.").arg(kMaxTimeCourseCurves);
            return false;
        }
        return w.addRegionCurve(curve, false, why);
    }
    // Replace the last curve in place.
    const int k = std::clamp(w.nrOfCurves - 1, 0, kMaxTimeCourseCurves - 1);
    // Curves lie one after another, n values each. With three curves of 100 points, k is 2, the
    // copy starts at 200 and 300 values must exist.
    if (w.timeCourses.size() < size_t(k + 1) * size_t(n)) {
        why = lengths;
        return false;
    }
    std::copy(curve.values.begin(), curve.values.end(), w.timeCourses.begin() + std::ptrdiff_t(k) * n);
    // These per-curve entries describe the values just copied and must change together with them.
    w.voxelCounts[size_t(k)] = curve.voxelCount;
    w.regionIndices[size_t(k)] = curve.regionIndex;
    w.funcPatchIndices[size_t(k)] = curve.funcPatchIndex;
    w.regionX1[size_t(k)] = curve.x1;
    w.regionX2[size_t(k)] = curve.x2;
    w.regionY1[size_t(k)] = curve.y1;
    w.regionY2[size_t(k)] = curve.y2;
    // The name list can be shorter than the curve count, so it is padded with empty names before
    // entry k is assigned.
    while (w.sourceFileNames.size() <= k)
        w.sourceFileNames.append(QString());
    w.sourceFileNames[k] = curve.sourceFile;
    w.voxelCountText = QString::number(curve.voxelCount);
    // Region indices count from 0, the displayed number from 1.
    w.regionNumberText = QString::number(curve.regionIndex + 1);
    w.rescaleRequested = true;
    return true;
}

// The difference runs from v to the AC point, so coordinates below it come out positive: ac 128
// and v 120 give " 8.0".
QString acRelativeText(int ac, int v) { return QString::asprintf("%4.1f", float(ac - v)); }

int acRelativeRounded(int ac, int v) { return roundHalfUp(double(float(ac - v))); }

// ---- Rectangles ----

void SliceRectangle::widenEmpty()
{
    if (x1 == x2)
        x2 = x1 + 1;
    if (y1 == y2)
        y2 = y1 + 1;
}

// For a cross-correlation map, 3.25 loses its whole part, and 0.25 then becomes a correlation of
// 0.75; -3.25 becomes -0.75. A plain correlation map skips the first step, and other map types are
// compared as they are. The threshold itself passes.
bool slicePixelPasses(float value, const SliceRegionInput& in)
{
    float v = value;
    if (in.mapType == kMapTypeCrossCorrelation)
        v = v - std::trunc(v);
    if (in.mapType == kMapTypeR || in.mapType == kMapTypeCrossCorrelation)
        v = v >= 0.0f ? 1.0f - v : -1.0f - v;
    return (in.showPositive && v >= in.threshMin) || (in.showNegative && v <= -in.threshMin);
}

bool sumSliceRectangle(const SliceRegionInput& in, const SliceRectangle& r, SliceRegionSums& out, QString& why)
{
    const int n = std::max(0, in.nrOfVolumes);
    const size_t plane = size_t(std::max(in.columns, 0)) * size_t(std::max(in.rows, 0));
    // Checked up front because the summing loop indexes the data without any further test.
    if (in.timeCourses == nullptr || in.timeCourses->size() < plane * size_t(n)) {
        why = QStringLiteral("ERROR: The slice time courses hold fewer values than the project's volumes need.");
        return false;
    }
    // A map smaller than the slice is treated like no map at all: every pixel of the rectangle
    // counts.
    const bool useMap = in.map != nullptr && in.map->size() >= plane;
    // With a minimum above 1, the cluster size alone decides and the threshold test is skipped.
    const bool byCluster = useMap && in.minClusterSize > 1;
    if (byCluster && (in.clusterSizes == nullptr || in.clusterSizes->size() < plane)) {
        why = QStringLiteral("ERROR: The slice map has no cluster sizes.");
        return false;
    }
    SliceRegionSums result;
    std::vector<std::int64_t> sums;
    try {
        sums.assign(size_t(n), 0);
        result.sums.assign(size_t(n), 0.0f);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    const std::int16_t* data = in.timeCourses->data();
    // The corners may come in any order and may lie outside the slice. A drag from x = 12 to x = 5
    // covers columns 5 to 11, and a rectangle wholly outside leaves the loops empty, with count 0
    // and success.
    const int yLo = std::max(std::min(r.y1, r.y2), 0), yHi = std::min(std::max(r.y1, r.y2), in.rows);
    const int xLo = std::max(std::min(r.x1, r.x2), 0), xHi = std::min(std::max(r.x1, r.x2), in.columns);
    for (int y = yLo; y < yHi; ++y)
        for (int x = xLo; x < xHi; ++x) {
            const size_t at = size_t(y) * size_t(in.columns) + size_t(x);
            if (byCluster && (*in.clusterSizes)[at] < in.minClusterSize)
                continue;
            if (useMap && !byCluster && !slicePixelPasses((*in.map)[at], in))
                continue;
            // The data is stored image after image, so consecutive time points of one pixel lie a
            // whole plane apart.
            for (int t = 0; t < n; ++t)
                sums[size_t(t)] += data[size_t(t) * plane + at];
            ++result.count;
            result.pixelsX.push_back(x);
            result.pixelsY.push_back(y);
        }
    for (int t = 0; t < n; ++t)
        result.sums[size_t(t)] = static_cast<float>(sums[size_t(t)]);
    out = std::move(result);
    return true;
}
