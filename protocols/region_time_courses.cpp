/*
 * Averages the samples of a region's pixels or voxels into one value per volume, reading slice or
 * volume data from disk, and also loads ready-made courses from text files. For slice data, a plot
 * record becomes a flat list of column, row and slice triples, which regionMeanOfFmrRun sums with
 * the help of a one-slice cache. For volume data, readVtcInfo supplies the header, vtcVoxelNumbers
 * turns coordinates into data voxel numbers, and regionMeanOfVtcVoxels reads and averages those.
 * Failures return false with a message in why, and the mean functions hand over their result only
 * on success. The one piece of shared state is the installed VOI hook.
 */
#include "protocols/region_time_courses.h"
#include "maps/map_type.h"
#include "views/slice/region_time_course.h"

#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The hook lives inside the function, so it is built on the first call and can be installed even
// while other static objects are still being set up.
VoiTimeCourseHook& voiHook()
{
    static VoiTimeCourseHook hook;
    return hook;
}

// Slice index (from 0) of the plot's first region; -1 when it has none.
int firstRegionSliceIndex(const TimeCourseRegionRecord& plot)
{
    // The slice number is stored from 1, so 3 gives index 2 and anything below 1 counts as no
    // slice.
    if (plot.regions.empty() || plot.regions.front().sliceOrCluster < 1)
        return -1;
    return plot.regions.front().sliceOrCluster - 1;
}

// Adds count signed 16-bit samples into sum.
void addSigned(const std::int16_t* samples, qint64 stride, qint64 count, float* sum)
{
    // samples points at the pixel in the first volume and stride is the number of samples in one
    // image, so each step lands on the same pixel one volume later.
    for (qint64 t = 0; t < count; ++t)
        sum[t] += float(samples[t * stride]);
}

// A negative n gives an empty vector instead of wrapping to a huge size. Running out of memory
// becomes a message, so callers can fail like on a read error.
template <typename T>
bool allocateZeros(std::vector<T>& v, qint64 n, QString& why)
{
    try {
        v.assign(size_t(std::max<qint64>(n, 0)), T(0));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    return true;
}

}   // namespace

// Columns and rows are passed on as stored, while the slice is turned into an index: column 5, row
// 7 on slice 3 gives 5, 7, 2. Without a valid slice the triples carry -1, which regionMeanOfFmrRun
// skips. If the two vectors differ in length, the surplus is dropped.
std::vector<std::int32_t> roiPixelsFromFreeForm(const TimeCourseRegionRecord& plot)
{
    std::vector<std::int32_t> pixels;
    const int s = firstRegionSliceIndex(plot);
    const size_t n = std::min(plot.pixelColumns.size(), plot.pixelRows.size());
    pixels.reserve(n * 3);
    for (size_t i = 0; i < n; ++i) {
        pixels.push_back(plot.pixelColumns[i]);
        pixels.push_back(plot.pixelRows[i]);
        pixels.push_back(s);
    }
    return pixels;
}

bool mapValueSelected(float value, int mapType, float threshold, bool showPositive, bool showNegative)
{
    double v = value;
    // Truncation goes toward zero and so keeps the sign: 3.3 leaves 0.3 and -3.3 leaves -0.3.
    if (mapType == kMapTypeCrossCorrelation)
        v = double(value - std::trunc(value));   // the integer part holds the lag
    // Both tests turn the stored value back into r: 0.3 means r = 0.7 and passes a threshold of
    // 0.5, and -0.3 means r = -0.7 and passes on the negative side. The strict comparisons with 0
    // matter, because an empty 0 would otherwise read as r = 1 and pass a threshold of up to 1.
    if (mapType == kMapTypeR || mapType == kMapTypeCrossCorrelation) {
        const double t = threshold;
        return (showPositive && v > 0.0 && 1.0 - v >= t) || (showNegative && v < 0.0 && -1.0 - v <= -t);
    }
    return (showPositive && value >= threshold) || (showNegative && value <= -threshold);
}

std::vector<std::int32_t> roiPixelsFromMap(const TimeCourseRegionRecord& plot, const SliceMapSelection& m)
{
    std::vector<std::int32_t> pixels;
    const int s = firstRegionSliceIndex(plot);
    if (s < 0 || m.columns <= 0 || m.rows <= 0)
        return pixels;
    const TimeCourseRegion& r = plot.regions.front();
    // Clamped to the slice: a rectangle reaching past it takes what lies inside.
    const int c0 = std::max(std::min(r.left, r.right) - 1, 0);
    // Corners count from 1, are inclusive and may come in either order: left 10 and right 4 on 64
    // columns give c0 = 3 and c1 = 9. A rectangle wholly outside the slice ends with c0 above c1,
    // or r0 above r1, and the loops do not run.
    const int c1 = std::min(std::max(r.left, r.right) - 1, m.columns - 1);
    const int r0 = std::max(std::min(r.top, r.bottom) - 1, 0);
    const int r1 = std::min(std::max(r.top, r.bottom) - 1, m.rows - 1);
    const qint64 image = qint64(m.rows) * m.columns;
    // A map smaller than the image is treated as absent, which keeps the index p below in range;
    // the whole rectangle is then taken.
    const std::vector<float>* map = nullptr;
    if (m.maps && size_t(s) < m.maps->size() && qint64((*m.maps)[size_t(s)].size()) >= image)
        map = &(*m.maps)[size_t(s)];
    const std::vector<std::int32_t>* sizes = nullptr;
    if (m.clusterSizes && size_t(s) < m.clusterSizes->size() &&
        qint64((*m.clusterSizes)[size_t(s)].size()) >= image)
        sizes = &(*m.clusterSizes)[size_t(s)];
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            const size_t p = size_t(row) * size_t(m.columns) + size_t(col);
            bool take = true;
            if (map) {
                // With a minimum cluster size above 1 the size table alone decides, and the
                // threshold and the sign switches are not consulted.
                if (m.minClusterSize > 1)
                    take = sizes && (*sizes)[p] >= m.minClusterSize;   // no sizes: nothing passes
                else
                    take = mapValueSelected((*map)[p], m.mapType, m.threshold, m.showPositive, m.showNegative);
            }
            if (take) {
                pixels.push_back(col);
                pixels.push_back(row);
                pixels.push_back(s);
            }
        }
    return pixels;
}

bool loadSecondaryFmrSlice(const FmrDmrProbe& run, int slice, SecondaryFmrSlice& cache, QString& why)
{
    cache.clear();
    const StcLocation at = stcLocationOfProbe(run);
    if (at.format != 1 && at.format != 2) {
        why = QStringLiteral("ERROR - This STC loading function only supports data storage format 1 and 2.");
        return false;
    }
    const StcGeometry g = stcGeometryOfProbe(run);
    // Format 1 has a file for each slice, format 2 one data file, hence the two ways to a path.
    // The file functions count slices from 0, while the parameter counts from 1.
    const QString path = at.format == 1 ? stcSliceFileName(at, slice - 1) : stcDataFileName(at);
    if (slice < 1 || slice > g.slices || !QFile::exists(path)) {
        why = QStringLiteral("ERROR: Can not open .stc file: %1 !").arg(path);
        return false;
    }
    if (!readStcSliceTimeCourse(at, g, slice - 1, cache.images, why))
        return false;
    // These two fields are the key by which regionMeanOfFmrRun recognises a usable cache, so they
    // are set only after the images were read. The project's file name is stored, not the .stc
    // path, because that is what the key is compared with.
    cache.loadedSlice = slice;
    cache.loadedFile = run.probeFileName;
    return true;
}

bool regionMeanOfFmrRun(const FmrDmrProbe& run, const StcGeometry& doc, const std::vector<std::int32_t>& pixels,
                        SecondaryFmrSlice& cache, std::vector<float>& out, QString& why)
{
    const QString advice = QStringLiteral("\n\nUse event-related FMR averaging only for files within one session "
                                          "and with the same number and position of slices.");
    if (run.probeNrOfSlices != doc.slices) {
        why = QStringLiteral("ERROR: Different number of slices of functional data files!") + advice;
        return false;
    }
    // Equal size is required because the pixel list is in the document's coordinates and is used
    // unchanged on the other run. The number of volumes may differ; the result has the length of
    // the run.
    if (run.probeResolutionX != doc.columns || run.probeResolutionY != doc.rows) {
        why = QStringLiteral("ERROR: Different number of columns and/or rows of functional data files!") + advice;
        return false;
    }
    const qint64 volumes = std::max(run.probeNrOfVolumes, 0);
    std::vector<float> sum;
    if (!allocateZeros(sum, volumes, why))
        return false;
    const qint64 image = qint64(doc.rows) * doc.columns;
    qint64 used = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
        const int x = pixels[i], y = pixels[i + 1], s = pixels[i + 2];
        if (x < 0 || x >= doc.columns || y < 0 || y >= doc.rows || s < 0 || s >= doc.slices)
            continue;   // a pixel outside the slice is not part of the region
        // The slice is read again when slice, run or sample count differ from the cache. A list
        // grouped by slice loads each slice once, whereas one that alternates between slices would
        // reload at nearly every pixel.
        if (cache.loadedSlice != s + 1 || cache.loadedFile != run.probeFileName ||
            qint64(cache.images.size()) != image * volumes) {
            if (!loadSecondaryFmrSlice(run, s + 1, cache, why))
                return false;
        }
        // The offset picks the pixel within the first image: with 64 columns, x = 3 and y = 2 give
        // 131. A pixel listed twice is added and counted twice, so it weighs double in the mean.
        addSigned(cache.images.data() + qint64(y) * doc.columns + x, image, volumes, sum.data());
        ++used;
    }
    // With no usable pixel the sums stay zero and the call still succeeds, so a course of zeros
    // can mean an empty region.
    if (used > 0)
        for (float& v : sum)
            v /= float(used);
    out.swap(sum);
    return true;
}

bool loadStcSliceForGLM(const StcLocation& at, const StcGeometry& g, int slice, int firstVolume,
                        std::vector<std::vector<std::int16_t>>& volumeImages, QString& why)
{
    if (at.format != 1 && at.format != 2) {
        why = QStringLiteral("ERROR - This STC loading function only supports data storage format 1 and 2.");
        return false;
    }
    // The caller must size the outer table beforehand: firstVolume 100 with 50 volumes needs at
    // least 150 entries. The sum is formed in 64 bits so that it cannot overflow and slip past the
    // test.
    if (firstVolume < 0 || qint64(firstVolume) + g.volumes > qint64(volumeImages.size())) {
        why = QStringLiteral("ERROR: Volumes %1 to %2 lie outside the table of %3 volumes.")
                  .arg(firstVolume + 1)
                  .arg(qint64(firstVolume) + g.volumes)
                  .arg(volumeImages.size());
        return false;
    }
    const QString path = at.format == 1 ? stcSliceFileName(at, slice - 1) : stcDataFileName(at);
    if (slice < 1 || slice > g.slices || !QFile::exists(path)) {
        why = QStringLiteral("ERROR: Can not open .stc file: %1 !").arg(path);
        return false;
    }
    std::vector<std::int16_t> images;
    if (!readStcSliceTimeCourse(at, g, slice - 1, images, why))
        return false;
    const qint64 image = g.imageSamples();
    try {
        for (int t = 0; t < g.volumes; ++t) {
            const std::int16_t* src = images.data() + qint64(t) * image;
            // Only the entries of this run are replaced, so several runs can be placed one after
            // another in the same table. If memory runs out here, the images before that volume
            // have already been replaced.
            volumeImages[size_t(firstVolume + t)].assign(src, src + image);
        }
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    return true;
}

bool readVtcInfo(const QString& path, VtcFileRecord& out, QString& why)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        why = QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(path);
        return false;
    }
    // The version is looked at ahead of the full read so that a newer file gets its own message. A
    // file too short to hold a version goes on to readVtcFile, which then decides.
    BinaryReader in(&file);
    quint16 version = 0;
    in.read(version);
    if (in.ok() && version > 2) {
        why = QStringLiteral("ERROR: Found more recent file version than the known ones. Please upgrade to latest "
                             "version of Cerebrix.");
        return false;
    }
    file.close();
    VtcFileRecord r;
    if (!readVtcFile(path, false, false, r, why, true))
        return false;
    if (r.Version < 2)
        r.TR = 0.0f;   // not stored before version 2
    out = std::move(r);
    return true;
}

std::vector<qint64> vtcVoxelNumbers(const VtcFileRecord& h, const std::vector<ClusterVoxel>& voxels)
{
    std::vector<qint64> numbers;
    // The header's first box pair is the data's fastest axis (VtcFileRecord's Y).
    const int dimX = h.dimY(), dimY = h.dimZ(), dimZ = h.dimX();
    if (h.Resolution < 1)
        return numbers;
    const float res = float(h.Resolution);
    // Rounds to the nearest cell, halves upward: at resolution 3 and start 57, coordinates 59, 60
    // and 61 all fall in cell 1, and 62 in cell 2.
    auto cell = [res](int c, int start) { return int(std::floor(double(float(c - start) / res) + 0.5)); };
    numbers.reserve(voxels.size());
    for (const ClusterVoxel& v : voxels) {
        // The strict margins keep a coordinate at least two above the start, so no index can be
        // negative and the test after this one needs only upper bounds.
        if (!(h.YStart + 1 < v.x && v.x < h.YEnd - 1 && h.ZStart + 1 < v.y && v.y < h.ZEnd - 1 &&
              h.XStart + 1 < v.z && v.z < h.XEnd - 1))
            continue;
        const int i = cell(v.x, h.YStart), j = cell(v.y, h.ZStart), k = cell(v.z, h.XStart);
        if (i >= dimX || j >= dimY || k >= dimZ)
            continue;   // a box whose size is no multiple of the resolution rounds past its last voxel
        // The first axis runs fastest: with dimX 58 and dimY 40, cell 2, 1, 1 gives 2 + 58 + 2320
        // = 2380. Coordinates sharing a cell each add its number, so a data voxel is weighted by
        // how many of them fall in it.
        numbers.push_back(i + qint64(j) * dimX + qint64(k) * dimX * dimY);
    }
    return numbers;
}

// currentRegion counts from 1, so 2 picks regions[1]. The result points into the caller's table,
// which must outlive it and not be resized meanwhile.
std::vector<const std::vector<ClusterVoxel>*> clustersOfPlot(const TimeCourseRegionRecord& plot,
                                                             const std::vector<std::vector<ClusterVoxel>>& clusters)
{
    std::vector<const std::vector<ClusterVoxel>*> used;
    for (size_t r = 0; r < plot.regions.size(); ++r) {
        if (int(r) != plot.currentRegion - 1 && !plot.averageRegions)
            continue;
        const int c = plot.regions[r].sliceOrCluster;
        if (c < 0 || size_t(c) >= clusters.size())
            continue;
        used.push_back(&clusters[size_t(c)]);
    }
    return used;
}

bool regionMeanOfVtcVoxels(const QString& path, const VtcFileRecord& h, const std::vector<qint64>& voxelNumbers,
                           std::vector<float>& out, QString& why)
{
    const qint64 volumes = h.NrOfVolumes;
    std::vector<float> mean;
    std::vector<std::int64_t> sums;
    if (!allocateZeros(mean, volumes, why) || !allocateZeros(sums, volumes, why))
        return false;
    VtcSamples samples;
    if (!samples.openFile(path, h.HeaderSize, why))
        return false;
    const qint64 voxels = qint64(h.dimY()) * h.dimZ() * h.dimX();
    // Two bytes per sample: 58 x 40 x 46 voxels with 200 volumes need 42688000 bytes after the
    // header. The size is compared before any voxel is read, so a cut file fails even if the
    // wanted voxels are present.
    const qint64 dataBytes = voxels * volumes * 2;
    const qint64 size = QFileInfo(path).size();
    if (size < h.HeaderSize + dataBytes) {
        why = QStringLiteral("ERROR: \"%1\" holds %2 bytes of data, but its header promises %3.")
                  .arg(path)
                  .arg(size - h.HeaderSize)
                  .arg(dataBytes);
        return false;
    }
    // Signed samples, as the format holds them (the same reading as the slice view's).
    qint64 used = 0;
    for (const qint64 n : voxelNumbers) {
        if (n < 0 || n >= voxels || volumes <= 0)
            continue;
        const char* row = samples.rowBytes(n, int(volumes), why);
        if (row == nullptr)
            return false;
        // A voxel's samples lie next to each other in time, two bytes each. The sums are 64-bit
        // integers, so they stay exact and rounding happens only in the final division.
        for (qint64 t = 0; t < volumes; ++t)
            sums[size_t(t)] += qFromLittleEndian<qint16>(row + 2 * t);
        ++used;
    }
    if (used > 0)
        for (qint64 t = 0; t < volumes; ++t)
            mean[size_t(t)] = float(double(sums[size_t(t)]) / double(used));
    out.swap(mean);
    return true;
}

bool readDatTimeCourse(const QString& path, std::vector<float>& out, QString& why)
{
    // A course of millions of values is far below this.
    constexpr qint64 kMaxDatFileSize = qint64(256) << 20;
    QByteArray text;
    QString reason;
    if (!readRegularFile(path, text, reason, kMaxDatFileSize)) {
        why = withOpenReason(QStringLiteral("ERROR: Unable to open referenced DAT file > %1 <").arg(path), path, reason);
        return false;
    }
    // Line ends and runs of blanks collapse to single blanks, so the layout of the file does not
    // matter: "Points: 3 1.5 2 x" gives 1.5, 2 and 0. An empty file yields a single empty word and
    // fails the count test.
    const QList<QByteArray> words = text.simplified().split(' ');
    bool countOk = false;
    const qint64 count = words.size() >= 2 ? words[1].toLongLong(&countOk) : 0;
    if (!countOk || count < 0) {
        why = QStringLiteral("ERROR: The DAT file > %1 < does not give its number of values.").arg(path);
        return false;
    }
    // This also bounds the reserve below, since a count can no longer exceed the words really
    // present. Words beyond the count are ignored.
    if (count > qint64(words.size()) - 2) {
        why = QStringLiteral("ERROR: The DAT file > %1 < holds %2 values, but its count is %3.")
                  .arg(path)
                  .arg(qint64(words.size()) - 2)
                  .arg(count);
        return false;
    }
    std::vector<float> values;
    values.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i)
        values.push_back(words[int(i + 2)].toFloat());   // a word that is not a number gives 0
    out.swap(values);
    return true;
}

// Replaces the hook installed before; passing an empty function takes it out again.
void setVoiTimeCourseHook(VoiTimeCourseHook hook)
{
    voiHook() = std::move(hook);
}

// Test the returned hook before calling it, since an empty std::function throws when called. The
// reference is to the shared hook itself, so it also shows later installations.
const VoiTimeCourseHook& voiTimeCourseHook()
{
    return voiHook();
}
