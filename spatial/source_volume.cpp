/*
 * Prepares a source volume for coregistration by sampling it on the anatomical grid and turning
 * the samples into bytes. sourceVolumeMatrix builds the mapping from centred grid positions to
 * centred source positions, sampleSourceOnGrid applies it and writes floats, and
 * functionalSourceBytes or amrSourceBytes converts those. NaN marks a grid voxel without a sample,
 * and both converters handle that mark before they do any arithmetic on the value.
 */
#include "spatial/source_volume.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

C3dMatrix mirrorZ()
{
    C3dMatrix f;
    f(2, 2) = -1.0f;
    return f;
}

}  // namespace

C3dMatrix sourceVolumeMatrix(const TransformationState& t, bool useCurrentMatrix, float fx, float fy, float fz)
{
    C3dMatrix m;
    if (useCurrentMatrix) {
        C3dMatrix inverse = t.trfMatrix;
        inverse.invertRotationTranslationMatrix();
        // The rightmost factor acts first: the inverse undoes the current transformation, then the
        // factors turn distances into source voxels; with fx = 0.25, 40 grid voxels become 10.
        m.Scale(fx, fy, fz);
        m = m * inverse;
    } else {
        // A stored scale of 256 means factor 1.
        m.Scale(t.scaleX / 256.0f, t.scaleY / 256.0f, t.scaleZ / 256.0f);
        m.Rotate(-t.rotationX, -t.rotationY, -t.rotationZ);
        m.Translate(-t.translationX, -t.translationY, -t.translationZ);
    }
    const int cm = t.createFMR3DMethod;
    // A mirror on the left flips the resulting source position, one on the right the position
    // going in. Both see centred coordinates, so the flip is about the middle of the slice axis.
    if (cm == 3 || cm == 23)
        m = mirrorZ() * m;
    if (cm == 13 || cm == 23)
        m = m * mirrorZ();
    return m * t.extraVMRTransf;
}

template <typename T>
void sampleSourceOnGrid(const VolumeView<T>& s, const C3dMatrix& m, const std::array<int, 3>& dims, int threads,
                        std::vector<float>& out)
{
    out.assign(size_t(dims[0]) * size_t(dims[1]) * size_t(dims[2]), std::numeric_limits<float>::quiet_NaN());
    const float g[3] = {float(dims[0] - 1) / 2.0f, float(dims[1] - 1) / 2.0f, float(dims[2] - 1) / 2.0f};
    const float c[3] = {float(s.dimX - 1) / 2.0f, float(s.dimY - 1) / 2.0f, float(s.dimZ - 1) / 2.0f};
    const float lastX = float(s.dimX - 1), lastY = float(s.dimY - 1), lastZ = float(s.dimZ - 1);
    const std::int64_t sy = s.dimX, sz = std::int64_t(s.dimX) * s.dimY;
    auto slices = [&](int first, int last) {
        for (int k = first; k < last; ++k)
            for (int j = 0; j < dims[1]; ++j) {
                const float v1 = float(j) - g[1], v2 = float(k) - g[2];
                float base[3];
                for (int r = 0; r < 3; ++r)
                    base[r] = m(r, 1) * v1 + m(r, 2) * v2 + m(r, 3) + c[r];
                // Each row belongs to one slice k, so workers with separate slice ranges write to
                // separate parts of out.
                float* row = out.data() + (std::int64_t(k) * dims[1] + j) * dims[0];
                for (int i = 0; i < dims[0]; ++i) {
                    const float v0 = float(i) - g[0];
                    const float qx = base[0] + m(0, 0) * v0, qy = base[1] + m(1, 0) * v0, qz = base[2] + m(2, 0) * v0;
                    // Strictly below the last index, so the +1 neighbours exist: with 64 columns
                    // qx stays under 63, x is at most 62 and p[1] is column 63. NaN fails too.
                    if (!(qx >= 0.0f && qy >= 0.0f && qz >= 0.0f && qx < lastX && qy < lastY && qz < lastZ))
                        continue;
                    const int x = int(qx), y = int(qy), z = int(qz);
                    const float fx = qx - float(x), fy = qy - float(y), fz = qz - float(z);
                    const float gx = 1.0f - fx, gy = 1.0f - fy, gz = 1.0f - fz;
                    const T* p = s.data + z * sz + y * sy + x;
                    row[i] = gz * (gy * (gx * float(p[0]) + fx * float(p[1])) +
                                   fy * (gx * float(p[sy]) + fx * float(p[sy + 1]))) +
                             fz * (gy * (gx * float(p[sz]) + fx * float(p[sz + 1])) +
                                   fy * (gx * float(p[sz + sy]) + fx * float(p[sz + sy + 1])));
                }
            }
    };
    (void)runSliceRanges(dims[2], threads, slices);
}

// The template body is in this .cpp, so a further voxel type needs its own line here to link.
template void sampleSourceOnGrid<std::int16_t>(const VolumeView<std::int16_t>&, const C3dMatrix&,
                                               const std::array<int, 3>&, int, std::vector<float>&);
template void sampleSourceOnGrid<unsigned char>(const VolumeView<unsigned char>&, const C3dMatrix&,
                                                const std::array<int, 3>&, int, std::vector<float>&);

void functionalSourceBytes(const std::vector<float>& samples, int threshold, int black, float stdDevScale,
                           bool invert, std::vector<unsigned char>& out)
{
    const size_t n = samples.size();
    std::vector<float> work(n, 0.0f);
    double sum = 0.0, squares = 0.0;
    std::int64_t count = 0;
    float lowest = std::numeric_limits<float>::max(), highest = std::numeric_limits<float>::lowest();
    for (size_t i = 0; i < n; ++i) {
        const float s = samples[i];
        if (!(s >= float(threshold)))
            continue;   // no sample, or background
        work[i] = std::trunc(s);
        lowest = std::min(lowest, work[i]);
        highest = std::max(highest, work[i]);
        if (s >= float(black)) {
            sum += s;
            squares += double(s) * s;
            ++count;
        }
    }
    double lo = 0.0, hi = 0.0;
    if (count > 0) {
        const double mean = sum / double(count);
        // Rounding can push the variance just below 0, where sqrt would give NaN.
        const double sd = std::sqrt(std::max(0.0, squares / double(count) - mean * mean));
        lo = mean - stdDevScale * sd;
        hi = mean + stdDevScale * sd;
    }
    if (!(hi > lo) && highest > lowest) {
        lo = lowest;   // no spread above the black level: the samples' own range
        hi = highest;
    }
    out.assign(n, 10);
    if (!(hi > lo))
        return;   // one value everywhere
    for (size_t i = 0; i < n; ++i) {
        // With a window of 100 to 300, a sample of 200 gives 107.5, cut to 107 and stored as 117;
        // inverted it is 108, stored as 118.
        const double c = std::clamp((double(work[i]) - lo) / (hi - lo) * 215.0, 0.0, 215.0);
        int b = int(c);
        // What lies at or below the window's bottom keeps byte 10, so it does not turn bright when
        // inverted.
        if (invert && b > 0)
            b = 215 - b;
        out[i] = static_cast<unsigned char>(b + 10);
    }
}

void amrSourceBytes(const std::vector<float>& samples, bool invert, std::vector<unsigned char>& out)
{
    out.assign(samples.size(), 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        float s = samples[i];
        if (std::isnan(s))
            continue;
        // Inverted, 21 becomes 204 and 200 becomes 25; the cut below 21 keeps dark surroundings
        // from turning bright.
        if (invert)
            s = s < 21.0f ? 0.0f : (s != 0.0f ? 225.0f - s : 0.0f);
        out[i] = static_cast<unsigned char>(std::clamp(std::floor(s + 0.5f), 0.0f, 225.0f));
    }
}
