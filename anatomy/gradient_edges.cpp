/*
 * Turns a byte volume into an edge image in steps that the caller runs in order. The gradients are
 * computed first, while the volume still holds intensities; the magnitude step then overwrites the
 * box, and the suppression step thins that result using the same gradients. Each gradient
 * component comes from three one-dimensional passes that alternate between two float arrays, with
 * the kernel built from a FWHM in voxels. Grid and box are passed to each step and no state is
 * kept between calls. Two further functions find the bounds of bright voxels and halve a volume.
 */
#include "anatomy/gradient_edges.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Index = std::int64_t;

// One separable pass over the box along one axis: out = sum_i k[i] * in(p - r + i),
// where a position beyond the box on that axis reads the centre's value. The
// kernels are even (smoothing) or odd (derivative), so the two taps at +-t
// are summed as one: a constant line gives exactly 0 under the derivative.
struct PassKernel {
    // Held by reference, so the vector must outlive the PassKernel and any pass using it.
    const std::vector<float>& k;
    bool odd = false;
    int radius() const { return int(k.size() / 2); }
    // Weight of the pair at distance t >= 1 applied to the values ahead and behind.
    float pair(int t, float ahead, float behind) const
    {
        // Only the upper half of the kernel is read; the lower half is implied by odd or even
        // symmetry. A kernel with neither symmetry would give wrong sums.
        const float w = k[size_t(radius() + t)];
        return odd ? w * (ahead - behind) : w * (ahead + behind);
    }
};

// in and out must be different arrays: the taps behind x would otherwise read values already
// replaced.
void passAlongX(const float* in, float* out, const EdgeGrid& g, const EdgeBox& b, const PassKernel& kernel)
{
    const int r = kernel.radius();
    const float centreWeight = kernel.k[size_t(r)];
    for (int z = b.z0; z <= b.z1; ++z) {
        for (int y = b.y0; y <= b.y1; ++y) {
            const Index row = (Index(z) * g.dimY + y) * g.dimX;
            const float* src = in + row;
            float* dst = out + row;
            for (int x = b.x0; x <= b.x1; ++x) {
                float s = centreWeight * src[x];
                // When all taps fall inside the box, the per-tap bounds tests can be left out.
                // Both branches add the pairs in the same order.
                if (x - r >= b.x0 && x + r <= b.x1) {
                    for (int t = 1; t <= r; ++t)
                        s += kernel.pair(t, src[x + t], src[x - t]);
                } else {
                    for (int t = 1; t <= r; ++t)
                        s += kernel.pair(t, x + t <= b.x1 ? src[x + t] : src[x], x - t >= b.x0 ? src[x - t] : src[x]);
                }
                dst[x] = s;
            }
        }
    }
}

// Along y (axis 1) or z (axis 2): whole rows at a time, so the inner loop runs along x.
void passAlongRows(const float* in, float* out, const EdgeGrid& g, const EdgeBox& b, int axis,
                   const PassKernel& kernel)
{
    const int r = kernel.radius();
    const int n = b.x1 - b.x0 + 1;
    std::vector<float> acc(size_t(std::max(n, 0)));
    const Index stride = axis == 1 ? Index(g.dimX) : Index(g.dimX) * g.dimY;
    const int lo = axis == 1 ? b.y0 : b.z0;
    const int hi = axis == 1 ? b.y1 : b.z1;
    const float centreWeight = kernel.k[size_t(r)];
    for (int z = b.z0; z <= b.z1; ++z) {
        for (int y = b.y0; y <= b.y1; ++y) {
            const Index centre = (Index(z) * g.dimY + y) * g.dimX + b.x0;
            const int c = axis == 1 ? y : z;
            const float* mid = in + centre;
            for (int x = 0; x < n; ++x)
                acc[size_t(x)] = centreWeight * mid[x];
            for (int t = 1; t <= r; ++t) {
                // At the box border the centre row stands in for the missing one. The choice holds
                // for the whole row, which keeps the inner loops free of tests.
                const float* ahead = c + t <= hi ? mid + Index(t) * stride : mid;
                const float* behind = c - t >= lo ? mid - Index(t) * stride : mid;
                const float w = kernel.k[size_t(r + t)];
                if (kernel.odd) {
                    for (int x = 0; x < n; ++x)
                        acc[size_t(x)] += w * (ahead[x] - behind[x]);
                } else {
                    for (int x = 0; x < n; ++x)
                        acc[size_t(x)] += w * (ahead[x] + behind[x]);
                }
            }
            std::memcpy(out + centre, acc.data(), size_t(n) * sizeof(float));
        }
    }
}

void pass(const float* in, float* out, const EdgeGrid& g, const EdgeBox& b, int axis, const PassKernel& kernel)
{
    if (axis == 0)
        passAlongX(in, out, g, b, kernel);
    else
        passAlongRows(in, out, g, b, axis, kernel);
}

// Trilinear value of the copy at p; 0 when p's cell leaves the grid. The
// integer part is taken toward zero, so -0.5 reads cell 0 with weight 1.5.
float sampleTrilinear(const unsigned char* v, const EdgeGrid& g, float px, float py, float pz)
{
    const int ix = int(px), iy = int(py), iz = int(pz);
    // The upper test needs a further voxel on each axis, even for a whole-number position: with
    // dimX = 10, px = 9 returns 0, while px = 8.5 is the mean of voxels 8 and 9.
    if (ix < 0 || iy < 0 || iz < 0 || ix + 1 >= g.dimX || iy + 1 >= g.dimY || iz + 1 >= g.dimZ)
        return 0.0f;
    const float fx = px - float(ix), fy = py - float(iy), fz = pz - float(iz);
    const Index dy = g.dimX, dz = Index(g.dimX) * g.dimY;
    const unsigned char* c = v + Index(iz) * dz + Index(iy) * dy + ix;
    const float c00 = float(c[0]) * (1 - fx) + float(c[1]) * fx;
    const float c10 = float(c[dy]) * (1 - fx) + float(c[dy + 1]) * fx;
    const float c01 = float(c[dz]) * (1 - fx) + float(c[dz + 1]) * fx;
    const float c11 = float(c[dz + dy]) * (1 - fx) + float(c[dz + dy + 1]) * fx;
    return (c00 * (1 - fy) + c10 * fy) * (1 - fz) + (c01 * (1 - fy) + c11 * fy) * fz;
}

// exp(-x^2 / 2 sigma^2); a width of 0 or less leaves only the centre.
double gaussianWeight(double x, float sigma)
{
    // Written as a negation so that NaN is caught too; it also keeps a zero width, as from a FWHM
    // of 0, away from the division below.
    if (!(sigma > 0.0f))
        return x == 0.0 ? 1.0 : 0.0;
    return std::exp(-x * x / (2.0 * double(sigma) * double(sigma)));
}

}   // namespace

// Bounds only move inward, so a box entirely off the grid becomes empty, not a box at the border:
// x 12..20 with dimX = 10 gives 12..9. The passes do no clamping themselves and rely on the box
// lying within the grid.
EdgeBox clampEdgeBox(EdgeBox b, const EdgeGrid& g)
{
    b.x0 = std::max(b.x0, 0);
    b.y0 = std::max(b.y0, 0);
    b.z0 = std::max(b.z0, 0);
    b.x1 = std::min(b.x1, g.dimX - 1);
    b.y1 = std::min(b.y1, g.dimY - 1);
    b.z1 = std::min(b.z1, g.dimZ - 1);
    return b;
}

int gaussianKernelRadius(int fwhm)
{
    // The precision matters at ties. For FWHM 5 the product rounds to exactly 4.5 in single
    // precision and the radius is 5; the same product kept in double precision would stay just
    // below 4.5 and give 4.
    const float r = float(fwhm) * 0.5f * 1.8f;   // single precision, as the smoothing filters form it
    return int(std::floor(r + 0.5f));
}

float gaussianSigma(int fwhm)
{
    // FWHM 3 gives about 1.27, so its radius of 3 reaches about 2.4 sigma to each side.
    return float(double(fwhm) / std::sqrt(8.0 * std::log(2.0)));
}

std::vector<float> gaussianSmoothingKernel(int radius, float sigma)
{
    std::vector<float> k(size_t(2 * std::max(radius, 0) + 1));
    double sum = 0.0;
    for (size_t i = 0; i < k.size(); ++i) {
        const double x = double(int(i) - radius);
        k[i] = float(gaussianWeight(x, sigma));
        sum += double(k[i]);
    }
    // The sum is taken over the weights already rounded to float, the values actually being
    // scaled. For FWHM 1 the raw weights are 1/16, 1, 1/16 with sum 1.125, which become about
    // 0.056, 0.889, 0.056.
    for (float& w : k)
        w = sum > 0.0 ? float(double(w) / sum) : 0.0f;
    return k;
}

std::vector<float> gaussianDerivativeKernel(int radius, float sigma)
{
    std::vector<float> k(size_t(2 * std::max(radius, 0) + 1));
    for (size_t i = 0; i < k.size(); ++i) {
        const double x = double(int(i) - radius);
        k[i] = float(-x * gaussianWeight(x, sigma));
    }
    return k;
}

void computeGaussianGradients(const unsigned char* volume, const EdgeGrid& grid, const EdgeBox& box, int fwhm,
                              GradientComponents& gradients)
{
    const size_t n = size_t(grid.voxels());
    // Built locally and moved out at the end, so gradients keeps its old content if an allocation
    // throws. Together with work this takes four floats, 16 bytes, per voxel of the grid.
    GradientComponents result;
    for (std::vector<float>& c : result)
        c.assign(n, 0.0f);
    std::vector<float> work(n);
    if (!box.isEmpty()) {
        const int r = gaussianKernelRadius(fwhm);
        const float sigma = gaussianSigma(fwhm);
        const std::vector<float> g = gaussianSmoothingKernel(r, sigma);
        const std::vector<float> d = gaussianDerivativeKernel(r, sigma);
        // The derivative along the component's axis, then smoothing along the others.
        static constexpr int kOrder[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};
        for (int c = 0; c < 3; ++c) {
            // Refilled for each component because the second pass overwrites work. Outside the box
            // work keeps the plain volume values, which do no harm: the passes neither read nor
            // write there, and map stays 0.
            std::transform(volume, volume + n, work.begin(), [](unsigned char v) { return float(v); });
            float* map = result[size_t(c)].data();
            pass(work.data(), map, grid, box, kOrder[c][0], PassKernel{d, true});
            pass(map, work.data(), grid, box, kOrder[c][1], PassKernel{g, false});
            pass(work.data(), map, grid, box, kOrder[c][2], PassKernel{g, false});
        }
    }
    gradients = std::move(result);
}

void writeGradientMagnitude(const GradientComponents& gradients, const EdgeGrid& grid, const EdgeBox& box,
                            unsigned char* volume)
{
    if (box.isEmpty())
        return;
    const float* gx = gradients[0].data();
    const float* gy = gradients[1].data();
    const float* gz = gradients[2].data();
    auto forBox = [&](auto&& f) {
        for (int z = box.z0; z <= box.z1; ++z)
            for (int y = box.y0; y <= box.y1; ++y) {
                const Index row = (Index(z) * grid.dimY + y) * grid.dimX;
                for (int x = box.x0; x <= box.x1; ++x)
                    f(row + x);
            }
    };
    auto squared = [&](Index i) {
        return double(gx[i]) * gx[i] + double(gy[i]) * gy[i] + double(gz[i]) * gz[i];
    };
    // The largest value must be known before any voxel can be scaled, hence two scans. Squares are
    // compared so that the first scan needs a single root at its end.
    double largest = 0.0;
    forBox([&](Index i) { largest = std::max(largest, squared(i)); });
    const double root = std::sqrt(largest);
    forBox([&](Index i) {
        // No gradient anywhere in the box: every voxel becomes 0.
        const double e = root > 0.0 ? std::trunc(std::sqrt(squared(i)) / root * 225.0 + 0.5) : 0.0;
        volume[i] = e > 225.0 ? 225 : (e <= 0.0 ? 0 : (unsigned char)(e));
    });
}

void suppressNonMaxima(unsigned char* volume, const EdgeGrid& grid, const EdgeBox& box,
                       const GradientComponents& gradients, const unsigned char* mask)
{
    if (box.isEmpty())
        return;
    auto forBox = [&](auto&& f) {
        for (int z = box.z0; z <= box.z1; ++z)
            for (int y = box.y0; y <= box.y1; ++y) {
                const Index row = (Index(z) * grid.dimY + y) * grid.dimX;
                for (int x = box.x0; x <= box.x1; ++x)
                    f(row + x, x, y, z);
            }
    };
    if (mask)
        forBox([&](Index i, int, int, int) {
            if (mask[i] != 0)
                volume[i] = 0;
        });
    // Taken after masking, so a masked voxel reads as 0 and cannot suppress its neighbours.
    // Reading from the copy also makes the result independent of the scan order.
    const std::vector<unsigned char> copy(volume, volume + grid.voxels());
    forBox([&](Index i, int x, int y, int z) {
        const int v = copy[size_t(i)];
        if (v <= 1)
            return;
        const float gx = gradients[0][size_t(i)], gy = gradients[1][size_t(i)], gz = gradients[2][size_t(i)];
        const float m = std::max({std::fabs(gx), std::fabs(gy), std::fabs(gz)});
        if (!(m > 0.0f))
            return;
        // Dividing by the largest component makes the step reach the next voxel layer on the
        // dominant axis: gradient (-2, 1, 0) steps by (-1, 0.5, 0).
        const float sx = gx / m, sy = gy / m, sz = gz / m;
        const float fx = float(x), fy = float(y), fz = float(z);
        // Both directions are tried, so the gradient's sign does not matter. The comparison is
        // strict: two equal voxels side by side across an edge both stay.
        if (sampleTrilinear(copy.data(), grid, fx + sx, fy + sy, fz + sz) > float(v) ||
            sampleTrilinear(copy.data(), grid, fx - sx, fy - sy, fz - sz) > float(v))
            volume[i] = 0;
    });
}

EdgeBox enclosingBoundingBox(const unsigned char* volume, const EdgeGrid& grid, int threshold)
{
    // 4096 and 0 mark bounds not yet set; those still at these values after the scan are replaced
    // by 1 and dim - 2.
    int from[3] = {4096, 4096, 4096};
    int to[3] = {0, 0, 0};
    const int dims[3] = {grid.dimX, grid.dimY, grid.dimZ};
    const unsigned char* v = volume;
    for (int z = 0; z < grid.dimZ; ++z)
        for (int y = 0; y < grid.dimY; ++y)
            for (int x = 0; x < grid.dimX; ++x, ++v) {
                // Skipping here keeps v in step with x, y and z, since the loop header advances
                // it.
                if (int(*v) <= threshold)
                    continue;
                const int c[3] = {x, y, z};
                for (int a = 0; a < 3; ++a) {
                    if (c[a] < from[a])
                        from[a] = std::max(c[a], 1);
                    else if (c[a] > to[a])
                        to[a] = std::min(c[a], dims[a] - 2);
                }
            }
    for (int a = 0; a < 3; ++a) {
        if (from[a] == 4096)
            from[a] = 1;
        if (to[a] == 0)
            to[a] = dims[a] - 2;
    }
    return EdgeBox{from[0], to[0], from[1], to[1], from[2], to[2]};
}

std::vector<unsigned char> subsampledByTwo(const unsigned char* volume, const EdgeGrid& grid, EdgeGrid& halved)
{
    // Set first, as its voxel count sizes the level. An odd dimension loses its last layer: 5
    // becomes 2, reading positions 0 and 2. A dimension of 1 becomes 0 and the level is empty.
    halved = {grid.dimX / 2, grid.dimY / 2, grid.dimZ / 2};
    std::vector<unsigned char> level(size_t(std::max<std::int64_t>(halved.voxels(), 0)));
    size_t i = 0;
    for (int z = 0; z < halved.dimZ; ++z)
        for (int y = 0; y < halved.dimY; ++y) {
            const unsigned char* row = volume + (std::int64_t(2 * z) * grid.dimY + 2 * y) * grid.dimX;
            for (int x = 0; x < halved.dimX; ++x)
                level[i++] = row[2 * x];
        }
    return level;
}
