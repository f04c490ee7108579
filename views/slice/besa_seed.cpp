#include "views/slice/besa_seed.h"

#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "maps/cluster_tables.h"

#include <QDir>
#include <QFileInfo>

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
        if (size_t(r) < t.clusterSizes.size())
            n = std::min(n, size_t(std::max(t.clusterSizes[size_t(r)], 0)));
        for (size_t i = 0; i < n; ++i) {
            sx += voxels[i].x;
            sy += voxels[i].y;
            sz += voxels[i].z;
        }
        count += qint64(n);
    }
    if (count <= 0)
        return false;
    seed.x = float(sx / double(count));
    seed.y = float(sy / double(count));
    seed.z = float(sz / double(count));
    seed.voxelCount = int(std::min<long long>(count, std::numeric_limits<int>::max()));
    return true;
}

QByteArray besaSourceFileText(float x, float y, float z)
{
    QByteArray out = "FSA_1.10\n";
    out += "type         x-loc      y-loc      z-loc       x-ori      y-ori      z-ori        color  stat  size\n";
    out += QByteArray(99, '=') + '\n';
    out += QString::asprintf(
        "SngDip   %9.4f  %9.4f  %9.4f    0.000000   0.000000   0.000000          255     0  4.00\n", double(x),
        double(y), double(z)).toLatin1();
    return out;
}

QByteArray seedDipoleFileText(const SeedPoint& seed, int dimX, int dimY, int dimZ)
{
    const float ox = float(dimX) / 2.0f, oy = float(dimY) / 2.0f, oz = float(dimZ) / 2.0f;
    QByteArray out = "FileVersion: 1\n";
    out += "CoordsType:  CXI\n";
    out += QString::asprintf("Origin:      %9.4f %9.4f %9.4f\n", double(ox), double(oy), double(oz)).toLatin1();
    out += "NrOfDipoles: 1\n\n";
    out += QString::asprintf(
        "\"Seeded dipole\"  %9.4f  %9.4f  %9.4f   0.0000   0.0000   0.0000   255 0   0    0  4.00   -1\n",
        double(seed.x - ox), double(seed.y - oy), double(seed.z - oz)).toLatin1();
    return out;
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

bool writeSeedFiles(const SeedFileFolders& f, bool withBESA, const SeedPoint& seed, float bx, float by, float bz,
                    int dimX, int dimY, int dimZ, QString& why)
{
    if (withBESA) {
        const QByteArray fsa = besaSourceFileText(bx, by, bz);
        const QString path = combinePathAndFileName(f.besaFolder, QStringLiteral("SEED_SA.FSA"));
        if (!saveBytesSafely(path, fsa, why)) {
            why = QStringLiteral("%1: %2").arg(path, why);
            return false;
        }
        if (!f.copyFolder.isEmpty()) {
            QDir().mkpath(f.copyFolder);
            const QString copy = combinePathAndFileName(f.copyFolder, QStringLiteral("SEED_SA.FSA"));
            if (QFileInfo(copy).absoluteFilePath() != QFileInfo(path).absoluteFilePath() &&
                !saveBytesSafely(copy, fsa, why)) {
                why = QStringLiteral("%1: %2").arg(copy, why);
                return false;
            }
        }
    }
    const QString dpl = combinePathAndFileName(f.dipoleFolder, QStringLiteral("seed_point.dpl"));
    if (!saveBytesSafely(dpl, seedDipoleFileText(seed, dimX, dimY, dimZ), why)) {
        why = QStringLiteral("%1: %2").arg(dpl, why);
        return false;
    }
    return true;
}
