#include "surface/morphing/smoothing_pass.h"

#include <algorithm>
#include <cmath>

namespace {

bool insideBox(float v) { return v > -1.0e8f && v < 1.0e8f && int(v) >= -1000 && int(v) < 1000; }

}  // namespace

FlatRings::FlatRings(const SurfaceMesh& m)
{
    const int n = std::max(m.nrOfVertices, 0);
    offsets.assign(size_t(n) + 1, 0);
    if (!m.neighbors)
        return;
    size_t total = 0;
    for (int v = 0; v < n; ++v)
        total += size_t(std::max(m.neighbors->count(v), 0));
    neighbours.reserve(total);
    for (int v = 0; v < n; ++v) {
        const QVector<int>& ring = m.neighbors->ring(v);
        for (int j = 0; j < m.neighbors->count(v); ++j)
            neighbours.push_back(ring[j]);
        offsets[size_t(v) + 1] = int(neighbours.size());
    }
}

bool isPlainSmoothingPass(const StepContext& c, const IterationForces& f)
{
    const MorphingParameters& p = c.p;
    const bool findSurface = f.surfaceFinding != 0 && !p.inflationMode && !p.sphereMode && !p.smoothingMode &&
                             !p.unfoldingMode && !p.distortionCorrection;
    const bool lengthTerm = f.distortion != 0 && !p.smoothingMode;
    return c.mesh.noDeletedRegions && !findSurface && !lengthTerm && !p.unfoldingMode &&
           !(p.alignmentMode && f.alignment != 0) && !(p.sphereMode && f.sphere != 0) && !p.sphereProjection;
}

void smoothVertices(const FlatRings& rings, const StepContext& c, const IterationForces& f, int first, int end,
                    float* newX, float* newY, float* newZ, StepSums& sums)
{
    const float* x = c.terms.p.x;
    const float* y = c.terms.p.y;
    const float* z = c.terms.p.z;
    const int* codes = c.mesh.colorCodes.data();
    const int* offsets = rings.offsets.data();
    const int* ring = rings.neighbours.data();
    const double ws = f.smoothing;
    double maxMove = sums.maxMove;
    for (int v = first; v < end; ++v) {
        const float fx = x[v], fy = y[v], fz = z[v];
        newX[v] = fx;
        newY[v] = fy;
        newZ[v] = fz;
        if (codes[v] < 0 || !insideBox(fx) || !insideBox(fy) || !insideBox(fz))
            continue;
        const double px = fx, py = fy, pz = fz;
        const int b = offsets[v], e = offsets[v + 1];
        double dx = 0, dy = 0, dz = 0;
        if (ws != 0 && e > b) {
            double sx = 0, sy = 0, sz = 0;
            for (int k = b; k < e; ++k) {
                const int nb = ring[k];
                sx += x[nb] - px;
                sy += y[nb] - py;
                sz += z[nb] - pz;
            }
            const double n = e - b;
            dx = ws * (sx / n);
            dy = ws * (sy / n);
            dz = ws * (sz / n);
        }
        // As in the full rule, where the zero terms are added after the
        // smoothing term: a negative zero becomes a positive one.
        dx = dx + 0.0;
        dy = dy + 0.0;
        dz = dz + 0.0;
        newX[v] = float(px + dx);
        newY[v] = float(py + dy);
        newZ[v] = float(pz + dz);
        maxMove = std::max(maxMove, std::fabs(dx) + std::fabs(dy) + std::fabs(dz));
    }
    sums.maxMove = maxMove;
}

bool normalsMayChangeTheMesh(const SurfaceMesh& m)
{
    const int n = m.nrOfVertices;
    if (!m.neighbors || m.normalX.size() < size_t(n) || m.normalY.size() < size_t(n) || m.normalZ.size() < size_t(n))
        return true;
    for (int v = 0; v < n; ++v) {
        if (!std::isfinite(m.normalX[size_t(v)]) || !std::isfinite(m.normalY[size_t(v)]) ||
            !std::isfinite(m.normalZ[size_t(v)]))
            return true;
        if (m.colorCodes[size_t(v)] < 0)
            continue;
        const QVector<int>& ring = m.neighbors->ring(v);
        const int count = m.neighbors->count(v);
        bool usable = false;
        for (int k = 0; k < count && !usable; ++k)
            usable = m.colorCodes[size_t(ring[k])] >= 0 && m.colorCodes[size_t(ring[(k + 1) % count])] >= 0;
        if (!usable)
            return true;
    }
    return false;
}
