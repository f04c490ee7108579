/*
 * Estimates the rigid motion between two volumes and resamples a volume with it. fitRigidMotion
 * runs the loop: it hands a MotionFitEngine to the step routine of the numerics, through which the
 * source is resliced with trial parameters and the derivative volumes are filled, and then judges
 * from the error per voxel whether another step is worthwhile. resliceVolume does the resampling
 * for the trials and can be called on its own for the final correction. Rows are shared out over a
 * WorkerPool when one is given, arranged so that the split does not change the result. An engine
 * holds the state of one fit and must not serve two at once.
 */
#include "preprocessing/motion_correction.h"

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/numerics/nr_arrays.h"
#include "preprocessing/worker_pool.h"
#include "spatial/resampling_kernels.h"

#include <algorithm>
#include <cmath>

namespace {

// Without a pool the whole range runs at once on the calling thread, so work must give the same
// result for one piece as for many.
void runRows(WorkerPool* pool, int n, const std::function<void(int, int)>& work)
{
    if (pool)
        pool->run(n, work);
    else
        work(0, n);
}

// sin(pi d) / (pi d) with a Hann window of half-width 4.
inline float sincWeight(float d)
{
    constexpr float kPi = 3.14159265358979f;
    const float a = kPi * d;
    // Avoids 0 / 0 at the centre, where the limit is 1. Elsewhere, d = 0.5 gives 0.6366 from the
    // sinc times 0.9619 from the window, about 0.612.
    if (std::fabs(a) < 0.00001f)
        return 1.0f;
    return std::sin(a) / a * 0.5f * (1.0f + std::cos(a / 4.0f));
}

struct SincTable
{
    std::vector<SincOffset> offsets = enumerateSincNeighborhood(3);
};

const SincTable& sincTable()
{
    // Built on the first call and shared read-only afterwards; the language makes this
    // initialisation safe when several threads arrive together.
    static const SincTable table;
    return table;
}

} // namespace

void resliceVolume(const std::int16_t* source, std::int16_t* destination, const MotionGeometry& g,
                   const MotionParameters& p, MotionInterpolation interpolation, WorkerPool* pool)
{
    // The matrix is applied to destination positions and yields source positions, so each output
    // voxel is written exactly once and no holes can appear.
    C3dMatrix m;
    m.Translate(-p[0], -p[1], -p[2]);
    m.Rotate(p[3], p[4], p[5]);
    const int nx = g.nx, ny = g.ny, nz = g.nz;
    // Rotation is about the middle of the sample grid: 64 columns have their centre at 31.5,
    // between two samples.
    const float cx = float(nx - 1) / 2.0f, cy = float(ny - 1) / 2.0f, cz = float(nz - 1) / 2.0f;
    const std::int64_t plane = std::int64_t(nx) * ny;
    const std::vector<SincOffset>& offsets = sincTable().offsets;

    // Rows are numbered through all slices: with ny = 64, row 130 is y = 2 of slice 2. A row
    // writes only its own nx samples and the source is only read, so source and destination must
    // not overlap.
    runRows(pool, ny * nz, [&](int r0, int r1) {
        for (int row = r0; row < r1; ++row) {
            const int z = row / ny, y = row % ny;
            std::int16_t* out = destination + std::int64_t(z) * plane + std::int64_t(y) * nx;
            const float py = (float(y) - cy) * g.voxelY;
            const float pz = (float(z) - cz) * g.voxelZ;
            for (int x = 0; x < nx; ++x) {
                const float px = (float(x) - cx) * g.voxelX;
                const float qx = m(0, 0) * px + m(0, 1) * py + m(0, 2) * pz + m(0, 3);
                const float qy = m(1, 0) * px + m(1, 1) * py + m(1, 2) * pz + m(1, 3);
                const float qz = m(2, 0) * px + m(2, 1) * py + m(2, 2) * pz + m(2, 3);
                // Back from mm to sample indices. With nx = 64 and 3.5 mm voxels, x = 0 lies at
                // -110.25 mm, and without motion -110.25 / 3.5 + 31.5 returns to 0.
                const float X = qx / g.voxelX + cx;
                const float Y = qy / g.voxelY + cy;
                const float Z = qz / g.voxelZ + cz;
                if (interpolation == MotionInterpolation::Trilinear) {
                    const float fx0 = std::floor(X), fy0 = std::floor(Y), fz0 = std::floor(Z);
                    // Both corners along each axis must exist. At X = 63 with nx = 64 the upper
                    // corner would be 64, so even this exact hit on the last sample goes to the
                    // nearest-sample branch.
                    if (fx0 >= 0.0f && fx0 + 1.0f < float(nx) && fy0 >= 0.0f && fy0 + 1.0f < float(ny) && fz0 >= 0.0f &&
                        fz0 + 1.0f < float(nz)) {
                        const int x0 = int(fx0), y0 = int(fy0), z0 = int(fz0);
                        const float fx = X - fx0, fy = Y - fy0, fz = Z - fz0;
                        const std::int16_t* s = source + std::int64_t(z0) * plane + std::int64_t(y0) * nx + x0;
                        const float v000 = s[0], v100 = s[1], v010 = s[nx], v110 = s[nx + 1];
                        const float v001 = s[plane], v101 = s[plane + 1], v011 = s[plane + nx],
                                    v111 = s[plane + nx + 1];
                        const float v = (1 - fx) * (1 - fy) * (1 - fz) * v000 + fx * (1 - fy) * (1 - fz) * v100 +
                                        (1 - fx) * fy * (1 - fz) * v010 + fx * fy * (1 - fz) * v110 +
                                        (1 - fx) * (1 - fy) * fz * v001 + fx * (1 - fy) * fz * v101 +
                                        (1 - fx) * fy * fz * v011 + fx * fy * fz * v111;
                        // The eight weights are not negative and sum to 1, so the value stays
                        // within the range of its neighbours and needs no clamp before the cast.
                        out[x] = std::int16_t(v);
                    } else {
                        // Nearest sample: truncation toward zero of position + 0.5.
                        const float ax = X + 0.5f, ay = Y + 0.5f, az = Z + 0.5f;
                        // Truncation toward zero makes the bounds uneven: X = -1.2 gives -0.7 and
                        // still takes sample 0, while with nx = 64 X = 63.6 gives 64.1 and yields
                        // 0.
                        if (ax > -1.0f && ax < float(nx) && ay > -1.0f && ay < float(ny) && az > -1.0f &&
                            az < float(nz)) {
                            const int xi = int(ax), yi = int(ay), zi = int(az);
                            out[x] = source[std::int64_t(zi) * plane + std::int64_t(yi) * nx + xi];
                        } else {
                            out[x] = 0;
                        }
                    }
                    continue;
                }
                // Windowed sinc over the 63 neighbours that lie inside.
                const float fix = std::floor(X + 0.5f), fiy = std::floor(Y + 0.5f), fiz = std::floor(Z + 0.5f);
                // Checked before the conversion, since turning a float outside the int range into
                // an int is undefined. The negated form also sends NaN here.
                if (!(std::fabs(fix) < 1e6f && std::fabs(fiy) < 1e6f && std::fabs(fiz) < 1e6f)) {
                    out[x] = 0;
                    continue;
                }
                const int ix = int(fix), iy = int(fiy), iz = int(fiz);
                float wx[7], wy[7], wz[7];
                for (int k = -3; k <= 3; ++k) {
                    // The weight is a product of one factor per axis, so 21 evaluations serve the
                    // whole neighbourhood. Rounding to the nearest sample keeps the distances
                    // within about 3.5, inside the window's half-width of 4.
                    wx[k + 3] = sincWeight(X - float(ix + k));
                    wy[k + 3] = sincWeight(Y - float(iy + k));
                    wz[k + 3] = sincWeight(Z - float(iz + k));
                }
                float sum = 0.0f;
                for (const SincOffset& o : offsets) {
                    const int sx = ix + o.dx, sy = iy + o.dy, sz = iz + o.dz;
                    // The remaining weights are not rescaled for neighbours left out, so a
                    // constant image does not stay constant near the borders.
                    if (sx < 0 || sx >= nx || sy < 0 || sy >= ny || sz < 0 || sz >= nz)
                        continue;
                    sum += source[std::int64_t(sz) * plane + std::int64_t(sy) * nx + sx] * wx[o.dx + 3] * wy[o.dy + 3] *
                           wz[o.dz + 3];
                }
                // Sinc weights can be negative, so the sum may leave the range of the samples and
                // has to be limited before the cast.
                out[x] = sum <= 0.0f ? std::int16_t(0) : (sum >= 32767.0f ? std::int16_t(32767) : std::int16_t(sum));
            }
        }
    });
}

MotionFitEngine::MotionFitEngine(const MotionGeometry& geometry, const MotionFitOptions& options, WorkerPool* pool,
                                 MotionDerivativeVolumes derivatives)
    : m_geometry(geometry), m_options(options), m_pool(pool), m_derivatives(std::move(derivatives))
{
    for (std::vector<float>& d : m_derivatives)
        d.resize(size_t(geometry.voxels()), 0.0f); // cleared before every use
}

nr::MotionFitGrid MotionFitEngine::sliceGrid() const
{
    return {m_geometry.nx, m_geometry.ny, m_geometry.nz, m_options.stepX, m_options.stepY, m_options.stepZ};
}

// Reslices first, because the gradients are differences of the resliced samples in destination,
// not of the source. Afterwards the derivative volumes and the mean gradients belong to this set
// of trial parameters.
void MotionFitEngine::resliceSTCVolAndGradientsLevMrq(short* target, short* source, short* destination, float tx,
                                                      float ty, float tz, float rx, float ry, float rz)
{
    const MotionGeometry& g = m_geometry;
    resliceVolume(source, destination, g, {tx, ty, tz, rx, ry, rz}, m_options.estimation, m_pool);
    // Voxels that fail the threshold are skipped below; without clearing they would keep the
    // derivatives of an earlier trial.
    for (std::vector<float>& d : m_derivatives)
        std::fill(d.begin(), d.end(), 0.0f);

    const int nx = g.nx, ny = g.ny, nz = g.nz;
    // A step of 0 would keep the loops below from ever ending, hence at least 1.
    const int sx = std::max(1, m_options.stepX), sy = std::max(1, m_options.stepY), sz = std::max(1, m_options.stepZ);
    const std::int64_t plane = std::int64_t(nx) * ny;
    const int threshold = m_options.intensityThreshold;
    // The sampled rows, as units whose partial sums are added in row order.
    std::vector<std::pair<int, int>> rows;
    // The margins keep the neighbours one slice, row and column away inside the volume. With 30
    // slices z runs from 1 to 28; fewer than 3 slices leave no rows at all.
    for (int z = 1; z < nz - 1; z += sz)
        for (int y = 2; y < ny - 2; y += sy)
            rows.emplace_back(z, y);
    // One set of sums per row rather than per thread: floating-point addition depends on its
    // order, and this way the means are the same for any number of threads.
    std::vector<std::array<double, 7>> partial(rows.size(), std::array<double, 7>{});
    float* d[6];
    for (int k = 0; k < 6; ++k)
        d[k] = m_derivatives[size_t(k)].data();

    runRows(m_pool, int(rows.size()), [&](int u0, int u1) {
        for (int u = u0; u < u1; ++u) {
            const int z = rows[size_t(u)].first, y = rows[size_t(u)].second;
            std::array<double, 7>& sums = partial[size_t(u)];
            for (int x = 2; x < nx - 2; x += sx) {
                const std::int64_t i = std::int64_t(z) * plane + std::int64_t(y) * nx + x;
                if (target[i] <= threshold || destination[i] <= threshold)
                    continue;
                const float gX = float(2 * (int(destination[i + 1]) - int(destination[i - 1])));
                const float gY = float(2 * (int(destination[i + nx]) - int(destination[i - nx])));
                const float gZ = float(2 * (int(destination[i + plane]) - int(destination[i - plane])));
                const float cx = float(x - nx / 2) + tx;
                const float cy = float(y - ny / 2) + ty;
                const float cz = float(z - nz / 2) + tz;
                // Offset from the centre scaled by half the size, with offsets below 2 set to 0.
                // For nx = 64 and tx = 0, x = 48 gives 16 and kx = 0.5, while x = 33 gives 1 and
                // kx = 0.
                const float kx = std::fabs(cx) >= 2.0f ? 2.0f * cx / float(nx) : 0.0f;
                const float ky = std::fabs(cy) >= 2.0f ? 2.0f * cy / float(ny) : 0.0f;
                const float kz = std::fabs(cz) >= 2.0f ? 2.0f * cz / float(nz) : 0.0f;
                // The last three entries are the negated cross product of the scaled position (kx,
                // ky, kz) and the gradient.
                const float v[6] = {gX / 2.0f,         gY / 2.0f,         gZ / 2.0f,
                                    kz * gY - ky * gZ, kx * gZ - kz * gX, ky * gX - kx * gY};
                for (int k = 0; k < 6; ++k)
                    d[k][i] = v[k];
                // The translation means are taken from the doubled differences, so they are twice
                // the mean of the stored derivatives; the rotation means match theirs.
                sums[0] += gX;
                sums[1] += gY;
                sums[2] += gZ;
                sums[3] += v[3];
                sums[4] += v[4];
                sums[5] += v[5];
                sums[6] += 1.0;
            }
        }
    });
    std::array<double, 7> total{};
    for (const std::array<double, 7>& p : partial)
        for (size_t k = 0; k < 7; ++k)
            total[k] += p[k];
    for (int k = 0; k < 6; ++k)
        m_meanGradients[size_t(k)] = total[6] > 0.0 ? float(total[size_t(k)] / total[6]) : 0.0f;
}

bool fitRigidMotion(const std::int16_t* source, const std::int16_t* target, const MotionGeometry& geometry,
                    const MotionFitOptions& options, const MotionParameters& start, MotionFitResult& result,
                    const std::function<void(const MotionFitStep&)>& onStep, WorkerPool* pool,
                    const std::function<bool()>& stop, MotionFitWorkspace* workspace)
{
    result = MotionFitResult{};
    // The fitted values are copied only after a successful loop, so a false return leaves the
    // start values here.
    result.parameters = start;
    if (geometry.voxels() <= 0)
        return false;
    MotionFitWorkspace own;
    MotionFitWorkspace& ws = workspace ? *workspace : own;
    MotionFitEngine engine(geometry, options, pool, std::move(ws.derivatives));
    std::vector<std::int16_t> work = std::move(ws.work);
    work.resize(size_t(geometry.voxels()), 0); // every sample written by the reslice
    // Declared after engine and work, so its destructor runs while both still exist. During the
    // fit the workspace is empty and cannot be lent to a second one.
    struct GiveBack // the buffers go back to the workspace on every return
    {
        MotionFitWorkspace& ws;
        MotionFitEngine& engine;
        std::vector<std::int16_t>& work;
        ~GiveBack()
        {
            ws.derivatives = std::move(engine.derivatives());
            ws.work = std::move(work);
        }
    } giveBack{ws, engine, work};
    // The numerics count from 1, so a[0] is unused: a[1] to a[3] are the translations and a[4] to
    // a[6] the rotations. Every ia entry from 1 on is 1, so all six are fitted, even with force2D.
    double a[7] = {0.0, start[0], start[1], start[2], start[3], start[4], start[5]};
    int ia[7] = {0, 1, 1, 1, 1, 1, 1};
    double** covar = nr::dmatrix(1, 6, 1, 6);
    double** alpha = nr::dmatrix(1, 6, 1, 6);
    if (!covar || !alpha) {
        if (covar)
            nr::free_dmatrix(covar, 1, 6, 1, 6);
        if (alpha)
            nr::free_dmatrix(alpha, 1, 6, 1, 6);
        return false;
    }
    short* src = const_cast<short*>(source); // the step routines read source and target only
    short* ref = const_cast<short*>(target);
    double chisq = 0.0, lambda = -1.0, error = 0.0, previous = 0.0;
    bool ok = true;
    int it = 0;
    for (; it <= options.maxIterations; ++it) {
        if (stop && stop()) {
            ok = false;
            break;
        }
        // A negative lambda is the Numerical Recipes signal to set up the iteration; later steps
        // must pass on the value the routine left.
        if (it == 0)
            lambda = -1.0;
        if (!nr::mrqmin_stc(src, ref, work.data(), 0, a, ia, 6, covar, alpha, &chisq, &lambda, &engine) ||
            nr::g_Terminate) {
            result.terminated = nr::g_Terminate != 0;
            ok = false;
            break;
        }
        // Indices 3, 4 and 5 are tz, rx and ry. They are reset after each step, before the
        // parameters are reported.
        if (options.force2D)
            a[3] = a[4] = a[5] = 0.0;
        // Without fitted voxels the error keeps its last value; in the first step that is 0, which
        // ends the loop below.
        if (engine.fitVoxelCount() > 0)
            error = chisq / engine.fitVoxelCount();
        if (onStep) {
            MotionFitStep step;
            step.iteration = it;
            step.error = error;
            step.lambda = lambda;
            step.fitVoxels = engine.fitVoxelCount();
            step.meanGradients = engine.meanGradients();
            for (int k = 0; k < 6; ++k)
                step.parameters[size_t(k)] = float(a[k + 1]);
            onStep(step);
        }
        // Tested after onStep, so the step that met the singular matrix is still reported.
        if (nr::lastStepWasSingular()) {   // no step can be solved for: no further change
            result.singular = true;
            break;
        }
        // Stops when the error fell by less than 0.0001 or not at all, from the third step on:
        // 12.50004 followed by 12.50000 ends the fit at it = 2 but not at it = 1. A rise in the
        // error does not stop it.
        if ((previous >= error && previous - error < 0.0001 && it > 1) || error == 0.0)
            break;
        previous = error;
    }
    // A break at it = 2 means 3 steps. When the loop runs out, it is already one too far: with a
    // limit of 100 it is 101, and the cap gives 101 instead of 102.
    result.steps = std::min(it + 1, options.maxIterations + 1);
    if (ok) {
        lambda = 0.0;
        // Releases the step state; the covariance is not used (and is zero when singular).
        (void)nr::mrqMin(nullptr, ref, work.data(), 0, a, ia, 6, covar, alpha, &chisq, &lambda, &engine);
        if (options.force2D)
            a[3] = a[4] = a[5] = 0.0;
        for (int k = 0; k < 6; ++k)
            result.parameters[size_t(k)] = float(a[k + 1]);
    }
    nr::free_dmatrix(covar, 1, 6, 1, 6);
    nr::free_dmatrix(alpha, 1, 6, 1, 6);
    return ok;
}
