/*
 * Averages the time courses of a region's voxels, from samples in memory or from an open file.
 * Both routes turn each anatomical position into a voxel index through the grid, add that voxel's
 * row of signed samples to one 64-bit sum per volume and let finishMean divide by the number of
 * rows added. Region voxels that round to the same grid voxel are each added, so that voxel weighs
 * more than once.
 */
#include "plots/time_course_regions.h"

#include "document/cerebrix_zn_doc.h"

#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>

#include <cmath>

int roundHalfUpToInt(double v)
{
    // A bare cast would truncate toward zero; floor gives 2.5 -> 3, -1.5 -> -1 and -0.7 -> -1.
    return static_cast<int>(std::floor(v + 0.5));
}

qint64 VtcGrid::voxelIndexOf(int x, int y, int z) const
{
    if (resolution <= 0)
        return -1;
    // With xStart 57 and resolution 3, x = 58 gives 0.33 and voxel 0, x = 59 gives 0.67 and voxel
    // 1; x = 56 still rounds to voxel 0.
    const int vx = roundHalfUpToInt(double(x - xStart) / resolution);
    const int vy = roundHalfUpToInt(double(y - yStart) / resolution);
    const int vz = roundHalfUpToInt(double(z - zStart) / resolution);
    if (vx < 0 || vy < 0 || vz < 0 || vx >= dimX() || vy >= dimY() || vz >= dimZ())
        return -1;
    return (qint64(vz) * dimY() + vy) * dimX() + vx;
}

namespace {

// Sums of 16-bit samples are exact in 64-bit integers.
void finishMean(const std::vector<qint64>& sum, int used, std::vector<float>& mean)
{
    mean.assign(sum.size(), 0.0f);
    if (used <= 0)
        return;
    for (size_t t = 0; t < sum.size(); ++t)
        mean[t] = static_cast<float>(double(sum[t]) / used);
}

void addRow(std::vector<qint64>& sum, const char* row)
{
    const size_t n = sum.size();
    for (size_t t = 0; t < n; ++t)
        sum[t] += qFromLittleEndian<qint16>(row + 2 * t);
}

}  // namespace

void vtcRegionMean(const VtcGrid& grid, const std::vector<ClusterVoxel>& voxels, const std::uint16_t* data,
                   size_t dataSize, std::vector<float>& mean, int& used)
{
    const int n = std::max(0, grid.nrOfVolumes);
    std::vector<qint64> sum(static_cast<size_t>(n), 0);
    used = 0;
    for (const ClusterVoxel& v : voxels) {
        const qint64 index = grid.voxelIndexOf(v.x, v.y, v.z);
        // A row that would run past the data is skipped and not counted in used; the file version
        // fails at that point instead.
        if (index < 0 || data == nullptr || static_cast<size_t>(index + 1) * n > dataSize)
            continue;
        const std::uint16_t* samples = data + static_cast<size_t>(index) * n;
        // The cast brings back the sign: a stored 65535 adds -1.
        for (int t = 0; t < n; ++t)
            sum[t] += static_cast<std::int16_t>(samples[t]);
        ++used;
    }
    finishMean(sum, used, mean);
}

bool vtcRegionMeanFromFile(const VtcGrid& grid, const std::vector<ClusterVoxel>& voxels, QIODevice& file,
                           std::vector<float>& mean, int& used, QString& why)
{
    const int n = std::max(0, grid.nrOfVolumes);
    std::vector<qint64> sum(static_cast<size_t>(n), 0);
    used = 0;
    const qint64 rowBytes = qint64(n) * 2;
    // A mapped file is read in place; other devices voxel by voxel.
    auto* fileDevice = qobject_cast<QFileDevice*>(&file);
    const qint64 size = file.size();
    uchar* mapped = fileDevice != nullptr && size > 0 ? fileDevice->map(0, size) : nullptr;
    std::vector<char> buffer(mapped == nullptr ? static_cast<size_t>(rowBytes) : 0);
    bool ok = true;
    for (const ClusterVoxel& v : voxels) {
        const qint64 index = grid.voxelIndexOf(v.x, v.y, v.z);
        if (index < 0)
            continue;
        const qint64 at = grid.dataOffset + index * rowBytes;
        const char* row = nullptr;
        if (mapped != nullptr) {
            if (at + rowBytes <= size)
                row = reinterpret_cast<const char*>(mapped) + at;
        } else if (file.seek(at) && file.read(buffer.data(), rowBytes) == rowBytes) {
            row = buffer.data();
        }
        if (row == nullptr) {
            why = QStringLiteral("ERROR: The VTC file ends before the values of voxel (%1, %2, %3).")
                      .arg(v.x)
                      .arg(v.y)
                      .arg(v.z);
            ok = false;
            break;
        }
        addRow(sum, row);
        ++used;
    }
    // The loop leaves by break, not by return, so the mapping is released on failure too.
    if (mapped != nullptr)
        fileDevice->unmap(mapped);
    // On failure mean stays as the caller passed it, while used holds the rows read so far.
    if (!ok)
        return false;
    finishMean(sum, used, mean);
    return true;
}

VtcGrid vtcGridOf(const CerebrixZnDoc& d)
{
    VtcGrid g;
    g.nrOfVolumes = d.VTCNrOfVolumes;
    g.resolution = d.VTCResolution;
    g.xStart = d.VTCXStart;
    g.xEnd = d.VTCXEnd;
    g.yStart = d.VTCYStart;
    g.yEnd = d.VTCYEnd;
    g.zStart = d.VTCZStart;
    g.zEnd = d.VTCZEnd;
    g.dataOffset = d.VTCHeaderSize;
    return g;
}
