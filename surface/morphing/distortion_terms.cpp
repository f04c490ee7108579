/*
 * Computes the per-vertex moves that smooth a mesh or pull its edge lengths toward a target, and
 * measures how far those lengths lie from the folded mesh. loadAndComputeMeshDistances stores a
 * ReferenceLengths table on the mesh, referenceLengthsOf hands it out again, and the length terms
 * reach it through LengthTermContext. A negative colour code marks a deleted vertex. Table rows
 * follow ring order, entry j of row v belonging to neighbour j of v, so rings must not be
 * reordered once a table is built. adjustAreaToRef differs from the terms in that it rescales the
 * mesh itself.
 */
#include "surface/morphing/distortion_terms.h"

#include "foundation/feedback.h"
#include "foundation/regular_file.h"
#include "surface/mesh/srf_file.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

bool valid(const SurfaceMesh& m, int v) { return m.colorCodes[size_t(v)] >= 0; }

// A vertex of a cut mesh with at least one deleted neighbour.
bool isBorderVertex(const SurfaceMesh& m, int v)
{
    // The flag spares the ring scan. It has to be false once a vertex is deleted, or border
    // vertices would be treated as inner ones and pulled by deleted neighbours.
    if (m.noDeletedRegions)
        return false;
    const QVector<int>& ring = m.neighbors->ring(v);
    const int n = m.neighbors->count(v);
    for (int j = 0; j < n; ++j)
        if (!valid(m, ring[j]))
            return true;
    return false;
}

// Without a triangle table no edge qualifies, so a border vertex then counts no neighbour at all.
bool triangleEdge(const LengthTermContext& c, int a, int b)
{
    return c.triangles && isEdgeFromTriangle(c.mesh, *c.triangles, a, b);
}

}  // namespace

void ReferenceLengths::build(const VertexNeighbors& rings, int n, const float* x, const float* y, const float* z)
{
    // Running sum of the ring sizes with one extra entry: sizes 3 and 2 give offsets 0, 3, 5, so
    // row 1 starts at 3 and holds 5 - 3 = 2 lengths.
    m_offsets.assign(size_t(n) + 1, 0);
    for (int v = 0; v < n; ++v)
        m_offsets[size_t(v) + 1] = m_offsets[size_t(v)] + std::uint64_t(rings.count(v));
    m_lengths.resize(m_offsets.back());
    for (int v = 0; v < n; ++v) {
        const QVector<int>& ring = rings.ring(v);
        for (int j = 0; j < rings.count(v); ++j) {
            const int nb = ring[j];
            const float dx = x[v] - x[nb], dy = y[v] - y[nb], dz = z[v] - z[nb];
            m_lengths[m_offsets[size_t(v)] + size_t(j)] = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
    }
}

const ReferenceLengths* referenceLengthsOf(const SurfaceMesh& mesh)
{
    // The attachment is held through its base class, so the cast gives null for none or for
    // another kind. The vertex count check rejects a table made for a mesh of another size.
    const auto* t = dynamic_cast<const ReferenceLengths*>(mesh.referenceDistances.get());
    return t && t->nrOfVertices() == mesh.nrOfVertices ? t : nullptr;
}

bool computeDiffLength(const LengthTermContext& c, int v, double out[3])
{
    const SurfaceMesh& m = c.mesh;
    if (!m.holdsMesh())
        return false;
    out[0] = out[1] = out[2] = 0;
    const QVector<int>& ring = m.neighbors->ring(v);
    const int n = m.neighbors->count(v);
    const double px = c.p.x[v], py = c.p.y[v], pz = c.p.z[v];
    if (!isBorderVertex(m, v)) {
        for (int j = 0; j < n; ++j) {
            const int nb = ring[j];
            out[0] += c.p.x[nb] - px;
            out[1] += c.p.y[nb] - py;
            out[2] += c.p.z[nb] - pz;
        }
        if (n == 0)
            return false;
        for (int k = 0; k < 3; ++k)
            out[k] /= n;
        return true;
    }
    const double w = c.borderControl, a = c.averageLength;
    int counted = 0;
    for (int j = 0; j < n; ++j) {
        const int nb = ring[j];
        if (!valid(m, nb) || !triangleEdge(c, v, nb))
            continue;
        const double d[3] = {c.p.x[nb] - px, c.p.y[nb] - py, c.p.z[nb] - pz};
        const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (w != 0 && L < 0.001)
            continue;  // a coincident pair has no direction to spring along
        // With w = 0.25, a = 1 and a neighbour 2 away along x, the term is 0.75 * 2 + 0.25 * 1 *
        // (2 - 1) = 1.75. At w = 0 it is the bare offset and nothing is divided by L.
        for (int k = 0; k < 3; ++k)
            out[k] += (1 - w) * d[k] + (w != 0 ? w * (d[k] / L) * (L - a) : 0.0);
        ++counted;
    }
    if (counted == 0)
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] /= counted;
    return true;
}

// The force is a sum over the edges, while meanLength is averaged. distortionSum and
// distortionCount are added to, not reset, so the caller zeroes them and parallel workers need a
// pair each. Without a mesh no output is written.
void computeLengthForce(const LengthTermContext& c, int v, double& meanLength, double out[3], double& distortionSum,
                        int& distortionCount)
{
    const SurfaceMesh& m = c.mesh;
    if (!m.holdsMesh())
        return;
    out[0] = out[1] = out[2] = 0;
    meanLength = 0;
    const bool border = isBorderVertex(m, v);
    const QVector<int>& ring = m.neighbors->ring(v);
    const int n = m.neighbors->count(v);
    const double px = c.p.x[v], py = c.p.y[v], pz = c.p.z[v];
    // Average-length mode wins over a table. With neither, the force stays zero but meanLength is
    // still worked out.
    const bool reference = !c.useAverageLength && c.reference;
    // The table's rings come from the linked file, so a row may be shorter than this mesh's ring;
    // neighbours past its end add no force.
    const int rowSize = reference ? c.reference->rowSize(v) : 0;
    double localSum = 0;
    int localCount = 0, counted = 0;
    for (int j = 0; j < n; ++j) {
        const int nb = ring[j];
        if (!valid(m, nb) || (border && !triangleEdge(c, v, nb)))
            continue;
        // d points from the neighbour to v, so a positive target minus L pushes v away: L = 2 and
        // r = 3 push it by one unit.
        const double d[3] = {px - c.p.x[nb], py - c.p.y[nb], pz - c.p.z[nb]};
        const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        meanLength += L;
        ++counted;
        // Such a short edge has no usable direction, but it has already been counted in the mean
        // length.
        if (L <= 0.001)
            continue;
        if (c.useAverageLength) {
            for (int k = 0; k < 3; ++k)
                out[k] += d[k] / L * (c.averageLength - L);
        } else if (j < rowSize) {
            const double r = c.reference->at(v, j);
            for (int k = 0; k < 3; ++k)
                out[k] += d[k] / L * (r - L);
            if (v < nb) {
                // The deviation is relative to the current length, not to the reference: r = 3 and
                // L = 2 add 0.5.
                localSum += std::fabs(r - L) / L;
                ++localCount;
            }
        }
    }
    if (counted > 0)
        meanLength /= counted;
    if (!c.useAverageLength) {
        distortionSum += localSum;
        distortionCount += localCount;
    }
}

// Applies the same filters and formula as computeLengthForce, so the two must be changed together.
// useAverageLength is ignored here: a table that is given is measured.
void addLengthDistortion(const LengthTermContext& c, int v, double& distortionSum, int& distortionCount)
{
    const SurfaceMesh& m = c.mesh;
    if (!m.holdsMesh() || !c.reference)
        return;
    const bool border = isBorderVertex(m, v);
    const QVector<int>& ring = m.neighbors->ring(v);
    const int n = std::min(m.neighbors->count(v), c.reference->rowSize(v));
    const double px = c.p.x[v], py = c.p.y[v], pz = c.p.z[v];
    for (int j = 0; j < n; ++j) {
        const int nb = ring[j];
        if (v >= nb || !valid(m, nb) || (border && !triangleEdge(c, v, nb)))
            continue;
        const double d[3] = {px - c.p.x[nb], py - c.p.y[nb], pz - c.p.z[nb]};
        const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (L <= 0.001)
            continue;
        distortionSum += std::fabs(c.reference->at(v, j) - L) / L;
        ++distortionCount;
    }
}

bool isLengthReduced(const LengthTermContext& c, int v, double meanLength, const double move[3], double scale)
{
    const SurfaceMesh& m = c.mesh;
    if (!m.holdsMesh())
        return false;
    const int n = m.neighbors->count(v);
    if (n == 0)
        return false;
    // Falls back to the live coordinates when the context has no snapshot. Only v moves in this
    // trial; its neighbours stay where they are.
    const Positions p = c.p.x ? c.p : positionsOf(m);
    const double q[3] = {p.x[v] + scale * move[0], p.y[v] + scale * move[1], p.z[v] + scale * move[2]};
    const QVector<int>& ring = m.neighbors->ring(v);
    double sum = 0;
    for (int j = 0; j < n; ++j) {
        const int nb = ring[j];
        const double dx = q[0] - p.x[nb], dy = q[1] - p.y[nb], dz = q[2] - p.z[nb];
        sum += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return meanLength > sum / n;
}

double meshArea(const SurfaceMesh& m, Positions p)
{
    double area = 0;
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int a = m.triangles[size_t(3 * t)], b = m.triangles[size_t(3 * t + 1)], d = m.triangles[size_t(3 * t + 2)];
        if (!valid(m, a) || !valid(m, b) || !valid(m, d))
            continue;
        // Widening to double before subtracting limits rounding on small triangles; the area is
        // half the length of the cross product.
        const double u[3] = {double(p.x[b]) - p.x[a], double(p.y[b]) - p.y[a], double(p.z[b]) - p.z[a]};
        const double w[3] = {double(p.x[d]) - p.x[a], double(p.y[d]) - p.y[a], double(p.z[d]) - p.z[a]};
        const double cx = u[1] * w[2] - u[2] * w[1], cy = u[2] * w[0] - u[0] * w[2], cz = u[0] * w[1] - u[1] * w[0];
        area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
    }
    return area;
}

void adjustAreaToRef(SurfaceMesh& m)
{
    const size_t n = size_t(std::max(m.nrOfVertices, 0));
    if (!m.linkedMeshOn || m.linkedX.size() < n || m.linkedY.size() < n || m.linkedZ.size() < n) {
        showQtMessageBox(QStringLiteral("ERROR: No link to reference mesh established\n You can establish a link "
                                        "with the \"Use informations from file\" check box."));
        return;
    }
    showBusyCursor();
    double initial = 0, reference = 0, last = 0;
    if (m.holdsMesh()) {
        double step = 0, previous = 1;
        for (int pass = 0; pass < 10; ++pass) {
            const double area = meshArea(m, positionsOf(m));
            last = area;
            if (pass == 0) {
                reference = meshArea(m, {m.linkedX.data(), m.linkedY.data(), m.linkedZ.data()});
                initial = area;
                if (!(area > 0))
                    break;  // nothing to scale
                step = std::fabs(std::cbrt(reference) / std::cbrt(area) - 1);
            }
            double s;
            // The step halves whenever the direction turns: a factor of 1.2 that overshoots is
            // followed by 1 - 0.1 = 0.9. previous starts at 1, so the first pass keeps its full
            // step.
            if (reference > area) {
                if (previous < 1)
                    step /= 2;
                s = 1 + step;
            } else {
                if (previous > 1)
                    step /= 2;
                s = 1 - step;
            }
            previous = s;
            for (size_t v = 0; v < n; ++v) {
                m.vertexX[v] = float(m.centerX + (m.vertexX[v] - m.centerX) * s);
                m.vertexY[v] = float(m.centerY + (m.vertexY[v] - m.centerY) * s);
                m.vertexZ[v] = float(m.centerZ + (m.vertexZ[v] - m.centerZ) * s);
            }
        }
    }
    hideBusyCursor();
    setStatusBarString(QString::asprintf("Initial mesh area: %6.2f  Referenced mesh area: %6.2f  Final mesh area: %6.2f",
                                         initial, reference, last));
}

// The file supplies only the rings; the positions come from linkedX, linkedY and linkedZ, which
// must be filled first. quiet silences only the message about those coordinates.
bool loadAndComputeMeshDistances(const QString& fileName, SurfaceMesh& mesh, bool quiet)
{
    if (fileName.isEmpty()) {
        showWarningMessageBox(QStringLiteral("No linked mesh file !"));
        return false;
    }
    const size_t n = size_t(std::max(mesh.nrOfVertices, 0));
    if (mesh.linkedX.size() < n || mesh.linkedY.size() < n || mesh.linkedZ.size() < n || n == 0) {
        if (!quiet)
            showWarningMessageBox(
                QStringLiteral("ERROR - Indirect file not available for computing distances between vertices."));
        return false;
    }
    if (!isRegularFile(fileName)) {
        showWarningMessageBox(QStringLiteral("Can not open file !"));
        return false;
    }
    showBusyCursor();
    SurfaceMesh folded;
    SrfExtras extras;
    QString why;
    const bool read = readSrfFile(fileName, folded, extras, why);
    hideBusyCursor();
    if (!read) {
        showWarningMessageBox(QStringLiteral("ERROR - The linked mesh file can not be read: %1").arg(why));
        return false;
    }
    if (folded.surfaceType != mesh.surfaceType) {
        showWarningMessageBox(QStringLiteral("ERROR - Referenced mesh does not have the same surface type as current "
                                             "mesh!\n\nRequested distance information can not be loaded from file."));
        return false;
    }
    if (!folded.holdsMesh())
        return true;
    // Rows are indexed with this mesh's vertex numbers and ring entries index the linked arrays,
    // so the counts must agree.
    if (folded.nrOfVertices != mesh.nrOfVertices || !folded.neighbors) {
        showWarningMessageBox(QStringLiteral("ERROR: Indirect mesh does not have the same number of vertices!"));
        return false;
    }
    // The table is finished before it replaces the old one. A pointer taken earlier from
    // referenceLengthsOf must be fetched again afterwards.
    auto table = std::make_unique<ReferenceLengths>();
    table->build(*folded.neighbors, folded.nrOfVertices, mesh.linkedX.data(), mesh.linkedY.data(),
                 mesh.linkedZ.data());
    mesh.referenceDistances = std::move(table);
    return true;
}

bool colorCodeLengthDistortion(SurfaceMesh& m, bool referenceMeshSwitch)
{
    if (!m.holdsMesh())
        return false;
    const ReferenceLengths* ref = referenceLengthsOf(m);
    if (!referenceMeshSwitch || !ref) {
        showWarningMessageBox(QStringLiteral("No reference mesh selected for length distortion computation!"));
        return false;
    }
    for (int v = 0; v < m.nrOfVertices; ++v) {
        // Writing a code to a deleted vertex would bring it back.
        if (!valid(m, v))
            continue;
        // Each edge is visited from both ends here, unlike in the distortion sums, since a vertex
        // needs its own mean.
        const QVector<int>& ring = m.neighbors->ring(v);
        const int n = std::min(m.neighbors->count(v), ref->rowSize(v));
        double sum = 0;
        int count = 0;
        for (int j = 0; j < n; ++j) {
            const int nb = ring[j];
            if (!valid(m, nb))
                continue;
            const double dx = double(m.vertexX[v]) - m.vertexX[nb], dy = double(m.vertexY[v]) - m.vertexY[nb],
                         dz = double(m.vertexZ[v]) - m.vertexZ[nb];
            const double L = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (L > 0.0001)
                sum += std::fabs(ref->at(v, j) - L) / L;
            ++count;
        }
        if (count > 0) {
            // A mean deviation of 0.5 gives int(2.0 + 0.5) = 2 and code 1012; from 2.125 upward
            // the code is 1019.
            const int k = std::clamp(int(sum / count * 4.0 + 0.5), 0, 9);
            m.colorCodes[size_t(v)] = 1010 + k;
        }
    }
    return true;
}
