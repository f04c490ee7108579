/*
 * Lays out seed points, follows each one both ways through the tensor field and gathers the
 * accepted fibres. trackFiberSeeds checks its input, then hands blocks of seeds to the workers,
 * which share one SeedTracker whose methods are const. For each seed the tracker runs two passes;
 * a pass takes a step, looks up the local axis by nearest voxel or trilinear sampling, applies the
 * stop rules and turns towards that axis. Each seed writes to its own result slot, and the slots
 * are gathered in order once the work is done.
 */
#include "diffusion/fiber_tracking.h"

#include "diffusion/tensor_volume.h"
#include "preprocessing/worker_pool.h"
#include "roi/voi_list.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct Vec
{
    float x = 0, y = 0, z = 0;
};

float dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float length(Vec a)
{
    return std::sqrt(dot(a, a));
}

// The sign of the returned vector has no meaning, as an eigenvector is an axis. Callers turn it to
// the side they travel.
Vec principal(const DiagonalizedTensor& t)
{
    return {t.eigenvector[0][0], t.eigenvector[0][1], t.eigenvector[0][2]};
}

ColorRGB colorOf(Vec v)
{
    const float c[3] = {v.x, v.y, v.z};
    return fiberDirectionColor(c);
}

// The integer grid the tracking box and the trilinear cells are measured on.
struct TrackingGrid
{
    // The voxel size is rounded to a whole number: 1.9 gives 2 and 2.5 gives 3. A size below 0.5
    // gives 0, which leaves a box with no inside, so no seed is accepted and trilinear never
    // divides by that 0.
    int r = 0;
    float oX = 0, oY = 0, oZ = 0;
    float bX = 0, bY = 0, bZ = 0;

    explicit TrackingGrid(const TensorVolume& t)
        : r(int(std::floor(t.voxelSizeX + 0.5))), oX(float(std::trunc(t.originX))), oY(float(std::trunc(t.originY))),
          oZ(float(std::trunc(t.originZ)))
    {
        bX = float(r * t.dimX) + oX;
        bY = float(r * t.dimY) + oY;
        bZ = float(r * t.dimZ) + oZ;
    }
    // Strictly inside on every axis (a NaN point is outside).
    bool inside(Vec p) const { return p.x > oX && p.x < bX && p.y > oY && p.y < bY && p.z > oZ && p.z < bZ; }
};

// Holds references to the volume, the parameters and the mask, so all three must outlive the
// tracker and stay unchanged while workers use it.
class SeedTracker
{
public:
    SeedTracker(const TensorVolume& t, const FiberTrackingParams& p, const FiberTargetMask& m)
        : m_t(t), m_p(p), m_mask(m), m_grid(t), m_stepLimit(fiberTrackingStepLimit(t, p.stepSize))
    {
    }

    // Gives no fibre when the seed lies outside the box or its voxel has too low an FA, or when a
    // target mask is set and neither pass reached it.
    std::optional<TrackedFiber> track(Point3D seed) const
    {
        const Vec p0{seed.x, seed.y, seed.z};
        int i = 0, j = 0, k = 0;
        if (!m_grid.inside(p0) || !nearestVoxel(p0, i, j, k) || fa(i, j, k) < m_p.faThreshold)
            return std::nullopt;
        const Vec e = principal(m_t.record(i, j, k));
        TrackedFiber f;
        f.forward = {seed};
        f.backward = {seed};
        f.forwardColors = {colorOf(e)};
        f.backwardColors = {colorOf(e)};
        // Both passes share this flag, so a target reached on one side accepts the whole fibre.
        bool hit = false;
        runPass(p0, e, e, f.forward, f.forwardColors, hit);
        runPass(p0, {-e.x, -e.y, -e.z}, e, f.backward, f.backwardColors, hit);
        if (m_mask.data && !hit)
            return std::nullopt;
        return f;
    }

private:
    float fa(int i, int j, int k) const { return m_t.faMap[size_t(m_t.faIndex(i, j, k))]; }

    // The voxel holding p, by the volume's own origin and voxel size.
    bool nearestVoxel(Vec p, int& i, int& j, int& k) const
    {
        const double fi = (double(p.x) - m_t.originX) / m_t.voxelSizeX;
        const double fj = (double(p.y) - m_t.originY) / m_t.voxelSizeY;
        const double fk = (double(p.z) - m_t.originZ) / m_t.voxelSizeZ;
        // The range is checked on the doubles, because converting NaN or a huge value to int is
        // undefined. Values between -1 and 0 count as voxel 0: with originX 10.7 the box starts at
        // 10, so a point at 10.5 is inside it, and a voxel size of 2 gives fi = -0.1.
        if (!(fi > -1.0 && fi < double(m_t.dimX) && fj > -1.0 && fj < double(m_t.dimY) && fk > -1.0 &&
              fk < double(m_t.dimZ)))
            return false;
        i = int(std::trunc(fi));
        j = int(std::trunc(fj));
        k = int(std::trunc(fk));
        return i >= 0 && i < m_t.dimX && j >= 0 && j < m_t.dimY && k >= 0 && k < m_t.dimZ;
    }

    // The trilinear sample at p of the vectors each voxel holds at its
    // centre; none outside the grid. The voxel holding p must reach the FA
    // threshold, as in nearest mode, so a fibre goes no further than the
    // bundle. Only corners whose own FA reaches it lend their axis (a voxel
    // too isotropic to go on into has no direction to steer by), each turned
    // to the side of d first, as an axis has no sign. Beyond the outermost
    // centres the outermost voxels stand for their neighbours.
    bool trilinear(Vec p, Vec d, int& i, int& j, int& k, Vec& v) const
    {
        const float r = float(m_grid.r);
        const float f[3] = {(p.x - m_grid.oX) / r, (p.y - m_grid.oY) / r, (p.z - m_grid.oZ) / r};
        const int dims[3] = {m_t.dimX, m_t.dimY, m_t.dimZ};
        int holding[3], lo[3], hi[3];
        float t[3];
        for (int a = 0; a < 3; ++a) {
            if (!(f[a] >= 0 && f[a] < float(dims[a])))
                return false;
            holding[a] = std::min(int(f[a]), dims[a] - 1);
            // A coordinate of 2.3 gives c = 1.8, so voxel 1 gets the weight 0.2 and voxel 2 gets
            // 0.8. At 0.2, below is -1 and both ends are clamped to voxel 0, which then takes the
            // full weight.
            const float c = f[a] - 0.5f;   // on the grid of the centres
            const int below = int(std::floor(c));
            t[a] = c - float(below);
            lo[a] = std::max(below, 0);
            hi[a] = std::min(below + 1, dims[a] - 1);
        }
        i = holding[0];
        j = holding[1];
        k = holding[2];
        // The negated comparison makes a NaN FA stop the fibre as well.
        if (!(fa(i, j, k) >= m_p.faThreshold))
            return false;
        Vec sum;
        // The three bits of c choose the high or low neighbour along x, y and z, so c = 5 means
        // high x, low y, high z. Weights of skipped corners are not shared out again, since the
        // sum is scaled to unit length below.
        for (int c = 0; c < 8; ++c) {
            const int ci = (c & 1) ? hi[0] : lo[0], cj = (c & 2) ? hi[1] : lo[1], ck = (c & 4) ? hi[2] : lo[2];
            const float w = ((c & 1) ? t[0] : 1 - t[0]) * ((c & 2) ? t[1] : 1 - t[1]) * ((c & 4) ? t[2] : 1 - t[2]);
            if (!(fa(ci, cj, ck) >= m_p.faThreshold))
                continue;
            Vec e = principal(m_t.record(ci, cj, ck));
            // Without this turn, two neighbours with nearly the same axis but opposite signs would
            // cancel each other out.
            if (dot(e, d) < 0)
                e = {-e.x, -e.y, -e.z};
            sum.x += w * e.x;
            sum.y += w * e.y;
            sum.z += w * e.z;
        }
        const float len = length(sum);
        // A sum this short has no usable direction, and dividing by its length would blow up
        // rounding noise.
        if (!(len >= 1e-6f))
            return false;
        v = {sum.x / len, sum.y / len, sum.z / len};
        return true;
    }

    bool inTarget(Vec p) const
    {
        const int mx = int(std::trunc(p.x + 0.5f)), my = int(std::trunc(p.y + 0.5f)), mz = int(std::trunc(p.z + 0.5f));
        if (mx < 0 || mx >= m_mask.dimX || my < 0 || my >= m_mask.dimY || mz < 0 || mz >= m_mask.dimZ)
            return false;
        // The products are formed in size_t so that a large mask can't overflow int.
        const size_t index = size_t(mx) + size_t(my) * size_t(m_mask.dimX) +
                             size_t(mz) * size_t(m_mask.dimX) * size_t(m_mask.dimY);
        return m_mask.data[index] != 0;
    }

    // Expects d as a unit vector; prev is the axis that colours the next point. A point outside
    // the box or below the FA threshold is not stored. A point whose axis fails the projection or
    // angle rule is stored already, and the pass ends on it.
    void runPass(Vec p, Vec d, Vec prev, std::vector<Point3D>& points, std::vector<ColorRGB>& colors, bool& hit) const
    {
        const bool interpolate = m_p.interpolation == 1;
        for (int step = 0; step < m_stepLimit; ++step) {
            p = {p.x + m_p.stepSize * d.x, p.y + m_p.stepSize * d.y, p.z + m_p.stepSize * d.z};
            if (!m_grid.inside(p))
                return;
            int i = 0, j = 0, k = 0;
            Vec v;
            if (interpolate) {
                if (!trilinear(p, d, i, j, k, v))
                    return;
            } else if (!nearestVoxel(p, i, j, k) || fa(i, j, k) < m_p.faThreshold) {
                return;
            }
            if (m_mask.data && inTarget(p))
                hit = true;
            points.push_back({p.x, p.y, p.z});
            // The colour comes from the axis found at the point before. The first new point
            // therefore repeats the seed's colour.
            colors.push_back(colorOf(prev));
            // In trilinear mode too, the colour follows the axis of the voxel holding p, while v
            // does the steering.
            prev = principal(m_t.record(i, j, k));
            if (!interpolate) {
                v = prev;
                if (!(length(v) >= 1e-6f))
                    return;   // a voxel without tensor gives no direction
            }
            // Projecting d onto the axis also turns the axis to the side of travel. With d = (1,
            // 0, 0) and v = (-0.8, 0.6, 0), a is -0.8, w is (0.64, -0.48, 0), L is 0.8 and u is
            // (0.8, -0.6, 0). The turn is then about 36.9 degrees, which passes the default
            // limits.
            const float a = dot(d, v);
            const Vec w{a * v.x, a * v.y, a * v.z};
            const float L = length(w);
            if (L < m_p.projectionThreshold || !(L > 0))
                return;
            const Vec u{w.x / L, w.y / L, w.z / L};
            // Rounding can push the product just above 1, where acos returns NaN. The angle test
            // below would let NaN through, hence the clamp.
            const double c = std::clamp(double(dot(d, u)), -1.0, 1.0);
            const float theta = float(std::acos(c) * 57.29578);
            if (theta > m_p.angleThreshold)
                return;
            // An inertia of 0 follows the new axis fully, and 1 keeps the first direction, giving
            // a straight line. The blend is shorter than 1 whenever the two differ, so it is
            // scaled back to keep each step stepSize long.
            const float keep = m_p.inertia, take = 1 - m_p.inertia;
            Vec nd{keep * d.x + take * u.x, keep * d.y + take * u.y, keep * d.z + take * u.z};
            const float nl = length(nd);
            if (!(nl > 0))
                return;
            d = {nd.x / nl, nd.y / nl, nd.z / nl};
        }
    }

    const TensorVolume& m_t;
    const FiberTrackingParams& m_p;
    const FiberTargetMask& m_mask;
    TrackingGrid m_grid;
    // Bounds each pass, so a fibre that runs in a closed loop still ends.
    int m_stepLimit;
};

}  // namespace

ColorRGB fiberDirectionColor(const float v[3])
{
    // Dropping the sign gives an axis the same colour whichever way it points. A component of 0.5
    // gives 127.
    const auto channel = [](float a) { return std::uint8_t(std::clamp(std::trunc(std::fabs(a) * 255.0f), 0.0f, 255.0f)); };
    return {channel(v[2]), channel(v[0]), channel(v[1])};
}

std::vector<Point3D> fiberSeedGrid(const std::vector<Point3D>& centres, float seedRange, float seedDensity)
{
    float h = seedRange * 0.5f, s = 0;
    // A density of 1 or less, a tiny range or a NaN leaves just the centre itself: h = 0 lets each
    // loop run once.
    if (!(seedDensity > 1) || !(h >= 0.001f)) {
        h = 0;
        s = 1;
    } else {
        // A range of 1 with density 3 gives h = 0.5 and s = 0.5, so each axis takes c - 0.5, c and
        // c + 0.5.
        s = seedRange / (seedDensity - 1);
    }
    // At most density + 1 values per axis, even where adding s no longer
    // changes a large coordinate.
    const int most = h > 0 ? int(std::min(seedDensity, 1000.0f)) + 1 : 1;
    std::vector<Point3D> seeds;
    for (const Point3D& c : centres) {
        int nz = 0;
        for (float z = c.z - h; z <= c.z + h && nz < most; z += s, ++nz) {
            int ny = 0;
            for (float y = c.y - h; y <= c.y + h && ny < most; y += s, ++ny) {
                int nx = 0;
                for (float x = c.x - h; x <= c.x + h && nx < most; x += s, ++nx)
                    seeds.push_back({x, y, z});
            }
        }
    }
    return seeds;
}

std::vector<Point3D> voiSeedCentres(const VoiList& list, int voi, const AcPoint& talairachCentre, bool radiological)
{
    std::vector<Point3D> centres;
    if (voi < 0 || voi >= list.nrOfVOIs)
        return centres;
    for (const VoiVoxel& v : voiInternalVoxels(list, voi, talairachCentre, radiological))
        centres.push_back({float(v.x), float(v.y), float(v.z)});
    return centres;
}

int fiberTrackingStepLimit(const TensorVolume& t, float stepSize)
{
    const TrackingGrid g(t);
    // For a box of 256 along each edge and a step of 0.5, edges is 768 and the limit is 4 * 768 /
    // 0.5 + 1 = 6145.
    const double edges = double(g.bX - g.oX) + double(g.bY - g.oY) + double(g.bZ - g.oZ);
    if (!(stepSize > 0))
        return 0;
    // The clamp comes before the conversion, so a minute step size can't overflow int.
    return int(std::clamp(std::ceil(4.0 * edges / double(stepSize)) + 1.0, 1.0, 1.0e8));
}

bool trackFiberSeeds(const TensorVolume& tensors, const FiberTrackingParams& params, const std::vector<Point3D>& seeds,
                     const FiberTargetMask& target, WorkerPool* pool, std::vector<TrackedFiber>& fibres, QString& why)
{
    // Old content is dropped first, so a refused call also leaves the list empty.
    fibres.clear();
    if (!(params.stepSize > 0)) {
        why = QStringLiteral("the step size must be greater than 0");
        return false;
    }
    if (!(params.inertia >= 0 && params.inertia <= 1)) {
        why = QStringLiteral("the inertia must lie between 0 and 1");
        return false;
    }
    // The map size is compared with the voxel count because the tracker reads faMap without a
    // bounds check.
    if (!tensors.hasFAMap() || qint64(tensors.faMap.size()) != tensors.voxelCount() ||
        qint64(tensors.data.size()) != tensors.voxelCount()) {
        why = QStringLiteral("the tensor volume has no FA map");
        return false;
    }
    if (target.data && (target.dimX <= 0 || target.dimY <= 0 || target.dimZ <= 0)) {
        why = QStringLiteral("the target mask has no size");
        return false;
    }
    const SeedTracker tracker(tensors, params, target);
    // All slots exist before the work starts. Workers write to different elements and need no
    // lock.
    std::vector<std::optional<TrackedFiber>> perSeed(seeds.size());
    // Blocks of seeds taken by the threads as they come free (fibres differ
    // in length). Every seed is tracked alone.
    constexpr size_t kBlock = 32;
    // Rounds up, so 70 seeds make 3 blocks and the last one holds 6.
    const size_t blocks = (seeds.size() + kBlock - 1) / kBlock;
    const auto work = [&](int first, int end) {
        for (size_t b = size_t(first); b < size_t(end); ++b)
            for (size_t s = b * kBlock; s < std::min(seeds.size(), (b + 1) * kBlock); ++s)
                perSeed[s] = tracker.track(seeds[s]);
    };
    // A single block, or a call without a pool, runs on the calling thread. The gathering below
    // relies on run() coming back only when every block is done.
    if (pool && blocks > 1)
        pool->run(int(blocks), work);
    else
        work(0, int(blocks));
    for (auto& f : perSeed)
        if (f)
            fibres.push_back(std::move(*f));
    return true;
}
