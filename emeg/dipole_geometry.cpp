/*
 * Links dipole records with a surface mesh and a voxel volume: it finds the nearest fold vertex of
 * each dipole, paints dipoles as balls into a label volume, and derives unfolding vectors from
 * painted mesh regions. Record positions are relative to the mesh centre, so the first two add the
 * centre and the last subtracts it. The three functions share no state and can be called in any
 * order.
 */
#include "emeg/dipole_geometry.h"

#include "surface/mesh/color_codes.h"
#include "surface/mesh/nearest_vertex.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/mesh/vertex_index.h"

#include <algorithm>
#include <cmath>

namespace {

// Nearest integer, halves upward.
long long nearest(float v)
{
    // The sum is made in double because in float 0.49999997 + 0.5 rounds up to 1. Halves go up for
    // negative values too: -2.5 gives -2.
    return (long long)std::floor(double(v) + 0.5);
}

}  // namespace

void attachDipolesToMesh(std::vector<DipoleRecord>& dipoles, const SurfaceMesh& mesh)
{
    // The linked coordinates count only when switched on and long enough for each vertex. The
    // maximum with 0 keeps a negative vertex count from becoming a huge size_t.
    const bool folded = mesh.linkedMeshOn && mesh.linkedX.size() >= size_t(std::max(mesh.nrOfVertices, 0))
                        && mesh.linkedY.size() >= mesh.linkedX.size() && mesh.linkedZ.size() >= mesh.linkedX.size();
    if (!folded) {
        // Without folds an earlier link, such as one read from a file, is cleared too.
        for (DipoleRecord& d : dipoles)
            d.nearestVertex = -1;
        return;
    }
    const NearestVertexFinder folds(mesh.linkedX.data(), mesh.linkedY.data(), mesh.linkedZ.data(), mesh.nrOfVertices);
    for (DipoleRecord& d : dipoles) {
        float distance = kNoVertexDistance;
        const int v = folds.nearest(d.position.x + mesh.centerX, d.position.y + mesh.centerY,
                                    d.position.z + mesh.centerZ, distance);
        // The limit is exclusive: a returned distance of 4.9 keeps the vertex, 5.0 gives -1.
        d.nearestVertex = v >= 0 && v < mesh.nrOfVertices && distance < 5.0f ? v : -1;
    }
}

int paintDipoleBalls(const std::vector<DipoleRecord>& dipoles, const C3dVector& meshCentre, int dimX, int dimY,
                     int dimZ, std::uint8_t* labels)
{
    if (dimX <= 0 || dimY <= 0 || dimZ <= 0 || !labels)
        return 0;
    const size_t sliceSize = size_t(dimX) * size_t(dimY);
    // 255 marks voxels without a dipole, and the fill happens even for an empty table. The
    // caller's buffer must hold dimX * dimY * dimZ bytes.
    std::fill(labels, labels + sliceSize * size_t(dimZ), std::uint8_t(255));
    // The label is the dipole's index in one byte, so the cap must not exceed 255 or an index
    // would collide with the background value.
    const int count = int(std::min<size_t>(dipoles.size(), size_t(kMaxPaintedDipoles)));
    for (int i = 0; i < count; ++i) {
        const DipoleRecord& d = dipoles[size_t(i)];
        if (!std::isfinite(d.size) || d.size < 1.0f)
            continue;   // r = 0 paints nothing
        // A ball larger than the volume paints no more than the volume.
        const long long r = (long long)std::min(d.size, float(std::max({dimX, dimY, dimZ}) * 2 + 2));
        // Position and centre are rounded separately: 10.5 and 128.5 give 11 + 129 = 140, where
        // rounding their sum would give 139.
        const long long cx = nearest(d.position.x) + nearest(meshCentre.x);
        const long long cy = nearest(d.position.y) + nearest(meshCentre.y);
        const long long cz = nearest(d.position.z) + nearest(meshCentre.z);
        // Offsets clipped to the volume.
        auto from = [r](long long c) { return std::max(-r, -c); };
        // With centre 3, radius 5 and size 10 the offsets run from -3 to 5, voxels 0 to 8. For a
        // centre at -7 they would run from 7 to 5, so nothing is painted.
        auto to = [r](long long c, int dim) { return std::min(r, (long long)dim - 1 - c); };
        for (long long dz = from(cz); dz <= to(cz, dimZ); ++dz) {
            const long long z = cz + dz;
            for (long long dy = from(cy); dy <= to(cy, dimY); ++dy) {
                const long long y = cy + dy;
                for (long long dx = from(cx); dx <= to(cx, dimX); ++dx) {
                    const long long x = cx + dx;
                    // The surface itself is left out: radius 1 paints just the centre voxel,
                    // radius 2 a cube of 27 voxels.
                    if (dx * dx + dy * dy + dz * dz >= r * r)
                        continue;
                    // x runs fastest, then y, then z. Where balls overlap, the later dipole wins.
                    labels[size_t(z) * sliceSize + size_t(y) * size_t(dimX) + size_t(x)] = std::uint8_t(i);
                }
            }
        }
    }
    return count;
}

std::vector<DipoleRecord> unfoldingVectorsFromPaint(const SurfaceMesh& mesh, const PaintColorTables& paint,
                                                    const std::array<std::array<float, 2>, 10>& directions)
{
    std::array<long long, kUnfoldingRegions> count{};
    std::array<std::array<double, 3>, kUnfoldingRegions> sum{};
    // Limiting n to the shortest array keeps each index below valid even if the vertex count is
    // larger.
    const int n = std::min<int>(mesh.nrOfVertices, int(std::min({mesh.colorCodes.size(), mesh.vertexX.size(),
                                                                  mesh.vertexY.size(), mesh.vertexZ.size()})));
    for (int v = 0; v < n; ++v) {
        const int c = mesh.colorCodes[size_t(v)];
        if (!isPaintCode(c))
            continue;
        // Two neighbouring codes share a region: offsets 0 and 1 from the base give region 0,
        // offsets 2 and 3 give region 1.
        const int region = (c - colorcode::kPaintBase) / 2;
        if (region >= kUnfoldingRegions)
            continue;
        ++count[size_t(region)];
        sum[size_t(region)][0] += mesh.vertexX[size_t(v)];
        sum[size_t(region)][1] += mesh.vertexY[size_t(v)];
        sum[size_t(region)][2] += mesh.vertexZ[size_t(v)];
    }
    std::vector<DipoleRecord> vectors;
    for (size_t j = 0; j < size_t(kUnfoldingRegions); ++j) {
        // Skipping regions without vertices also avoids dividing by zero below. The index j
        // selects the direction and the colour as well, so kUnfoldingRegions must not exceed the
        // ten directions.
        if (count[j] == 0)
            continue;
        DipoleRecord r;
        r.position = C3dVector(float(sum[j][0] / double(count[j])) - mesh.centerX,
                               float(sum[j][1] / double(count[j])) - mesh.centerY,
                               float(sum[j][2] / double(count[j])) - mesh.centerZ);
        // The second component changes sign, and the vector stays in the plane z = 0.
        r.orientation = C3dVector(directions[j][0], -directions[j][1], 0.f);
        r.size = 3.0f;
        // The conversion cuts off the fraction: 0.5 becomes 127.
        r.red = int(paint.concave[j].r * 255.0f);
        r.green = int(paint.concave[j].g * 255.0f);
        r.blue = int(paint.concave[j].b * 255.0f);
        r.name = QStringLiteral("UnfoldVector");
        vectors.push_back(std::move(r));
    }
    return vectors;
}
