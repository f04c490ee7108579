/*
 * Moves, projects, flips and maps meshes by rewriting their vertices in place, and merges several
 * meshes into a new record. The spatial transform works about the mesh centre in the fixed order
 * shift, rotate, scale, or the exact reverse. The variant with a new origin turns that origin into
 * part of the shift and then calls it. Zero scale factors and landmarks that fail their check are
 * refused before a vertex changes. Flipping and merging also bring rings, strips and the topology
 * stamp in line with the new triangles.
 */
#include "surface/mesh/mesh_transformations.h"

#include "spatial/tal_file.h"
#include "spatial/transformation_model.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/mesh/triangle_strips.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Any letter other than X and Y takes the z angle.
float angleAbout(QChar axis, float rx, float ry, float rz)
{
    return axis == QLatin1Char('X') ? rx : axis == QLatin1Char('Y') ? ry : rz;
}

void forEachVertex(SurfaceMesh& m, const std::function<void(float&, float&, float&)>& f)
{
    for (int v = 0; v < m.nrOfVertices; ++v)
        f(m.vertexX[v], m.vertexY[v], m.vertexZ[v]);
}

}  // namespace

C3dMatrix meshRotationMatrix(const QString& order, float rx, float ry, float rz, bool backward)
{
    const QString o = effectiveRotationOrder(order);
    C3dMatrix m;
    // The inverse of a chain of rotations is the chain of inverse rotations in opposite order. For
    // "YXZ" the forward branch applies Z, X, Y with the given angles, the backward branch Y, X, Z
    // with negated ones. The effective order must have three letters.
    if (!backward) {
        for (int i = 2; i >= 0; --i)
            rotateAboutAxis(m, o[i], angleAbout(o[i], rx, ry, rz));
    } else {
        for (int i = 0; i < 3; ++i)
            rotateAboutAxis(m, o[i], -angleAbout(o[i], rx, ry, rz));
    }
    return m;
}

bool applySpatialTransformationToMesh(SurfaceMesh& m, const std::array<float, 3>& t, const std::array<float, 3>& r,
                                      const std::array<float, 3>& s, bool backward, const QString& order,
                                      QString& why)
{
    // The reason text is left alone in this case; only the scale refusal below fills it.
    if (!m.holdsMesh())
        return false;
    if (s[0] == 0.0f || s[1] == 0.0f || s[2] == 0.0f) {
        why = QStringLiteral("A scale factor of 0 can not be applied to a mesh.");
        return false;
    }
    const C3dMatrix rot = meshRotationMatrix(order, r[0], r[1], r[2], backward);
    // A copy of the centre as it was on entry. All steps refer to it, while the mesh's own centre
    // is reset to 128 once the vertices are done.
    const float c[3] = {m.centerX, m.centerY, m.centerZ};
    auto rotate = [&](float& x, float& y, float& z) {
        const C3dVector p = rot * C3dVector(x - c[0], y - c[1], z - c[2]);
        x = c[0] + p.x;
        y = c[1] + p.y;
        z = c[2] + p.z;
    };
    forEachVertex(m, [&](float& x, float& y, float& z) {
        // On one axis with centre 128, shift 10, scale 2 and no rotation, 130 goes to 140 and then
        // to 128 + 12 * 2 = 152. Backward, 152 goes to 128 + 24 / 2 = 140 and then to 130.
        if (!backward) {
            x += t[0];
            y += t[1];
            z += t[2];
            rotate(x, y, z);
            x = c[0] + (x - c[0]) * s[0];
            y = c[1] + (y - c[1]) * s[1];
            z = c[2] + (z - c[2]) * s[2];
        } else {
            // The exact inverse of the forward steps, in reverse order.
            x = c[0] + (x - c[0]) / s[0];
            y = c[1] + (y - c[1]) / s[1];
            z = c[2] + (z - c[2]) / s[2];
            rotate(x, y, z);
            x -= t[0];
            y -= t[1];
            z -= t[2];
        }
    });
    m.centerX = m.centerY = m.centerZ = 128.0f;
    // Normals are computed anew from the moved vertices, since merely rotating them would be wrong
    // for unequal scale factors. This needs the neighbour rings; without them the old normals
    // stay.
    computeVertexNormals(m);
    return true;
}

bool applyMeshTransformValues(SurfaceMesh& m, const MeshTransformValues& v, const QString& order, bool withProjection,
                              QString& why)
{
    if (!m.holdsMesh())
        return false;
    // Moving the origin is folded into the translation. With centre 128, new origin 100 and
    // translation 5 the shift is -28. Forward adds -23, taking a vertex at 128 to 105, which is
    // the new origin plus 5. Backward subtracts 33 and gives 95, the new origin minus 5.
    const float shift[3] = {v.newOrigin[0] - m.centerX, v.newOrigin[1] - m.centerY, v.newOrigin[2] - m.centerZ};
    std::array<float, 3> t;
    for (int i = 0; i < 3; ++i)
        t[i] = v.backward ? v.translation[i] - shift[i] : v.translation[i] + shift[i];
    // The comparison is exact on purpose of the skip below: identity values leave vertices and
    // normals bit for bit unchanged.
    const bool moves = t != std::array<float, 3>{0, 0, 0} || v.rotation != std::array<float, 3>{0, 0, 0} ||
                       v.scale != std::array<float, 3>{1, 1, 1};
    // The transform makes this test too, but by then the centre would already be overwritten.
    // Testing here leaves a refused mesh as it was.
    if (moves && (v.scale[0] == 0.0f || v.scale[1] == 0.0f || v.scale[2] == 0.0f)) {
        why = QStringLiteral("A scale factor of 0 can not be applied to a mesh.");
        return false;
    }
    m.centerX = v.newOrigin[0];
    m.centerY = v.newOrigin[1];
    m.centerZ = v.newOrigin[2];
    if (moves && !applySpatialTransformationToMesh(m, t, v.rotation, v.scale, v.backward, order, why))
        return false;
    // Projection comes after the transform, so axisValue is a coordinate in the final position.
    // All chosen axes receive the same value.
    if (withProjection && (v.projectX || v.projectY || v.projectZ)) {
        forEachVertex(m, [&](float& x, float& y, float& z) {
            if (v.projectX)
                x = v.axisValue;
            if (v.projectY)
                y = v.axisValue;
            if (v.projectZ)
                z = v.axisValue;
        });
    }
    return true;
}

void flipMeshLeftRight(SurfaceMesh& m)
{
    if (!m.holdsMesh())
        return;
    for (int v = 0; v < m.nrOfVertices; ++v) {
        // Reflects about the centre plane: with centre 128, z = 130 becomes 126. The z part of the
        // normal has to turn with it.
        m.vertexZ[v] = 2.0f * m.centerZ - m.vertexZ[v];
        m.normalZ[v] = -m.normalZ[v];
    }
    // A reflection reverses the winding. Swapping two corners of each triangle, and reversing each
    // ring below, restores it, so normals computed later still agree with the flipped ones.
    for (int t = 0; t < m.nrOfTriangles; ++t)
        std::swap(m.triangles[3 * t + 1], m.triangles[3 * t + 2]);
    if (m.neighbors)
        for (int v = 0; v < m.nrOfVertices; ++v)
            std::reverse(m.neighbors->neighborLists[v].begin(), m.neighbors->neighborLists[v].end());
    // Tables built for the old corner order are recognised as outdated by the new stamp.
    m.topologyChanged();
    // Strips encode the old winding and are rebuilt, but only for a mesh that had some. This must
    // follow the corner swap.
    if (!m.stripElements.empty()) {
        deleteTriangleStrip(m);
        createTriangleStrip(m);
    }
}

namespace {

// One axis of the AC-PC -> Talairach map: below the AC point, between AC and
// the next landmark (x only), beyond it. Ratios in single precision.
float toTal(float v, float ac, float low, float lowDist, float mid, float midDist, float high, float highDist,
            bool threePieces)
{
    // The AC point always lands on 128, and each piece stretches linearly from there. With ac 130,
    // low 50 and lowDist 70, the value 90 gives 128 - 70 / 80 * 40 = 93.
    if (v <= ac)
        return 128.0f - lowDist / (ac - low) * (ac - v);
    if (!threePieces)
        return 128.0f + highDist / (high - ac) * (v - ac);
    if (v <= mid)
        return 128.0f + midDist / (mid - ac) * (v - ac);
    // At v = mid this piece and the one before both give 128 + midDist, so the map has no jump.
    return 128.0f + midDist + highDist / (high - mid) * (v - mid);
}

// Undoes toTal piece by piece. The limits are the images of the landmarks, 128 for AC and 128 +
// midDist for the middle one, so each value returns through the piece it came from. With ac 130,
// low 50 and lowDist 70, 93 gives 130 - 80 / 70 * 35 = 90.
float toAcpc(float v, float ac, float low, float lowDist, float mid, float midDist, float high, float highDist,
             bool threePieces)
{
    if (v <= 128.0f)
        return ac - (ac - low) / lowDist * (128.0f - v);
    if (!threePieces)
        return ac + (high - ac) / highDist * (v - 128.0f);
    if (v <= 128.0f + midDist)
        return ac + (mid - ac) / midDist * (v - 128.0f);
    return mid + (high - mid) / highDist * (v - 128.0f - midDist);
}

template <typename Map>
bool mapTalairach(SurfaceMesh& m, const TalairachLandmarks& k, QString& why, Map map)
{
    if (!m.holdsMesh())
        return false;
    // The order check has to precede the loop, because the maps divide by distances between
    // landmarks.
    if (!checkTalairachLandmarkOrder(k, why))
        return false;
    for (int v = 0; v < m.nrOfVertices; ++v) {
        // Only x has a middle landmark, PC. The zeros passed for y and z are never read, as the
        // last argument switches the middle piece off.
        m.vertexX[v] = map(m.vertexX[v], k.talAC.x, k.talAP.x, AP_AC, k.talPC.x, AC_PC, k.talPP.x, PC_PP, true);
        m.vertexY[v] = map(m.vertexY[v], k.talAC.y, k.talSP.y, SP_AC, 0.0f, 0.0f, k.talIP.y, IP_AC, false);
        // Along z the landmark before AC is RP, the one after it LP.
        m.vertexZ[v] = map(m.vertexZ[v], k.talAC.z, k.talRP.z, RP_AC, 0.0f, 0.0f, k.talLP.z, LP_AC, false);
    }
    return true;
}

}  // namespace

bool acpcToTalairachMesh(SurfaceMesh& m, const TalairachLandmarks& marks, QString& why)
{
    return mapTalairach(m, marks, why, [](float v, float ac, float lo, float lod, float mid, float midd, float hi,
                                          float hid, bool three) { return toTal(v, ac, lo, lod, mid, midd, hi, hid, three); });
}

bool talairachToAcpcMesh(SurfaceMesh& m, const TalairachLandmarks& marks, QString& why)
{
    return mapTalairach(m, marks, why, [](float v, float ac, float lo, float lod, float mid, float midd, float hi,
                                          float hid, bool three) { return toAcpc(v, ac, lo, lod, mid, midd, hi, hid, three); });
}

bool mergeMeshRecords(const std::vector<const SurfaceMesh*>& selection, SurfaceMesh& out, QString& why)
{
    if (selection.size() < 2) {
        why = QStringLiteral("INFO - You need to select at least two meshes to use this function");
        return false;
    }
    // 64-bit sums cannot wrap while adding int counts, so the size test below sees the true
    // totals.
    qint64 nV = 0, nT = 0, nS = 0;
    bool strips = true;
    for (const SurfaceMesh* m : selection) {
        if (!m || !m->holdsMesh()) {
            why = QStringLiteral("Only meshes can be merged.");
            return false;
        }
        nV += m->nrOfVertices;
        nT += m->nrOfTriangles;
        nS += m->nrOfStripElements;
        // One mesh without valid strips is enough to leave the merged mesh without any.
        strips = strips && m->stripsValid;
    }
    // The triangle limit applies to the index list, which has three entries per triangle and is
    // addressed with int.
    if (nV > std::numeric_limits<int>::max() || 3 * nT > std::numeric_limits<int>::max()) {
        why = QStringLiteral("The merged mesh would be too large.");
        return false;
    }
    const SurfaceMesh& first = *selection.front();
    // Type, centre and the two colours come from the first mesh selected. The arrays below are
    // only appended to, so the output record has to arrive empty.
    out.surfaceType = first.surfaceType;
    out.centerX = first.centerX;
    out.centerY = first.centerY;
    out.centerZ = first.centerZ;
    out.convexColor = first.convexColor;
    out.concaveColor = first.concaveColor;
    out.nrOfVertices = int(nV);
    out.nrOfTriangles = int(nT);
    out.neighbors = std::make_unique<VertexNeighbors>();
    out.neighbors->resize(int(nV));
    int offset = 0;
    for (const SurfaceMesh* m : selection) {
        const int n = m->nrOfVertices;
        auto append = [n](std::vector<float>& to, const std::vector<float>& from) {
            to.insert(to.end(), from.begin(), from.begin() + n);
        };
        append(out.vertexX, m->vertexX);
        append(out.vertexY, m->vertexY);
        append(out.vertexZ, m->vertexZ);
        append(out.normalX, m->normalX);
        append(out.normalY, m->normalY);
        append(out.normalZ, m->normalZ);
        out.colorCodes.insert(out.colorCodes.end(), m->colorCodes.begin(), m->colorCodes.begin() + n);
        for (int v = 0; v < n; ++v) {
            // Works on a copy, so the source ring keeps its indices. After a first mesh of 100
            // vertices, neighbour 3 of the second becomes 103.
            QVector<int> ring = m->neighbors->neighborLists[v];
            for (int& w : ring)
                w += offset;
            // The size must be read before the ring is moved away on the next line.
            out.neighbors->neighborCounts[offset + v] = int(ring.size());
            out.neighbors->neighborLists[offset + v] = std::move(ring);
        }
        for (int i = 0; i < 3 * m->nrOfTriangles; ++i)
            out.triangles.push_back(m->triangles[i] + offset);
        // Negative strip elements are markers rather than vertex indices and are copied without
        // the offset.
        if (strips)
            for (int i = 0; i < m->nrOfStripElements; ++i)
                out.stripElements.push_back(m->stripElements[i] >= 0 ? m->stripElements[i] + offset
                                                                     : m->stripElements[i]);
        // Grows only after rings, triangles and strips of this mesh have used it.
        offset += n;
    }
    out.nrOfStripElements = strips ? int(nS) : 0;
    out.stripsValid = strips;
    out.visible = true;
    out.noDeletedRegions = hasNoDeletedRegions(out);
    out.topologyChanged();
    return true;
}
