#include "preprocessing/functional_data.h"

#include <cmath>
#include <new>

void FunctionalDataSet::clear()
{
    layout = kLayoutNone;
    volumes = 0;
    voxels = 0;
    std::vector<std::int16_t>().swap(samples);
}

bool allocateFunctionalDataSet(FunctionalDataSet& data, int layout, int volumes, qint64 voxels, QString& why)
{
    if (volumes <= 0 || voxels <= 0) {
        why = QStringLiteral("the data set has no volumes or no voxels");
        return false;
    }
    if (voxels > (qint64(1) << 40) / volumes) {
        why = QStringLiteral("the data set is too large");
        return false;
    }
    try {
        std::vector<std::int16_t> fresh(size_t(voxels * volumes), 0);
        data.samples.swap(fresh);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory for creating slice time courses!");
        return false;
    }
    data.layout = layout == kLayoutVoxelMajor ? kLayoutVoxelMajor : kLayoutVolumeMajor;
    data.volumes = volumes;
    data.voxels = voxels;
    return true;
}

bool rearrangeFunctionalDataSet(FunctionalDataSet& data, int layout, QString& why)
{
    if (layout != kLayoutVolumeMajor && layout != kLayoutVoxelMajor) {
        why = QStringLiteral("ERROR: Unknown data layout %1.").arg(layout);
        return false;
    }
    if (data.isEmpty()) {
        why = QStringLiteral("no data set in memory");
        return false;
    }
    if (data.layout == layout)
        return true;
    std::vector<std::int16_t> out;
    try {
        out.resize(data.samples.size());
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory for creating slice time courses!");
        return false;
    }
    const qint64 V = data.volumes;
    const qint64 N = data.voxels;
    const std::int16_t* in = data.samples.data();
    // Blocked transpose: both sides stay within cache lines of a tile.
    constexpr qint64 kTile = 64;
    // rowsIn x colsIn matrix in `in` -> colsIn x rowsIn in `out`.
    const qint64 rowsIn = layout == kLayoutVoxelMajor ? V : N;
    const qint64 colsIn = layout == kLayoutVoxelMajor ? N : V;
    for (qint64 r0 = 0; r0 < rowsIn; r0 += kTile) {
        const qint64 r1 = std::min(rowsIn, r0 + kTile);
        for (qint64 c0 = 0; c0 < colsIn; c0 += kTile) {
            const qint64 c1 = std::min(colsIn, c0 + kTile);
            for (qint64 r = r0; r < r1; ++r)
                for (qint64 c = c0; c < c1; ++c)
                    out[size_t(c * rowsIn + r)] = in[r * colsIn + c];
        }
    }
    data.samples.swap(out);
    data.layout = layout;
    return true;
}

bool averageFunctionalDataSet(const FunctionalDataSet& data, std::vector<std::int16_t>& mean, QString& why)
{
    if (data.isEmpty()) {
        why = QStringLiteral("no data set in memory");
        return false;
    }
    std::vector<float> sums;
    std::vector<std::int16_t> out;
    try {
        out.assign(size_t(data.voxels), 0);
        if (data.layout != kLayoutVoxelMajor)
            sums.assign(size_t(data.voxels), 0.0f);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("FATAL ERROR: Can not get enough memory to continue !");
        return false;
    }
    const float V = float(data.volumes);
    if (data.layout == kLayoutVoxelMajor) {
        for (qint64 i = 0; i < data.voxels; ++i) {
            const std::int16_t* tc = data.timeCourse(i);
            float sum = 0.0f;
            for (int v = 0; v < data.volumes; ++v)
                sum += float(tc[v]);
            out[size_t(i)] = std::int16_t(std::trunc(sum / V + 0.5f));
        }
    } else {
        // Volume by volume in voxel order, so the sums match the voxel-major path.
        for (int v = 0; v < data.volumes; ++v) {
            const std::int16_t* vol = data.volume(v);
            for (qint64 i = 0; i < data.voxels; ++i)
                sums[size_t(i)] += float(vol[i]);
        }
        for (qint64 i = 0; i < data.voxels; ++i)
            out[size_t(i)] = std::int16_t(std::trunc(sums[size_t(i)] / V + 0.5f));
    }
    mean.swap(out);
    return true;
}
