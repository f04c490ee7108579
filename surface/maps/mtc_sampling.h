#pragma once
// A volume time course sampled at the vertices of a mesh along their normals:
// for every depth d from `depthStart` to `depthEnd` in steps of 1 the point
// vertex - d x normal is interpolated over the eight VTC voxels around it,
// with the fractional parts of the anatomical position as weights (also for
// VTC voxels of 2 or 3 anatomical voxels). Samples within one anatomical
// voxel of the box's lower faces or one VTC voxel of its upper faces are
// skipped; a vertex's value is the mean of its samples, 0 without any.
//
//   std::vector<float> mtc;   // vertices x volumes
//   sampleVtcAlongNormals(geom, vtcGridOf(doc), samples, -1, 3, pool, mtc);

#include "plots/time_course_regions.h"

#include <cstdint>
#include <vector>

class WorkerPool;

// Positions and normals of the vertices (six arrays of `count` values).
struct VertexGeometry {
    const float* x = nullptr;
    const float* y = nullptr;
    const float* z = nullptr;
    const float* nx = nullptr;
    const float* ny = nullptr;
    const float* nz = nullptr;
    int count = 0;
};

// VTC voxels and weights of one vertex, the weights already divided by the
// number of samples; empty when no sample meets the box.
struct VertexSampleWeights {
    std::vector<std::int64_t> voxels;
    std::vector<float> weights;
};
void vertexSampleWeights(const float p[3], const float n[3], const VtcGrid& grid, float depthStart, float depthEnd,
                         VertexSampleWeights& out);

// Fills `out` with count x grid.nrOfVolumes values (vertex after vertex) from
// the signed 16-bit samples (voxel after voxel, all volumes together).
// Throws std::bad_alloc when memory runs out.
void sampleVtcAlongNormals(const VertexGeometry& geometry, const VtcGrid& grid, const std::int16_t* samples,
                           float depthStart, float depthEnd, WorkerPool* pool, std::vector<float>& out);
