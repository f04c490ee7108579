#pragma once
// Surface maps sampled from the anatomical-resolution volume maps along
// each vertex's normal (vertex - d x normal, d from the start to the end
// depth in steps of 1, nearest voxel; zeros and voxels outside the maps' box
// are skipped), as the mean or the strongest sample. Also subject IDs out of
// map names ("Subject S01: ...").
//
//   VolumeSampling s;                              // depths -1 .. 3, mean
//   std::vector<SurfaceMap> maps = surfaceMapsFromVolumeMaps(mesh, store, s, nullptr, pool);

#include "maps/map_store.h"
#include "surface/maps/surface_map_block.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class WorkerPool;

struct VolumeSampling {
    float depthStart = -1.0f;
    float depthEnd = 3.0f;
    bool sampleMaximum = false;
};

// Marks of the significant clusters of one volume map over the anatomy
// (x fastest); marks 1 to 65534 are significant. Fill returns false on failure.
struct SignificantVoxels {
    int dimX = 0, dimY = 0, dimZ = 0;
    std::function<bool(int map, std::uint16_t* marks)> fill;
};

// The value of one vertex (position p, normal n) in one volume map.
float sampleVolumeMapAlongNormal(const MapStoreAR& store, const VolumeMapAR& map, const float p[3], const float n[3],
                                 const VolumeSampling& sampling, const SignificantVoxels* significant,
                                 const std::uint16_t* marks);

// One surface map per volume map of the store (settings carried over), for
// set positions from `firstIndex`. Empty with `failed` set when the cluster
// marking failed. Throws std::bad_alloc when memory runs out.
std::vector<SurfaceMap> surfaceMapsFromVolumeMaps(const SurfaceMesh& mesh, const MapStoreAR& store, int firstIndex,
                                                  const VolumeSampling& sampling, const SignificantVoxels* significant,
                                                  bool& failed, WorkerPool* pool = nullptr);

QString getSubjectIDFromSMPName(const QString& name);
QStringList getSubjectIDsFromSMPNames(const SurfaceMesh& mesh);
