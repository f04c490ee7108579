#pragma once
// Nearest-vertex mappings between two sphere meshes: a breadth-first walk
// over the source from vertex 0 with a bounded search on the target around
// the counterpart of the vertex being expanded; resampling a mesh onto the
// vertices a mapping names; and the scene's mapping array, which records its
// direction and both vertex counts so that no user takes it for another.
//
//   std::vector<int> map;
//   mapSphereToSphere(source, target, map);            // -1 where the walk never came
//   if (!completeSphereMapping(source, target, map, why)) report(why);

#include "surface/mesh/surface_mesh.h"

#include <QString>

#include <vector>

class WorkerPool;

inline constexpr int kMappingSearchVertices = 150;

// The view's mapping array: one entry per vertex of scene mesh `firstMesh`,
// each a vertex of the other of meshes 0 and 1.
struct SceneSphereMapping
{
    std::vector<int> entries;
    int firstMesh = 0;   // 0: from mesh 0 to mesh 1; 1: from mesh 1 to mesh 0
    int firstCount = 0;  // vertex counts of the two meshes when it was made
    int secondCount = 0;
    bool isEmpty() const { return entries.empty(); }
};

// Fills `entries` with one entry per source vertex: the nearest kept target
// vertex (full search for vertex 0, then the 150 kept vertices gathered from the
// counterpart of the vertex that reached it; where deleted target vertices
// cut that gathering off before it met the nearest kept vertex, the nearest
// kept vertex of all), -1 for vertices the walk never
// met or for which nothing lay nearer than 1000. A vertex reached from one
// without a counterpart gets none either: no search starts from -1.
// The searches are finished early with the distance of each vertex's nearest
// of all target vertices (a k-d tree), and run at once from guessed
// counterparts, then again down the walk where a guess was wrong: the same
// entries as the walk, on any number of threads of the pool.
void mapSphereToSphere(const SurfaceMesh& source, const SurfaceMesh& target, std::vector<int>& entries,
                       WorkerPool* pool = nullptr);

// Gives every entry of -1 a counterpart: a full search for the first vertex
// of each unreached part, then the same walk over it. False with the reason
// when a vertex has no target vertex nearer than 1000 (the spheres do not
// overlap); `entries` may then hold -1 still.
bool completeSphereMapping(const SurfaceMesh& source, const SurfaceMesh& target, std::vector<int>& entries,
                           QString& why);

// Checks that `mapping` goes from mesh0 (all its vertices) into mesh1 and that
// every entry names a vertex of mesh1; the message when not, else empty.
QString checkMappingForResampling(const SceneSphereMapping& mapping, const SurfaceMesh& mesh0,
                                  const SurfaceMesh& mesh1);

// Moves every vertex of mesh0 onto the mesh1 vertex its entry names (position
// and colour code); with the long-edge rule, vertices at triangle edges longer
// than maxEdge get -1 or -1000. Normals are the caller's. The mapping must
// have passed checkMappingForResampling.
void resampleMeshOntoMapping(SurfaceMesh& mesh0, const SurfaceMesh& mesh1, const std::vector<int>& entries,
                             bool longEdgeRule, float maxEdge);
