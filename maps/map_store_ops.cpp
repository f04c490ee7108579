/*
 * Creates, grows, shrinks and releases the per-map records of two stores, MapStoreAR and
 * MapStoreNR, and hashes their contents to detect unsaved changes. Block sizes come from the
 * store's box, so the box has to be set before values are allocated. Allocation runs in two steps:
 * the first makes records with defaults, the second gives them zeroed values. The AR functions
 * that allocate or grow leave vmpNrOfMaps to the caller, while the NR ones maintain cmpNrOfMaps
 * themselves.
 */
#include "maps/map_store_ops.h"

#include "foundation/content_stamp.h"

#include <QHashFunctions>

#include <algorithm>

std::size_t volumeMapsStamp(const MapStoreAR& s)
{
    // The count and the record vector can disagree, because the caller sets vmpNrOfMaps
    // separately; the smaller one keeps the loop inside VMPs.
    const int n = std::min(s.vmpNrOfMaps, int(s.VMPs.size()));
    std::size_t h = qHashMulti(0, n, s.vmpXStart, s.vmpXEnd, s.vmpYStart, s.vmpYEnd, s.vmpZStart, s.vmpZEnd);
    for (int i = 0; i < n; ++i) {
        const VolumeMapAR& m = s.VMPs[size_t(i)];
        h = qHashMulti(h, m.vmpMapName, m.vmpMapType, m.vmpThreshMin, m.vmpThreshMax, m.vmpDF1, m.vmpDF2);
        // Each hash is fed into the next, so the order of the maps matters as well as their
        // contents.
        h = contentStamp(m.vmpData.data(), m.vmpData.size() * sizeof(float), h);
    }
    return h;
}

std::size_t volumeMapsStamp(const MapStoreNR& s)
{
    const int n = std::min(s.cmpNrOfMaps, int(s.CMPs.size()));
    std::size_t h = qHashMulti(0, n, s.cmpXStart, s.cmpXEnd, s.cmpYStart, s.cmpYEnd, s.cmpZStart, s.cmpZEnd);
    for (int i = 0; i < n; ++i) {
        const VolumeMapNR& m = s.CMPs[size_t(i)];
        // Only members hashed here can make a store count as unsaved; a changed colour or opacity
        // does not.
        h = qHashMulti(h, m.cmpMapName, m.cmpMapType, m.cmpThreshMin, m.cmpThreshMax);
        h = contentStamp(m.cmpData.data(), m.cmpData.size() * sizeof(float), h);
    }
    return h;
}

bool hasUnsavedMaps(const MapStoreAR& s)
{
    // The count is tested first, so an empty store is never unsaved and costs no hashing.
    // Otherwise every call reads all values of all maps.
    return s.vmpNrOfMaps > 0 && s.vmpSavedStamp != volumeMapsStamp(s);
}

bool hasUnsavedMaps(const MapStoreNR& s)
{
    return s.cmpNrOfMaps > 0 && s.cmpSavedStamp != volumeMapsStamp(s);
}

std::int64_t vmpBoxVoxels(const MapStoreAR& s)
{
    // Both ends belong to this box, hence the + 1: 10 to 12 gives 3 voxels. Widening before the
    // subtraction keeps extreme ends from overflowing int.
    const std::int64_t nx = std::int64_t(s.vmpXEnd) - s.vmpXStart + 1, ny = std::int64_t(s.vmpYEnd) - s.vmpYStart + 1,
                       nz = std::int64_t(s.vmpZEnd) - s.vmpZStart + 1;
    if (nx < 1 || ny < 1 || nz < 1)
        return 0;
    return nx * ny * nz;
}

void cmpGridDims(const MapStoreNR& s, int& nx, int& ny, int& nz)
{
    // A resolution of zero or less is taken as 1, which also rules out a division by zero.
    const int res = s.cmpResolution > 0 ? s.cmpResolution : 1;
    auto cells = [res](int start, int end) {
        // The end is exclusive here and a partial cell is dropped: 57 to 231 at resolution 3 gives
        // 174 / 3 = 58. Reversed ends give 0, and the cap of 2^20 per axis keeps the product in
        // cmpGridVoxels within 2^60.
        return int(std::clamp<std::int64_t>((std::int64_t(end) - start) / res, 0, 1 << 20));
    };
    nx = cells(s.cmpXStart, s.cmpXEnd);
    ny = cells(s.cmpYStart, s.cmpYEnd);
    nz = cells(s.cmpZStart, s.cmpZEnd);
}

std::int64_t cmpGridVoxels(const MapStoreNR& s)
{
    int nx = 0, ny = 0, nz = 0;
    cmpGridDims(s, nx, ny, nz);
    return std::int64_t(nx) * ny * nz;
}

void allocateVMPMemory1(MapStoreAR& s, int n)
{
    n = std::max(0, n);
    s.VMPs.clear();
    s.VMPs.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        s.VMPs.push_back(newVolumeMapAR(i));
    s.vmpShownMaps.assign(size_t(n), 0);
    s.vmpFileName = QStringLiteral("untitled.vmp");
    s.vmpNrOfShownMaps = 0;
    s.vmpViewStamp.reset();
}

void allocateVMPMemory2(MapStoreAR& s, int n)
{
    const auto voxels = size_t(vmpBoxVoxels(s));
    const auto count = std::min(size_t(std::max(0, n)), s.VMPs.size());
    for (size_t i = 0; i < count; ++i)
        s.VMPs[i].vmpData.assign(voxels, 0.0f);
}

// The new length is worked out from the old vmpNrOfMaps, so the caller must add k after this call
// and not before it. With 2 maps and k = 1, maps 0 and 1 are moved over and map 2 is created.
void reallocateVMPMemory(MapStoreAR& s, int k)
{
    if (s.vmpNrOfMaps <= 0 || k <= 0)
        return;
    const auto voxels = size_t(vmpBoxVoxels(s));
    std::vector<VolumeMapAR> grown;
    grown.reserve(size_t(s.vmpNrOfMaps + k));
    for (int i = 0; i < s.vmpNrOfMaps + k; ++i) {
        // An index below the count that has no record gets a fresh default map, so the result has
        // exactly vmpNrOfMaps + k records.
        if (i < s.vmpNrOfMaps && size_t(i) < s.VMPs.size()) {
            grown.push_back(std::move(s.VMPs[size_t(i)]));
        } else {
            grown.push_back(newVolumeMapAR(i));
            grown.back().vmpData.assign(voxels, 0.0f);
        }
    }
    s.VMPs = std::move(grown);
    s.vmpShownMaps.resize(size_t(s.vmpNrOfMaps + k), 0);
}

// The box is left as it is, so new maps can be allocated over the same region afterwards.
void freeVMPMemory(MapStoreAR& s)
{
    s.VMPs.clear();
    s.vmpNrOfMaps = 0;
    s.vmpFileName.clear();
    s.vmpFileVMRDimX = -1;
    // The shown list goes with the maps, so no count may point into it.
    s.vmpShownMaps.clear();
    s.vmpNrOfShownMaps = 0;
    s.vmpViewStamp.reset();
}

void allocateCMPsMemory1(MapStoreNR& s, int n, int nrOfTimePoints, int nrOfParams)
{
    n = std::max(0, n);
    nrOfParams = std::max(0, nrOfParams);
    s.CMPs.clear();
    s.CMPs.reserve(size_t(n));
    for (int m = 0; m < n; ++m)
        s.CMPs.push_back(newVolumeMapNR(m));
    s.cmpComponentParamNames.clear();
    for (int j = 0; j < nrOfParams; ++j)
        s.cmpComponentParamNames << QStringLiteral("Param %1").arg(j + 1);
    s.cmpFileName = QStringLiteral("untitled.vmp");
    s.cmpVTCFileName.clear();
    s.cmpProtocolFileName.clear();
    s.cmpVOIFileName.clear();
    s.cmpShownMaps.assign(size_t(n), 0);
    s.cmpNrOfShownMaps = 0;
    s.cmpShowParamsFrom = 0;
    s.cmpShowParamsTo = nrOfParams;
    s.cmpFingerprintParamsFrom = 0;
    s.cmpFingerprintParamsTo = 0;
    // allocateCMPsMemory2 sizes its blocks from the counts stored here, so this function has to
    // run first.
    s.cmpNrOfMaps = n;
    s.cmpNrOfTimePoints = std::max(0, nrOfTimePoints);
    s.cmpNrOfComponentParams = nrOfParams;
    s.cmpModel.reset();
    s.cmpModelMapsStamp.reset();
}

namespace {

// Sizes the three blocks of one map from the store's current counts; assign discards whatever the
// map held before.
void giveBlocks(const MapStoreNR& s, VolumeMapNR& m, size_t voxels)
{
    m.cmpData.assign(voxels, 0.0f);
    m.cmpTimeCourses.assign(size_t(std::max(0, s.cmpNrOfTimePoints)), 0.0f);
    m.cmpComponentParams.assign(size_t(std::max(0, s.cmpNrOfComponentParams)), 0.0f);
}

}  // namespace

void allocateCMPsMemory2(MapStoreNR& s)
{
    const auto voxels = size_t(cmpGridVoxels(s));
    for (VolumeMapNR& m : s.CMPs)
        giveBlocks(s, m, voxels);
}

void reallocateCMPMemory(MapStoreNR& s, int k)
{
    if (s.cmpNrOfMaps <= 0 || k <= 0)
        return;
    const auto voxels = size_t(cmpGridVoxels(s));
    // Brings the records in line with the count first, so that the map pushed for index m really
    // lands at position m.
    s.CMPs.resize(size_t(s.cmpNrOfMaps));
    for (int m = s.cmpNrOfMaps; m < s.cmpNrOfMaps + k; ++m) {
        s.CMPs.push_back(newVolumeMapNR(m));
        giveBlocks(s, s.CMPs.back(), voxels);
    }
    // Raised only after the loop, whose start and end are both computed from the old count.
    s.cmpNrOfMaps += k;
    s.cmpShownMaps.resize(size_t(s.cmpNrOfMaps), 0);
    s.cmpNrOfShownMaps = 0;
}

void freeCMPsMemory(MapStoreNR& s)
{
    s.CMPs.clear();
    s.cmpComponentParamNames.clear();
    s.cmpFileName.clear();
    s.cmpVTCFileName.clear();
    s.cmpProtocolFileName.clear();
    s.cmpVOIFileName.clear();
    s.cmpShownMaps.clear();
    s.cmpNrOfMaps = 0;
    s.cmpNrOfTimePoints = 0;
    s.cmpNrOfComponentParams = 0;
    s.cmpNrOfShownMaps = 0;
    s.cmpShowParamsFrom = s.cmpShowParamsTo = 0;
    s.cmpFingerprintParamsFrom = s.cmpFingerprintParamsTo = 0;
    s.cmpModel.reset();
    s.cmpModelMapsStamp.reset();
}

void deleteCMP(MapStoreNR& s, int m)
{
    if (s.cmpNrOfMaps <= 0 || m < 0 || m >= s.cmpNrOfMaps)
        return;
    // Removing the last map releases the whole store, including file names, parameter names and
    // the model.
    if (s.cmpNrOfMaps == 1) {
        freeCMPsMemory(s);
        return;
    }
    // One record a map: erasing moves every member of the later maps at once.
    if (size_t(m) < s.CMPs.size())
        s.CMPs.erase(s.CMPs.begin() + m);
    s.cmpNrOfMaps -= 1;
    s.cmpShownMaps.resize(size_t(s.cmpNrOfMaps), 0);
    // The shown list is cut to length but its entries are not renumbered, so the count is zeroed
    // to keep stale map numbers from being used.
    s.cmpNrOfShownMaps = 0;
}
