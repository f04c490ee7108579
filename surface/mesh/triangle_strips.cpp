/*
 * Turns the mesh's triangle list into long strips for drawing by walking from triangle to triangle
 * across shared edges. A vertex-to-triangles table, built once at the start, answers which
 * triangle lies on the other side of an edge, and a used flag per triangle keeps each one from
 * being emitted twice. When a walk gets stuck, a cursor that moves only forward finds the next
 * free triangle. The strips are collected in a local array and moved into the mesh at the end
 * together with their count and valid flag.
 */
#include "surface/mesh/triangle_strips.h"

#include "foundation/feedback.h"
#include "surface/mesh/mesh_topology.h"

#include <vector>

namespace {
// Entries at or beyond this position end the array (room for the -1).
constexpr int kLastEntry = kMaxStripElements - 4;
}  // namespace

// Every pass of the main loop marks one unused triangle as used, so it ends after at most m
// passes.
StripSummary createTriangleStrip(SurfaceMesh& mesh)
{
    StripSummary summary;
    const int n = mesh.nrOfVertices, m = mesh.nrOfTriangles;
    // An empty mesh leaves through here before the busy cursor is shown; strips it already holds
    // stay untouched and the summary reports 0 strips.
    if (!mesh.holdsMesh() || m <= 0)
        return summary;
    VertexTrianglesTable table;
    table.buildFor(mesh);
    std::vector<unsigned char> used(size_t(m), 0);
    std::vector<int> out;
    // The reservation is only an estimate, computed in 64 bits because m + m / 2 can overflow an
    // int: 1000 triangles reserve 1516 entries.
    out.reserve(size_t(std::min<qint64>(qint64(m) + m / 2 + 16, kMaxStripElements)));
    setStatusBarString(QStringLiteral("NrOfTriangles: %1  NrOfVertices: %2").arg(m).arg(n));
    showBusyCursor();

    const int* tri = mesh.triangles.data();
    const int* codes = mesh.colorCodes.data();
    auto deletedCorner = [&](int t) {
        return codes[tri[3 * t]] < 0 || codes[tri[3 * t + 1]] < 0 || codes[tri[3 * t + 2]] < 0;
    };
    auto across = [&](int t, int a, int b) { return getSecondEdgeTriangle(mesh, table, t, a, b); };

    int t = 0;
    out.push_back(tri[0]);
    out.push_back(tri[1]);
    int v = tri[1];
    int cursor = 0;  // every triangle before it is used: the first unused one is never behind it
    for (;;) {
        // One strip step on triangle t after the entries p, q.
        const int p = out[out.size() - 2], q = out.back();
        used[t] = 1;
        // The new entry is the corner that is not already among the last two. A degenerate
        // triangle without such a corner repeats the previous v, so each triangle still adds
        // exactly one entry.
        for (int k = 0; k < 3; ++k) {
            const int c = tri[3 * t + k];
            if (c != p && c != q) {
                v = c;
                break;
            }
        }
        out.push_back(v);
        if (int(out.size()) - 1 >= kLastEntry) {
            out.push_back(-1);
            ++summary.strips;
            summary.complete = false;
            showWarningMessageBox(QStringLiteral(
                "WARNING: Maximum size of triangle strip representation reached! Triangle strip representation "
                "incomplete."));
            break;
        }
        // The strip can only go on across the edge of its last two entries. With triangles (0,1,2)
        // and (2,1,3), the entries 0 1 2 leave through edge 1-2 and the second triangle adds 3,
        // giving 0 1 2 3.
        const int next = across(t, q, v);
        // Marking a triangle with a deleted corner as used ends the strip here and lets the cursor
        // pass over it later.
        if (next >= 0 && deletedCorner(next))
            used[next] = 1;
        if (next >= 0 && !used[next]) {
            t = next;
            continue;
        }
        out.push_back(-1);
        ++summary.strips;
        while (cursor < m && (used[cursor] || deletedCorner(cursor))) {
            used[cursor] = 1;
            ++cursor;
        }
        if (cursor >= m)
            break;
        t = cursor;
        // The two starting entries decide the exit edge, since the third corner is appended next:
        // a, b leaves through b-c, and b, c leaves through c-a. The choice c, a, which leaves
        // through a-b, remains when neither of those edges leads to an unused triangle.
        const int a = tri[3 * t], b = tri[3 * t + 1], c = tri[3 * t + 2];
        const int bc = across(t, b, c), ca = across(t, c, a);
        if (bc >= 0 && !used[bc]) {
            out.push_back(a);
            out.push_back(b);
        } else if (ca >= 0 && !used[ca]) {
            out.push_back(b);
            out.push_back(c);
        } else {
            out.push_back(c);
            out.push_back(a);
        }
    }
    for (int e : out)
        if (e >= 0)
            ++summary.vertexEntries;
    mesh.stripElements = std::move(out);
    mesh.nrOfStripElements = int(mesh.stripElements.size());
    mesh.stripsValid = true;
    hideBusyCursor();
    setStatusBarString(QStringLiteral("NrOfTriangles: %1  NrOfVertices: %2  -->  Nr of triangle strips: %3  Total "
                                      "number of strip elements: %4")
                           .arg(m)
                           .arg(n)
                           .arg(summary.strips)
                           .arg(summary.vertexEntries));
    return summary;
}

void deleteTriangleStrip(SurfaceMesh& mesh)
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<int>().swap(mesh.stripElements);
    mesh.nrOfStripElements = 0;
    mesh.stripsValid = false;
}
