/*
 * Turns painted regions into SMR and SRG text and into a volume of byte marks, reads SRG text
 * back, and exchanges one patch's vertices in the flat patch store. A paint entry owns two
 * neighbouring colour codes, so a code's distance from the paint base, halved, gives the entry.
 * The SMR writer collects its vertices from the mesh's colour codes, whereas the SRG side works on
 * a region struct that the caller fills or applies. Only the patch exchange changes a store; the
 * other functions leave their meshes as they are.
 */
#include "surface/patches/marked_regions.h"

#include "foundation/keyword_text.h"
#include "surface/maps/surface_map_block.h"
#include "surface/mesh/color_codes.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/patches/mesh_patches.h"

#include <algorithm>
#include <cmath>

namespace {

QString keyword(const char* name)
{
    return paddedKeyword(name, 18);
}

QString colorText(const std::array<int, 3>& c)
{
    return QString::asprintf("%3i %3i %3i", c[0], c[1], c[2]);
}

}  // namespace

QByteArray smrText(const SurfaceMesh& mesh, int entry, const QString& name, const SurfaceMapSet* maps)
{
    // A null map set counts as zero maps. The loops over m then never run, which is what keeps
    // maps from being dereferenced.
    const int M = maps ? maps->smpNrOfMaps() : 0;
    const std::vector<std::int32_t> vertices = markedVertices(mesh, entry);
    QString s = QStringLiteral("\n\n\n\"") + name + QStringLiteral("\"\n\n");
    s += keyword("RegionColorIndex:") + QString::number(entry) + QStringLiteral("\n\n");
    s += keyword("NrOfSurfaceMaps:") + QString::number(M) + QLatin1Char('\n');
    s += QStringLiteral("TypeOfMaps:      ");
    for (int m = 0; m < M; ++m)
        s += QStringLiteral(" %1").arg(maps->maps[size_t(m)].smpType);
    s += QStringLiteral("\n\n");
    s += keyword("NrOfVertices:") + QString::number(vertices.size()) + QStringLiteral("\n\n");
    for (const std::int32_t v : vertices) {
        const size_t i = size_t(v);
        s += QString::asprintf("%6i %7.3f %7.3f %7.3f    ", v, mesh.vertexX[i], mesh.vertexY[i], mesh.vertexZ[i]);
        for (int m = 0; m < M; ++m) {
            const SurfaceMap& map = maps->maps[size_t(m)];
            // A map with fewer values than the mesh has vertices gives 0 for the rest, so each row
            // keeps the same number of columns.
            double value = i < map.smpData.size() ? double(map.smpData[i]) : 0.0;
            if (map.smpType == kSmpTypeLags) {
                // A lag map yields two columns from one number. For 2000.5 the whole part is 2000,
                // the lag is int(2.0 + 0.5) = 2 and 0.5 is left as r. For -2000.5 the lag is again
                // 2, through abs, and r is -0.5, so the sign stays with r.
                const int whole = int(value);   // lag x 1000 + r, truncated
                s += QString::asprintf("%10.6f ", double(int(std::abs(whole) / 1000.0 + 0.5)));
                value -= whole;
            }
            s += QString::asprintf(m + 1 < M ? "%10.6f  " : "%10.6f", value);
        }
        s += QLatin1Char('\n');
    }
    return s.toLatin1();
}

int paintChannel(float value)
{
    // Clamping comes after rounding, since 1.0 gives 255.5 and truncates to 255, while 1.2 gives
    // 306 and has to be cut back. A value of 0.5 becomes 128.
    return std::clamp(int(value * 255.0f + 0.5f), 0, 255);
}

QByteArray srgText(const SrgRegion& region)
{
    // parseSrgText tells the full form from the short one by this first keyword, so it has to stay
    // at the front.
    QString s = keyword("FileVersion:") + QStringLiteral("1\n\n");
    s += keyword("RegionColorIndex:") + QString::number(region.entry) + QLatin1Char('\n');
    s += keyword("ConvexColor:") + colorText(region.convex) + QLatin1Char('\n');
    s += keyword("ConcaveColor:") + colorText(region.concave) + QStringLiteral("\n\n");
    s += keyword("NrOfVertices:") + QString::number(region.vertices.size()) + QLatin1Char('\n');
    for (const std::int32_t v : region.vertices)
        s += QString::number(v) + QLatin1Char('\n');
    return s.toLatin1();
}

bool parseSrgText(const QByteArray& text, SrgRegion& out, QString& why)
{
    KeywordText t(QString::fromLatin1(text));
    SrgRegion r;
    QString first;
    if (!t.word(first)) {
        why = QStringLiteral("the file is empty");
        return false;
    }
    int version = 0;
    // In the full form the version and the next keyword are consumed here. In the short form the
    // word just read already was the keyword before the index. Either way the next item is the
    // colour index. The version must be a number, but its value is not compared.
    const bool full = first.toUpper() == QLatin1String("FILEVERSION:");
    if (full && (!t.strictInteger(version) || !t.word())) {
        why = QStringLiteral("the file has no version or colour index");
        return false;
    }
    if (!t.strictInteger(r.entry)) {
        why = QStringLiteral("the file has no colour index");
        return false;
    }
    if (r.entry < 0 || r.entry >= kNrOfPaintColors) {
        why = QStringLiteral("the colour index %1 is not a paint entry (0 to %2)").arg(r.entry).arg(kNrOfPaintColors - 1);
        return false;
    }
    if (full) {
        for (std::array<int, 3>* c : {&r.convex, &r.concave}) {
            if (!t.word()) {
                why = QStringLiteral("the file ends before its colours");
                return false;
            }
            // A colour needs all three numbers before it is clamped, so 300 is accepted and
            // becomes 255, while a word in place of a number refuses the file.
            for (int& channel : *c)
                if (!t.strictInteger(channel)) {
                    why = QStringLiteral("a colour is not three numbers");
                    return false;
                }
            for (int& channel : *c)
                channel = std::clamp(channel, 0, 255);
        }
        r.hasColors = true;
    }
    int n = 0;
    if (!t.word() || !t.strictInteger(n) || n < 0) {
        why = QStringLiteral("the file has no vertex count");
        return false;
    }
    // Checked before reserve, so that a wrong count cannot ask for a huge block of memory. Each
    // number needs at least a digit and a separator, except that the last needs no separator: 5
    // remaining characters hold at most 5 / 2 + 1 = 3 numbers.
    if (qsizetype(n) > t.remaining() / 2 + 1) {
        why = QStringLiteral("%1 vertices, more than the file holds").arg(n);
        return false;
    }
    r.vertices.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        int v = 0;
        if (!t.strictInteger(v)) {
            why = QStringLiteral("the vertex list ends after %1 of %2 vertices").arg(k).arg(n);
            return false;
        }
        r.vertices.push_back(v);
    }
    // out is assigned only here, so a refused file leaves the caller's region unchanged.
    out = std::move(r);
    return true;
}

bool replacePOIVertices(MeshPatchesOfInterest& store, int p, const std::vector<std::int32_t>& vertices)
{
    // Ascending offsets are required because the steps below take every higher-numbered patch to
    // lie further back in the list, and the last patch to end it. moveSelectedPOI can break that
    // order.
    if (p < 0 || p >= store.m_NrOfPOIs || !store.hasAscendingOffsets())
        return false;
    const size_t P = size_t(p);
    const int oldCount = store.m_NrOfVertices[P];
    const int d = int(vertices.size()) - oldCount;
    const size_t last = size_t(store.m_NrOfPOIs - 1);
    const size_t total = size_t(store.m_VertexOffsets[last] + store.m_NrOfVertices[last]);
    // The size change is split into growth and shrinkage so that no negative number is converted
    // to size_t. With 10 vertices in total and an old block of 4, a new block of 6 gives 12 and a
    // new block of 1 gives 7. The store is still untouched at this point, so a failed allocation
    // does not leave it half changed.
    std::vector<std::int32_t> flat(total + size_t(std::max(0, d)) - size_t(std::max(0, -d)));
    const size_t offset = size_t(store.m_VertexOffsets[P]);
    std::copy_n(store.m_Vertices.begin(), offset, flat.begin());
    std::copy(vertices.begin(), vertices.end(), flat.begin() + std::ptrdiff_t(offset));
    // Every later block keeps its vertices, moved by the size change.
    const size_t tail = offset + size_t(oldCount);
    std::copy(store.m_Vertices.begin() + std::ptrdiff_t(tail), store.m_Vertices.begin() + std::ptrdiff_t(total),
              flat.begin() + std::ptrdiff_t(offset + vertices.size()));
    // Offsets up to and including patch p stay, since its block still starts at the same place.
    for (int q = p + 1; q < store.m_NrOfPOIs; ++q)
        store.m_VertexOffsets[size_t(q)] += d;
    store.m_Vertices = std::move(flat);
    store.m_NrOfVertices[P] = int(vertices.size());
    store.m_Modified = true;
    return true;
}

void projectMarkedRegions(const std::vector<const SurfaceMesh*>& meshes, const std::array<int, 3>& dims,
                          std::vector<std::uint8_t>& marks)
{
    const size_t nx = size_t(std::max(0, dims[0])), ny = size_t(std::max(0, dims[1])), nz = size_t(std::max(0, dims[2]));
    marks.assign(nx * ny * nz, 255);
    // Each coordinate plus 0.5, truncated toward zero, inside the volume.
    const auto mark = [&](const std::array<float, 3>& p, std::uint8_t value) {
        std::array<size_t, 3> v{};
        for (int k = 0; k < 3; ++k) {
            const float f = p[size_t(k)] + 0.5f;
            // Written as a negated test so that NaN is refused too. A coordinate of 2.6 becomes
            // 3.1 and lands in voxel 3; -1.4 becomes -0.9, which passes and truncates to voxel 0.
            if (!(f > -1.0f && f < float(dims[size_t(k)])))
                return;
            v[size_t(k)] = size_t(int(f));
        }
        // x runs fastest, then y, then z. With nx = 10 and ny = 20, voxel (3, 2, 1) is at (1 * 20
        // + 2) * 10 + 3 = 223.
        marks[(v[2] * ny + v[1]) * nx + v[0]] = value;
    };
    for (const SurfaceMesh* m : meshes) {
        if (!m || !m->holdsMesh())
            continue;
        // The linked coordinates replace the mesh's own when they are switched on and linkedX
        // covers all vertices. Triangles and colour codes come from the same mesh in both cases.
        const bool folded = m->linkedMeshOn && m->linkedX.size() >= size_t(m->nrOfVertices);
        const std::vector<float>& X = folded ? m->linkedX : m->vertexX;
        const std::vector<float>& Y = folded ? m->linkedY : m->vertexY;
        const std::vector<float>& Z = folded ? m->linkedZ : m->vertexZ;
        const int V = m->nrOfVertices;
        for (int t = 0; t < m->nrOfTriangles && size_t(3 * t + 2) < m->triangles.size(); ++t) {
            const int a = m->triangles[size_t(3 * t)], b = m->triangles[size_t(3 * t + 1)],
                      c = m->triangles[size_t(3 * t + 2)];
            if (a < 0 || b < 0 || c < 0 || a >= V || b >= V || c >= V)
                continue;
            const int code = m->colorCodes[size_t(a)];
            // Codes outside the paint range belong to no region, and their triangles leave the
            // volume as it is. Inside it, base + 6 and base + 7 both give entry 3.
            if (code < colorcode::kPaintBase || code >= colorcode::kPaintBase + 2 * kNrOfPaintColors)
                continue;
            const auto value = std::uint8_t((code - colorcode::kPaintBase) / 2);
            const std::array<float, 3> p0{X[size_t(a)], Y[size_t(a)], Z[size_t(a)]};
            const std::array<float, 3> p1{X[size_t(b)], Y[size_t(b)], Z[size_t(b)]};
            const std::array<float, 3> p2{X[size_t(c)], Y[size_t(c)], Z[size_t(c)]};
            std::array<float, 3> ce{}, q0{}, q1{}, q2{};
            for (int k = 0; k < 3; ++k) {
                // ce is the triangle's centre, and each q is the centre of the smaller triangle
                // that ce forms with one edge. For corners (0,0), (9,0) and (0,9), ce is (3,3) and
                // the q points are (4,1), (4,4) and (1,4).
                ce[size_t(k)] = (p0[size_t(k)] + p1[size_t(k)] + p2[size_t(k)]) / 3.0f;
                q0[size_t(k)] = (p0[size_t(k)] + ce[size_t(k)] + p1[size_t(k)]) / 3.0f;
                q1[size_t(k)] = (p1[size_t(k)] + ce[size_t(k)] + p2[size_t(k)]) / 3.0f;
                q2[size_t(k)] = (p2[size_t(k)] + p0[size_t(k)] + ce[size_t(k)]) / 3.0f;
            }
            for (const auto& p : {p0, p1, p2, ce, q0, q1, q2})
                mark(p, value);
        }
    }
}
