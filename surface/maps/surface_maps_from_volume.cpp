/*
 * Turns volume maps into surface maps by probing the volume around each vertex along its normal.
 * surfaceMapsFromVolumeMaps copies one volume map's settings at a time, has its cluster marks
 * filled, then spreads the vertices over the pool, where sampleVolumeMapAlongNormal reduces the
 * probes of a vertex to one number. The marks buffer is shared by all maps and only read while
 * vertices are sampled, so filling has to come before sampling for each map. The two name
 * functions work apart from this, on map names alone.
 */
#include "surface/maps/surface_maps_from_volume.h"

#include "preprocessing/worker_pool.h"

#include <cmath>

float sampleVolumeMapAlongNormal(const MapStoreAR& store, const VolumeMapAR& map, const float p[3], const float n[3],
                                 const VolumeSampling& sampling, const SignificantVoxels* significant,
                                 const std::uint16_t* marks)
{
    const bool lags = map.vmpMapType == kSmpTypeLags;
    const long long ex = store.vmpXEnd - store.vmpXStart + 1, ey = store.vmpYEnd - store.vmpYStart + 1;
    float sum = 0, best = 0, lagSum = 0;
    int count = 0;
    // With the defaults this probes d = -1, 0, 1, 2, 3. The offset is subtracted, so negative
    // depths lie on the side the normal points to.
    for (float d = sampling.depthStart; d <= sampling.depthEnd; d += 1.0f) {
        const int x = int(p[0] - d * n[0] + 0.5f), y = int(p[1] - d * n[1] + 0.5f), z = int(p[2] - d * n[2] + 0.5f);
        if (x < store.vmpXStart || x > store.vmpXEnd || y < store.vmpYStart || y > store.vmpYEnd ||
            z < store.vmpZStart || z > store.vmpZEnd)
            continue;
        if (significant && marks) {
            if (x >= significant->dimX || y >= significant->dimY || z >= significant->dimZ)
                continue;
            // Marks cover the whole anatomy, so they are indexed by x, y, z directly, whereas the
            // map data below is indexed from the start of its box.
            const std::uint16_t mark =
                marks[(size_t(z) * size_t(significant->dimY) + size_t(y)) * size_t(significant->dimX) + size_t(x)];
            if (mark < 1 || mark > 65534)
                continue;
        }
        // ex and ey are long long, so the products are formed in 64 bits before the conversion to
        // size_t.
        const size_t at = size_t((z - store.vmpZStart) * ex * ey + (y - store.vmpYStart) * ex + (x - store.vmpXStart));
        if (at >= map.vmpData.size())
            continue;
        float s = map.vmpData[at];
        // A zero counts as no data and does not dilute the mean: samples 0, 2 and 4 give 3, not 2.
        if (s == 0.0f)
            continue;
        // A lag sample holds the lag in its integer part and the value in its fraction: 3.4 is lag
        // 3 with 0.4, and -3.4 is lag 3 with -0.4.
        if (lags) {
            const float t = std::trunc(s);
            lagSum += std::fabs(t);
            s -= t;
        }
        if (sampling.sampleMaximum) {
            if (std::fabs(s) > std::fabs(best))
                best = s;
        } else {
            sum += s;
        }
        ++count;
    }
    // Keeps the mean from dividing by zero when every probe was skipped.
    if (count == 0)
        return 0.0f;
    float value = sampling.sampleMaximum ? best : sum / float(count);
    if (lags) {
        // The mean lag is cut to a whole number and moved to the thousands: samples 3.4 and 4.4
        // average to lag 3.5 and value 0.4, giving 3000.4. The strongest sample carries no lag
        // code.
        const float code = sampling.sampleMaximum ? 0.0f : std::trunc(lagSum / float(count)) * 1000.0f;
        // The code is added away from zero, so the sign of the value survives: -0.4 with lag 3
        // becomes -3000.4.
        value = value >= 0 ? value + code : value - code;
    }
    return value;
}

std::vector<SurfaceMap> surfaceMapsFromVolumeMaps(const SurfaceMesh& mesh, const MapStoreAR& store, int firstIndex,
                                                  const VolumeSampling& sampling, const SignificantVoxels* significant,
                                                  bool& failed, WorkerPool* pool)
{
    failed = false;
    const int nV = mesh.nrOfVertices;
    // One flag picks positions and normals together, so both come from the same version of the
    // mesh.
    const bool linked = mesh.linkedMeshOn && mesh.linkedX.size() >= size_t(nV) &&
                        mesh.linkedNormalX.size() >= size_t(nV);
    const std::vector<float>& px = linked ? mesh.linkedX : mesh.vertexX;
    const std::vector<float>& py = linked ? mesh.linkedY : mesh.vertexY;
    const std::vector<float>& pz = linked ? mesh.linkedZ : mesh.vertexZ;
    const std::vector<float>& nx = linked ? mesh.linkedNormalX : mesh.normalX;
    const std::vector<float>& ny = linked ? mesh.linkedNormalY : mesh.normalY;
    const std::vector<float>& nz = linked ? mesh.linkedNormalZ : mesh.normalZ;
    std::vector<std::uint16_t> marks;
    // Allocated once and not cleared between maps, so fill receives the preceding map's marks and
    // must write every voxel itself.
    if (significant)
        marks.assign(size_t(significant->dimX) * size_t(significant->dimY) * size_t(significant->dimZ), 0);
    // Takes the smaller of the stated and the actual number of maps, so the loop stays within
    // VMPs.
    const int K = std::min<int>(store.vmpNrOfMaps, int(store.VMPs.size()));
    std::vector<SurfaceMap> out = newSurfaceMaps(firstIndex, K, false, nV);
    for (int k = 0; k < K; ++k) {
        const VolumeMapAR& v = store.VMPs[size_t(k)];
        SurfaceMap& m = out[size_t(k)];
        m.smpType = v.vmpMapType;
        m.smpNrOfLags = v.vmpNrOfLags;
        m.smpMinLag = 0;
        // Lags count from 0: 8 lags run from 0 to 7.
        m.smpMaxLag = v.vmpNrOfLags - 1;
        m.smpCCShowValues = v.vmpCCOverlay != 0 ? 1 : 0;
        m.smpClusterSize = 25;
        m.smpClusterCheck = v.vmpClusterCheck ? 1 : 0;
        m.smpThreshMin = v.vmpThreshMin;
        m.smpThreshMax = v.vmpThreshMax;
        m.smpIncludeGreaterMax = v.vmpIncludeValuesGreaterMax;
        m.smpDF1 = v.vmpDF1;
        m.smpDF2 = v.vmpDF2;
        m.smpBonferroniValue = v.vmpBonferroniValue;
        m.smpColorPosMin = v.vmpColorPosMin;
        m.smpColorPosMax = v.vmpColorPosMax;
        m.smpColorNegMin = v.vmpColorNegMin;
        m.smpColorNegMax = v.vmpColorNegMax;
        m.smpUseOwnColors = v.vmpUseMapColors ? 1 : 0;
        m.smpLUTName = v.vmpLUTFileName.left(kSmpPathLength);
        m.smpTransparency = v.vmpOpacity;
        m.smpMapName = v.vmpMapName.left(kSmpNameLength);
        // An empty fill function counts as a failure too. The maps finished so far are dropped, so
        // the caller gets all maps or none.
        if (significant && (!significant->fill || !significant->fill(k, marks.data()))) {
            failed = true;
            return {};
        }
        // Each vertex writes only its own element of smpData, so ranges can run side by side
        // without a lock. The lambda refers to v, m and marks of this turn, so its ranges must be
        // finished before the next map is begun.
        auto work = [&](int first, int end) {
            for (int i = first; i < end; ++i) {
                const float p[3] = {px[size_t(i)], py[size_t(i)], pz[size_t(i)]};
                const float n[3] = {nx[size_t(i)], ny[size_t(i)], nz[size_t(i)]};
                m.smpData[size_t(i)] = sampleVolumeMapAlongNormal(store, v, p, n, sampling, significant,
                                                                  significant ? marks.data() : nullptr);
            }
        };
        runOnPool(pool, nV, work);
    }
    return out;
}

// The prefix is optional here: "Subject S01: faces" and "S01: faces" both give "S01", and a name
// without a colon gives an empty string.
QString getSubjectIDFromSMPName(const QString& name)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    QString id = name.left(colon);
    if (id.startsWith(QStringLiteral("Subject ")))
        id.remove(QStringLiteral("Subject "));
    return id;
}

// Stricter than getSubjectIDFromSMPName: names lacking the prefix are passed over. Each ID is
// listed once, in the order of its first map.
QStringList getSubjectIDsFromSMPNames(const SurfaceMesh& mesh)
{
    QStringList ids;
    const SurfaceMapSet* set = surfaceMapsOf(mesh);
    if (!set)
        return ids;
    for (const SurfaceMap& m : set->maps) {
        const int colon = m.smpMapName.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        QString id = m.smpMapName.left(colon);
        if (!id.startsWith(QStringLiteral("Subject ")))
            continue;
        id.remove(QStringLiteral("Subject "));
        if (!ids.contains(id))
            ids.push_back(id);
    }
    return ids;
}
