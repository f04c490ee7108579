#include "plots/time_course_regions.h"

#include <QIODevice>
#include <QtEndian>

#include <cmath>

int roundHalfUpToInt(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

qint64 VtcGrid::voxelIndexOf(int x, int y, int z) const
{
    if (resolution <= 0)
        return -1;
    const int vx = roundHalfUpToInt(double(x - xStart) / resolution);
    const int vy = roundHalfUpToInt(double(y - yStart) / resolution);
    const int vz = roundHalfUpToInt(double(z - zStart) / resolution);
    if (vx < 0 || vy < 0 || vz < 0 || vx >= dimX() || vy >= dimY() || vz >= dimZ())
        return -1;
    return (qint64(vz) * dimY() + vy) * dimX() + vx;
}

namespace {

void finishMean(std::vector<double>& sum, int used, std::vector<float>& mean)
{
    mean.assign(sum.size(), 0.0f);
    if (used <= 0)
        return;
    for (size_t t = 0; t < sum.size(); ++t)
        mean[t] = static_cast<float>(sum[t] / used);
}

}  // namespace

void vtcRegionMean(const VtcGrid& grid, const std::vector<ClusterVoxel>& voxels, const std::uint16_t* data,
                   size_t dataSize, std::vector<float>& mean, int& used)
{
    const int n = std::max(0, grid.nrOfVolumes);
    std::vector<double> sum(static_cast<size_t>(n), 0.0);
    used = 0;
    for (const ClusterVoxel& v : voxels) {
        const qint64 index = grid.voxelIndexOf(v.x, v.y, v.z);
        if (index < 0 || data == nullptr || static_cast<size_t>(index + 1) * n > dataSize)
            continue;
        const std::uint16_t* samples = data + static_cast<size_t>(index) * n;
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
    std::vector<double> sum(static_cast<size_t>(n), 0.0);
    std::vector<char> bytes(static_cast<size_t>(n) * 2);
    used = 0;
    for (const ClusterVoxel& v : voxels) {
        const qint64 index = grid.voxelIndexOf(v.x, v.y, v.z);
        if (index < 0)
            continue;
        const qint64 at = grid.dataOffset + index * n * 2;
        if (!file.seek(at) || file.read(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
            why = QStringLiteral("ERROR: The VTC file ends before the values of voxel (%1, %2, %3).")
                      .arg(v.x)
                      .arg(v.y)
                      .arg(v.z);
            return false;
        }
        for (int t = 0; t < n; ++t)
            sum[t] += qFromLittleEndian<qint16>(bytes.data() + 2 * t);
        ++used;
    }
    finishMean(sum, used, mean);
    return true;
}
