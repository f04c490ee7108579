/*
 * Builds the text of three exchange formats in memory and leaves the disk to a small writer at the
 * end. Each builder only reads the mesh and appends to a byte array between a fixed head and a
 * fixed tail, so a record that holds no mesh still gives a complete frame without faces.
 * Coordinates pass through one number formatter, which keeps the text the same in every locale.
 * Reflecting z turns the handedness of the triangles round, so where z is mirrored the corner
 * order changes with it.
 */
#include "surface/mesh/mesh_exports.h"

#include "foundation/safe_write.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// printf's "%6.3f", independent of the process locale.
void fixed3(QByteArray& out, double v)
{
    // A finite float has at most 39 digits before the point, so 64 characters hold it with sign,
    // point and three decimals. Much larger doubles must not be passed in.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    const int len = int(r.ptr - buf);
    // Pads on the left to six characters and never cuts: 1.5 becomes " 1.500", while -12.345 goes
    // out with its full seven characters.
    for (int i = len; i < 6; ++i)
        out.append(' ');
    out.append(buf, len);
}

void integer(QByteArray& out, int v)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, int(r.ptr - buf));
}

void triple(QByteArray& out, const char* lead, double a, double b, double c, const char* tail)
{
    out.append(lead);
    fixed3(out, a);
    out.append(' ');
    fixed3(out, b);
    out.append(' ');
    fixed3(out, c);
    out.append(tail);
}

// Triangle t owns the three entries from 3 * t on. One corner with a negative code is enough to
// reject it. The index t is not checked here.
bool intact(const SurfaceMesh& m, int t)
{
    const int* c = m.triangles.data() + 3 * t;
    return m.colorCodes[c[0]] >= 0 && m.colorCodes[c[1]] >= 0 && m.colorCodes[c[2]] >= 0;
}

}  // namespace

QByteArray dxfText(const SurfaceMesh& m)
{
    QByteArray out;
    out.append("0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n");
    if (m.holdsMesh()) {
        // This is only an estimate of the final size. It saves reallocations, and append still
        // grows the array where it falls short.
        out.reserve(out.size() + qsizetype(m.nrOfTriangles) * 160);
        for (int t = 0; t < m.nrOfTriangles; ++t) {
            if (!intact(m, t))
                continue;
            const int* c = m.triangles.data() + 3 * t;
            out.append("0\n3DFACE\n8\nCX\n62\n7\n");
            // A 3DFACE entity has four corners, so a triangle is written with its third corner
            // repeated.
            const int corners[4] = {c[0], c[1], c[2], c[2]};
            for (int k = 0; k < 4; ++k) {
                const int v = corners[k];
                // The first digit names the axis and the second the corner, so corner 2 is written
                // under 12, 22 and 32. The closing 0 lets append take each entry as a C string.
                const char codes[3][3] = {{'1', char('0' + k), 0}, {'2', char('0' + k), 0}, {'3', char('0' + k), 0}};
                // The centre is not subtracted here, unlike in the STL and VRML texts, so the
                // faces keep the origin of the mesh coordinates.
                const float xyz[3] = {m.vertexX[v] / 30.0f, m.vertexY[v] / 30.0f, m.vertexZ[v] / 30.0f};
                for (int a = 0; a < 3; ++a) {
                    out.append(codes[a]);
                    out.append('\n');
                    fixed3(out, xyz[a]);
                    out.append('\n');
                }
            }
        }
    }
    out.append("0\nENDSEC\n0\nEOF\n");
    return out;
}

QByteArray stlText(const SurfaceMesh& m, bool mirrorZ)
{
    QByteArray out("solid CXMESH\n");
    if (m.holdsMesh()) {
        out.reserve(qsizetype(m.nrOfTriangles) * 220 + 32);
        const float cx = m.centerX, cy = m.centerY, cz = m.centerZ;
        for (int t = 0; t < m.nrOfTriangles; ++t) {
            const int* c = m.triangles.data() + 3 * t;
            const float A[3] = {m.vertexX[c[0]], m.vertexY[c[0]], m.vertexZ[c[0]]};
            const float B[3] = {m.vertexX[c[1]], m.vertexY[c[1]], m.vertexZ[c[1]]};
            const float C[3] = {m.vertexX[c[2]], m.vertexY[c[2]], m.vertexZ[c[2]]};
            // The cross product of C - A and C - B points into the body, as the vertex normals do,
            // hence the minus signs below. For A (0,0,0), B (1,0,0), C (0,1,0) it is (0,0,1), and
            // the printed normal is (0,0,-1). With mirrorZ the z part has been reflected as well,
            // so its sign turns twice and stays +1.
            const float u[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
            const float w[3] = {C[0] - B[0], C[1] - B[1], C[2] - B[2]};
            const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            float normal[3];
            // A triangle without area has no direction, and dividing by its zero length would
            // print NaN. The signed zeros match the signs of the branch above and show in the
            // text: -0.0f is printed as "-0.000".
            if (len != 0.0f) {
                normal[0] = -n[0] / len;
                normal[1] = -n[1] / len;
                normal[2] = mirrorZ ? n[2] / len : -n[2] / len;
            } else {
                normal[0] = -0.0f;
                normal[1] = -0.0f;
                normal[2] = mirrorZ ? 0.0f : -0.0f;
            }
            triple(out, "  facet normal ", normal[0], normal[1], normal[2], "\n");
            out.append("    outer loop\n");
            // Listed so that their right-hand normal agrees with the printed outward normal.
            const int order[3] = {c[0], mirrorZ ? c[1] : c[2], mirrorZ ? c[2] : c[1]};
            for (int v : order)
                triple(out, "      vertex ", m.vertexX[v] - cx, m.vertexY[v] - cy,
                       mirrorZ ? cz - m.vertexZ[v] : m.vertexZ[v] - cz, "\n");
            out.append("    endloop\n  endfacet\n");
        }
    }
    out.append("endsolid\n");
    return out;
}

// In VRML 1.0 a property node acts on the shapes that follow it in its separator, so materials,
// bindings and coordinates have to be written before the IndexedFaceSet.
QByteArray vrmlText(const SurfaceMesh& m, bool mirrorZ, VrmlColors colors, const PaintColorTables& paint)
{
    QByteArray out;
    out.append("#VRML V1.0 ascii\n\nDEF scene Separator { # scene beginning\n    Info {\n"
               "        string \"Scene made by Cerebrix ZN\"\n    }\n");
    out.append("    DEF CXMESH Separator { # CXMESH beginning\n        WWWAnchor {\n            name \"CXMESH\"\n"
               "        }\n        ShapeHints {\n            creaseAngle 60\n            faceType UNKNOWN_FACE_TYPE\n"
               "        }\n");
    if (colors == VrmlColors::OneColor) {
        out.append("        Material {\n");
        triple(out, "            diffuseColor ", m.convexColor[0], m.convexColor[1], m.convexColor[2], "\n");
        out.append("            ambientColor 0.20 0.20 0.20\n            shininess 0.20\n        }\n");
    }
    // Zero counts make all the loops below run empty, so the arrays of a record without a mesh are
    // not read.
    const bool used = m.holdsMesh();
    const int nV = used ? m.nrOfVertices : 0, nT = used ? m.nrOfTriangles : 0;
    // Deleted vertices are listed too. That way a vertex's place in the point list equals its mesh
    // index, and the faces need no renumbering.
    out.append("        Coordinate3 {\n            point [\n");
    for (int v = 0; v < nV; ++v)
        triple(out, "            ", (m.vertexX[v] - m.centerX) / 5.0f, (m.vertexY[v] - m.centerY) / 5.0f,
               mirrorZ ? (m.centerZ - m.vertexZ[v]) / 5.0f : (m.vertexZ[v] - m.centerZ) / 5.0f, ",\n");
    out.append("            ]\n        }\n");
    if (colors == VrmlColors::PerVertex) {
        out.append("        MaterialBinding {\n            value PER_VERTEX_INDEXED\n        }\n        Material {\n"
                   "            diffuseColor [\n");
        // The order of these two entries is fixed by the material indices further down: 0 is the
        // convex colour, 1 the concave one.
        triple(out, "            ", m.convexColor[0], m.convexColor[1], m.convexColor[2], ",\n");
        triple(out, "            ", m.concaveColor[0], m.concaveColor[1], m.concaveColor[2], "\n");
        out.append("            ]\n        }\n");
    }
    std::vector<int> palette;
    // Captures the palette by reference, so it also sees entries added after its definition. It is
    // used first to keep duplicates out and later to look up the faces' colours.
    auto paletteIndex = [&](int code) {
        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i] == code)
                return int(i);
        return -1;
    };
    if (colors == VrmlColors::PerFace) {
        // Codes enter in order of first appearance: vertex codes 5, 5, 0, 7 give the palette 5, 0,
        // 7. As each non-negative code is entered, the lookup for an intact triangle cannot return
        // -1.
        for (int v = 0; v < nV; ++v)
            if (m.colorCodes[v] >= 0 && paletteIndex(m.colorCodes[v]) < 0)
                palette.push_back(m.colorCodes[v]);
        out.append("        MaterialBinding {\n            value PER_FACE_INDEXED\n        }\n        Material {\n"
                   "            diffuseColor [\n");
        for (size_t i = 0; i < palette.size(); ++i) {
            const Rgb c = colorOfCode(palette[i], m, paint);
            triple(out, "            ", c.r, c.g, c.b, i + 1 < palette.size() ? ",\n" : "\n");
        }
        out.append("            ]\n        }\n");
    }
    // For corners 4, 7, 9 this gives 4, 9, 7, or 4, 7, 9 when mirrored. Coordinate and material
    // indices must both use it, or colours would land on the wrong corners.
    auto faceOrder = [&](int t) {
        const int* c = m.triangles.data() + 3 * t;
        return mirrorZ ? std::array<int, 3>{c[0], c[1], c[2]} : std::array<int, 3>{c[0], c[2], c[1]};
    };
    out.append("        IndexedFaceSet {\n            coordIndex [\n");
    for (int t = 0; t < nT; ++t) {
        if (!intact(m, t))
            continue;
        out.append("            ");
        for (int v : faceOrder(t)) {
            integer(out, v);
            out.append(", ");
        }
        // In VRML, -1 ends a face. The per-vertex material list puts it at the same places, so
        // both lists stay aligned.
        out.append("-1,\n");
    }
    out.append("            ]\n");
    if (colors == VrmlColors::PerVertex) {
        out.append("            materialIndex [\n");
        for (int t = 0; t < nT; ++t) {
            // This must be the same filter as for coordIndex, since one extra or missing face
            // would shift the colours of all faces after it.
            if (!intact(m, t))
                continue;
            out.append("            ");
            for (int v : faceOrder(t)) {
                integer(out, m.colorCodes[v] == 0 ? 0 : 1);
                out.append(", ");
            }
            out.append("-1,\n");
        }
        out.append("            ]\n");
    }
    if (colors == VrmlColors::PerFace) {
        out.append("            materialIndex [\n");
        for (int t = 0; t < nT; ++t) {
            if (!intact(m, t))
                continue;
            const int* c = m.triangles.data() + 3 * t;
            const int a = m.colorCodes[c[0]], b = m.colorCodes[c[1]], cc = m.colorCodes[c[2]];
            // Takes the code that at least two corners share, otherwise the first corner's: 3, 5,
            // 5 gives 5, while 3, 5, 3 and 3, 4, 5 both give 3.
            const int code = (a != b && a != cc && b == cc) ? b : a;
            out.append("            ");
            integer(out, paletteIndex(code));
            out.append(t == nT - 1 ? "\n" : ",\n");
        }
        out.append("            ]\n");
    }
    out.append("        }\n    } # CXMESH end\n} # scene end\n");
    return out;
}

bool writeMeshExport(const QString& fileName, const QByteArray& text, const QString& extension, QString& why)
{
    // The reason reported by the save is replaced by the fixed message. The extension is passed
    // without its dot: "stl" gives "Can not open .stl file !".
    if (!saveBytesSafely(fileName, text, why)) {
        why = QStringLiteral("Can not open .%1 file !").arg(extension);
        return false;
    }
    return true;
}
