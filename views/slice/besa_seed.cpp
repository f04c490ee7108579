/*
 * Averages the voxels of one or all gathered clusters into a seed point and words that point for a
 * dialog. The voxel count links the two functions: a positive count makes the text speak of a
 * cluster centre, zero of a selected voxel.
 */
#include "views/slice/besa_seed.h"

#include "maps/cluster_tables.h"

#include <algorithm>
#include <limits>

bool clusterSeedCentre(const ClusterTables& t, bool allRegions, SeedPoint& seed)
{
    const int regions = int(t.clusterVoxels.size());
    int first = 0, last = regions - 1;
    if (!allRegions) {
        if (t.clusterIndex < 0 || t.clusterIndex >= regions)
            return false;
        first = last = t.clusterIndex;
    }
    double sx = 0.0, sy = 0.0, sz = 0.0;
    long long count = 0;
    for (int r = first; r <= last; ++r) {
        const auto& voxels = t.clusterVoxels[size_t(r)];
        // A region's size may say fewer voxels than its list holds (a replaced cluster).
        size_t n = voxels.size();
        // A negative size counts as 0 and a region without a size entry uses its whole list.
        if (size_t(r) < t.clusterSizes.size())
            n = std::min(n, size_t(std::max(t.clusterSizes[size_t(r)], 0)));
        for (size_t i = 0; i < n; ++i) {
            sx += voxels[i].x;
            sy += voxels[i].y;
            sz += voxels[i].z;
        }
        count += qint64(n);
    }
    // The seed is written only after this test, so a failed call leaves it as it was.
    if (count <= 0)
        return false;
    // Each voxel weighs the same, not each cluster: three voxels at x = 10 and one at x = 50 give
    // 80 / 4 = 20.
    seed.x = float(sx / double(count));
    seed.y = float(sy / double(count));
    seed.z = float(sz / double(count));
    seed.voxelCount = int(std::min<long long>(count, std::numeric_limits<int>::max()));
    return true;
}

QString seedDialogText(bool userHasBESA, const SeedPoint& s, float bx, float by, float bz)
{
    QString text;
    if (s.voxelCount > 0)
        text = QString::asprintf("<br><b>Number of voxels:</b> %i<br><b>Cluster centre:</b>   x = %6.1f   y = %6.1f   "
                                 "z = %6.1f",
                                 s.voxelCount, double(s.x), double(s.y), double(s.z));
    else
        text = QString::asprintf("<br><b>Selected voxel:</b>   x = %6.1f   y = %6.1f   z = %6.1f", double(s.x),
                                 double(s.y), double(s.z));
    if (userHasBESA)
        text += QString::asprintf("<br><b>BESA coordinates:</b> x = %6.1f   y = %6.1f   z = %6.1f", double(bx),
                                  double(by), double(bz));
    return text;
}
