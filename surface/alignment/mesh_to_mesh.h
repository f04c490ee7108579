#pragma once
// Mesh-to-mesh morphing: the first mesh moves to the second and back in 201
// frames (blend 0, 0.01, ... 1, ... 0), its colours blended too, through the
// vertex numbering or one or two SSM files.
//
//   morphMeshToMesh(ops, "a.srf", "b.srf", "", "b.ssm", [&] { view.repaint(); });

#include <QString>

#include <functional>
#include <vector>

class AlignmentSceneOps;
struct SurfaceMesh;

// The inverse of `forward` (n entries into 0 .. n - 1; the last of several
// wins) with every hole filled from the first neighbour (mesh rings) that
// has a value, else 0. An entry is assigned iff 0 <= value < n.
std::vector<int> invertAndFillMapping(const std::vector<int>& forward, const SurfaceMesh& mesh, int& nonMapped,
                                      int& failed);

// The code of a vertex at blend s between code a (on mesh ma) and code b (on mesh mb).
int blendColorCodes(int a, const SurfaceMesh& ma, int b, const SurfaceMesh& mb, float s);

// The whole run; `frameShown` is called after every frame. The scene holds
// the first mesh alone afterwards.
void morphMeshToMesh(AlignmentSceneOps& ops, const QString& mesh1File, const QString& mesh2File,
                     const QString& ssm1File, const QString& ssm2File, const std::function<void()>& frameShown);
