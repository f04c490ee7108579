/*
 * Moves a range of vertices by one step. For each vertex the active forces are computed from the
 * old positions in c.terms.p, and one of four branches (unfolding, alignment, sphere, otherwise)
 * picks which of them are summed into the move. Results go to separate arrays, so ranges can be
 * worked on at the same time as long as each has its own StepSums. Projection onto the sphere is a
 * second loop over the finished new positions.
 */
#include "surface/morphing/morphing_step.h"

#include "spatial/resampling_kernels.h"
#include "surface/alignment/sphere_grid.h"
#include "surface/mesh/color_codes.h"

#include <cmath>

namespace {

constexpr double kRadToDeg = 57.295779513082323;
constexpr double kDegToRad = 0.01745329251994;

bool insideBox(float v) { return v > -1.0e8f && v < 1.0e8f && int(v) >= -1000 && int(v) < 1000; }

double sampleVolume(const MorphingVolume& vol, bool trilinear, double x, double y, double z)
{
    if (!vol.data)
        return 0;
    // The offset is subtracted after the division, so it counts in voxels: with size 2 and offset
    // 10, x = 50 gives 15.
    const float qx = float(x / vol.voxelSize[0] - vol.offset[0]);
    const float qy = float(y / vol.voxelSize[1] - vol.offset[1]);
    const float qz = float(z / vol.voxelSize[2] - vol.offset[2]);
    SamplerPolicy policy;
    policy.method = trilinear ? SampleMethod::Trilinear : SampleMethod::Nearest;
    policy.truncatingBase = true;
    policy.truncatingCentre = true;
    VolumeSampler<std::uint8_t> sampler({vol.data, vol.dimX, vol.dimY, vol.dimZ}, policy, nullptr);
    return sampler.sample(qx, qy, qz);
}

}  // namespace

float sampleSphereMap(const float* map, float theta, float phi)
{
    return sampleSphereGrid(map, theta, phi, GridSampling::Bilinear);
}

void morphVertices(const StepContext& c, const IterationForces& f, int first, int end, float* newX, float* newY,
                   float* newZ, StepSums& sums)
{
    const SurfaceMesh& m = c.mesh;
    const MorphingParameters& p = c.p;
    const Positions& s = c.terms.p;
    // isPlainSmoothingPass repeats this condition and the switches below. Change both together, or
    // the smoothing-only pass gets chosen while another term is active.
    const bool findSurface = f.surfaceFinding != 0 && !p.inflationMode && !p.sphereMode && !p.smoothingMode &&
                             !p.unfoldingMode && !p.distortionCorrection;
    const bool sphere = f.sphere != 0 && p.sphereMode;
    const bool align = f.alignment != 0 && p.alignmentMode && c.alignmentValues && c.targetMap;
    const bool lengthTerm = f.distortion != 0 && !p.smoothingMode;
    // At least 1 because of the modulo. With period 10 and pause length 3, iterations 0 to 2, 10
    // to 12 and so on run without the length force.
    const int period = std::max(p.pausePeriod, 1);
    const bool paused = p.distortionPause && (f.iteration % period) < p.pauseLength;
    double lengthWeight = paused ? 0.0 : f.distortion;
    // The length force ramps up over the first 5 % of the run: of 200 iterations, iteration 0 has
    // 1/10 of it, iteration 8 has 9/10, and from iteration 9 on it is full.
    const float rampEnd = 0.05f * float(f.iterations);
    if (rampEnd > float(f.iteration + 1))
        lengthWeight *= float(f.iteration + 1) / rampEnd;
    const double cx = p.sphereCenter[0], cy = p.sphereCenter[1], cz = p.sphereCenter[2];
    // A paint entry takes two consecutive codes: base + 6 and base + 7 both become entry 3 in the
    // unfolding branch.
    const int paintEnd = colorcode::kPaintBase + 2 * c.in.nrOfPaintColors;

    for (int v = first; v < end; ++v) {
        const double px = s.x[v], py = s.y[v], pz = s.z[v];
        // Written before the test below, so that a skipped vertex keeps its old position instead
        // of leaving its output unset.
        newX[v] = s.x[v];
        newY[v] = s.y[v];
        newZ[v] = s.z[v];
        const int code = m.colorCodes[size_t(v)];
        if (code < 0 || !insideBox(s.x[v]) || !insideBox(s.y[v]) || !insideBox(s.z[v]))
            continue;

        double G = 0;
        if (findSurface) {
            const double I = sampleVolume(c.in.volume, p.findWithTrilinear, px, py, pz);
            // Positive where the volume is darker than findIntensity, negative where it is
            // brighter, for a positive force. A difference of 100 already gives tanh(1), about
            // 0.76 of the force.
            G = f.surfaceFinding * std::tanh((p.findIntensity - I) / 100.0);
        }

        double R = 0, e[3] = {0, 0, 0};
        if (sphere) {
            e[0] = px - cx;
            e[1] = py - cy;
            e[2] = pz - cz;
            // e is not normalised, so the pull also grows with the distance from the centre. It
            // points outward inside the sphere and inward outside it.
            R = f.sphere * std::tanh((p.sphereRadius - std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2])) / 100.0);
        }

        double A = 0, w[3] = {0, 0, 0};
        if (align) {
            const double d[3] = {px - cx, py - cy, pz - cz};
            const double Ra = p.alignmentSphereRadius;
            // A vertex may lie off the alignment sphere; without the clamp a ratio beyond 1 would
            // make acos return NaN.
            const double theta = std::acos(std::clamp(d[2] / Ra, -1.0, 1.0)) * kRadToDeg;
            double phi = std::atan2(d[1], d[0]);
            if (phi < 0)
                phi += 6.28318530718;
            phi *= kRadToDeg;
            bool masked = false;
            if (p.maskSelector >= 0 && c.in.alignmentMask) {
                // Rounds to the nearest cell: a polar angle of 180 falls back to row 179, an
                // azimuth of 359.7 wraps to column 0.
                const int row = std::min(int(theta + 0.5), kSphereMapRows - 1);
                const int col = int(phi + 0.5) % kSphereMapColumns;
                masked = c.in.alignmentMask[row * kSphereMapColumns + col] == 0;
            }
            if (!masked) {
                const float th = float(theta), ph = float(phi);
                const double diff = c.alignmentValues[v] - sampleSphereMap(c.targetMap, th, ph);
                // Counts each unmasked vertex, also one whose move is dropped near a pole further
                // down.
                sums.alignmentError += std::fabs(diff);
                const float tPlus = sampleSphereMap(c.targetMap, th + 1, ph);
                const float tMinus = sampleSphereMap(c.targetMap, std::max(th - 1, 0.0f), ph);
                const float pPlus = sampleSphereMap(c.targetMap, th, ph + 1);
                const float pMinus = sampleSphereMap(c.targetMap, th, ph - 1 < 0 ? ph - 1 + 360 : ph - 1);
                // The target direction lies uphill on the map, shifted by the difference across
                // two degrees. The sign of tanh(diff) then decides whether the vertex goes toward
                // it (its value exceeds the map's) or away.
                const double theta2 = theta + (tPlus - tMinus);
                const float sigma = float(std::sin(theta * kDegToRad));
                double phi2 = 0;
                // Circles of latitude shrink with the sine of the polar angle, hence the division;
                // at the poles it would blow up.
                if (std::fabs(sigma) > 0.0001f) {
                    phi2 = phi + (pPlus - pMinus) / sigma;
                    if (phi2 > 360)
                        phi2 -= 360;
                }
                if (theta2 >= 1 && theta2 <= 179) {
                    const double t2 = theta2 * kDegToRad, f2 = phi2 * kDegToRad;
                    const double Q[3] = {Ra * std::sin(t2) * std::cos(f2), Ra * std::sin(t2) * std::sin(f2),
                                         Ra * std::cos(t2)};
                    for (int k = 0; k < 3; ++k)
                        w[k] = Q[k] - d[k];
                    A = f.alignment * std::tanh(diff);
                }
            }
        }

        double S[3] = {0, 0, 0}, ws = 0;
        if (f.smoothing != 0 && computeDiffLength(c.terms, v, S))
            ws = f.smoothing;

        double L[3] = {0, 0, 0}, wl = 0;
        if (lengthTerm) {
            double meanLength = 0;
            // Still called with the sums while the force is paused; only the weight wl is 0 then.
            computeLengthForce(c.terms, v, meanLength, L, sums.distortionSum, sums.distortionCount);
            wl = lengthWeight;
            // A rejected length move drops this term alone; the others still move the vertex.
            if (p.acceptanceTest && wl != 0 && !isLengthReduced(c.terms, v, meanLength, L, wl))
                wl = 0;
        }

        double D[3];
        if (p.unfoldingMode) {
            const double nz = m.normalZ[size_t(v)];
            const bool push = p.leftHemisphere ? nz < 0.3 : nz > -0.3;
            double U[2] = {0, 0};
            if (push) {
                const double fu = p.unfoldingPushForce * f.push;
                const int k = code >= colorcode::kPaintBase && code < paintEnd ? (code - colorcode::kPaintBase) / 2 : -1;
                // The region vector is scaled to unit length and its second component negated: (3,
                // 4) pushes by 0.6 and -0.8 times fu. A zero vector gives no push.
                if (p.useRegionVectors && k >= 0 && k < int(p.regionVectors.size())) {
                    const double a = p.regionVectors[size_t(k)][0], b = p.regionVectors[size_t(k)][1];
                    double len = std::sqrt(a * a + b * b);
                    if (len == 0)
                        len = 1;
                    U[0] = fu * a / len;
                    U[1] = -fu * b / len;
                } else {
                    // Radial push, also for paint entries without a region vector.
                    const double r[2] = {px - p.unfoldingCenter[0], py - p.unfoldingCenter[1]};
                    const double len = std::sqrt(r[0] * r[0] + r[1] * r[1]);
                    if (len > 1) {
                        U[0] = fu * r[0] / len;
                        U[1] = fu * r[1] / len;
                    }
                }
            }
            // The push stays in the x-y plane, so z changes by smoothing and edge length only.
            D[0] = ws * S[0] + wl * L[0] + U[0];
            D[1] = ws * S[1] + wl * L[1] + U[1];
            D[2] = ws * S[2] + wl * L[2];
        } else if (p.alignmentMode && f.alignment != 0) {
            // Tested before the sphere branch, as both pulls can be on together; with the sphere
            // force off, R is 0.
            for (int k = 0; k < 3; ++k)
                D[k] = A * w[k] + R * e[k] + ws * S[k] + wl * L[k];
        } else if (p.sphereMode && f.sphere != 0) {
            for (int k = 0; k < 3; ++k)
                D[k] = R * e[k] + ws * S[k] + wl * L[k];
        } else {
            const double n[3] = {m.normalX[size_t(v)], m.normalY[size_t(v)], m.normalZ[size_t(v)]};
            for (int k = 0; k < 3; ++k)
                D[k] = G * n[k] + ws * S[k] + wl * L[k];
        }
        newX[v] = float(px + D[0]);
        newY[v] = float(py + D[1]);
        newZ[v] = float(pz + D[2]);
        // The sum of the absolute components, not the Euclidean length: a move of (1, 1, 1) counts
        // as 3. It is taken before any projection.
        sums.maxMove = std::max(sums.maxMove, std::fabs(D[0]) + std::fabs(D[1]) + std::fabs(D[2]));
    }

    // Covers the whole range, including vertices skipped above, which are therefore projected too.
    if (p.sphereProjection)
        for (int v = first; v < end; ++v)
            projectOntoSphere(p, newX[v], newY[v], newZ[v]);
}

void projectOntoSphere(const MorphingParameters& p, float& x, float& y, float& z)
{
    const double cx = p.sphereCenter[0], cy = p.sphereCenter[1], cz = p.sphereCenter[2];
    const double d[3] = {x - cx, y - cy, z - cz};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len == 0)
        return;
    // With centre 0 and radius 100, the point (3, 0, 4) has length 5 and lands on (60, 0, 80).
    x = float(cx + p.sphereRadius * d[0] / len);
    y = float(cy + p.sphereRadius * d[1] / len);
    z = float(cz + p.sphereRadius * d[2] / len);
}
