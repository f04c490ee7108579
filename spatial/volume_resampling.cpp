/*
 * Works out where each target voxel lies in the source volume and fills the target by sampling
 * there. The geometry builders store one table of positions per axis and, where needed, a matrix
 * with two centres; resampleVolume combines them voxel by voxel. Talairach scaling treats each
 * axis on its own, which is why tables are enough for it. A matrix can be added to a finished
 * Talairach geometry, so that call comes after the builder and before the resampling.
 */
#include "spatial/volume_resampling.h"

#include "foundation/numeric_helpers.h"
#include "spatial/tal_file.h"

#include <cstdint>
#include <memory>

namespace {

std::vector<float> ramp(int n)
{
    // A negative size is raised to 0 before the cast, as it would otherwise become a huge unsigned
    // length. The result is then empty.
    std::vector<float> v(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = float(i);
    return v;
}

int coord(const TalairachPoint& p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

}  // namespace

ResampleGeometry affineGeometry(int tx, int ty, int tz, const C3dMatrix& m, int sx, int sy, int sz)
{
    ResampleGeometry g;
    g.ax = ramp(tx);
    g.ay = ramp(ty);
    g.az = ramp(tz);
    g.useMatrix = true;
    g.matrix = m;
    const int t[3] = {tx, ty, tz}, s[3] = {sx, sy, sz};
    // A centre lies half a voxel off for even sizes: 256 voxels have theirs at 127.5 and 181
    // voxels at 90. With an identity matrix target voxel 0 then comes from source position 0 -
    // 127.5 + 90 = -37.5, outside the source.
    for (int a = 0; a < 3; ++a) {
        g.centreIn[a] = float(t[a] - 1) / 2.0f;
        g.centreOut[a] = float(s[a] - 1) / 2.0f;
    }
    return g;
}

// Scales the distance from AC by the ratio of the landmark distance to the atlas distance. On axis
// 2, with talAC.z = 120 and talLP.z = 154, t = 162 gives 120 + 34 / 68 * 34 = 137.
float talairachToAcpc(const TalairachLandmarks& m, int axis, int t)
{
    const float ac = float(coord(m.talAC, axis));
    // X has three pieces because PC lies between AC and PP. The pieces join at t = 151 only while
    // AC_PC equals 151 - 128 = 23.
    if (axis == 0) {
        if (t <= 128)
            return ac - float(m.talAC.x - m.talAP.x) / float(AP_AC) * float(128 - t);
        if (t <= 151)
            return ac + float(m.talPC.x - m.talAC.x) / float(AC_PC) * float(t - 128);
        return float(m.talPC.x) + float(m.talPP.x - m.talPC.x) / float(PC_PP) * float(t - 151);
    }
    if (axis == 1)
        return t <= 128 ? ac - float(m.talAC.y - m.talSP.y) / float(SP_AC) * float(128 - t)
                        : ac + float(m.talIP.y - m.talAC.y) / float(IP_AC) * float(t - 128);
    return t <= 128 ? ac - float(m.talAC.z - m.talRP.z) / 68.0f * float(128 - t)
                    : ac + float(m.talLP.z - m.talAC.z) / 68.0f * float(t - 128);
}

// Inverts talairachToAcpc piece by piece, choosing the piece by the landmark position instead of
// 128 or 151. In the example there, v = 137 gives 128 + 68 / 34 * 17 = 162. The landmark distances
// are divisors here, so neighbouring landmarks must differ along the axis. Constants such as 68
// have to stay the same in both functions.
float acpcToTalairach(const TalairachLandmarks& m, int axis, int v)
{
    // The ratio in single precision, product and sum in double.
    const int ac = coord(m.talAC, axis);
    if (axis == 0) {
        if (v <= ac)
            return float(128.0 - double(float(AP_AC) / float(ac - m.talAP.x)) * double(ac - v));
        if (v <= m.talPC.x)
            return float(128.0 + double(float(AC_PC) / float(m.talPC.x - ac)) * double(v - ac));
        return float(151.0 + double(float(PC_PP) / float(m.talPP.x - m.talPC.x)) * double(v - m.talPC.x));
    }
    if (axis == 1)
        return v <= ac ? float(128.0 - double(float(SP_AC) / float(ac - m.talSP.y)) * double(ac - v))
                       : float(128.0 + double(float(IP_AC) / float(m.talIP.y - ac)) * double(v - ac));
    return v <= ac ? float(128.0 - double(68.0f / float(ac - m.talRP.z)) * double(ac - v))
                   : float(128.0 + double(68.0f / float(m.talLP.z - ac)) * double(v - ac));
}

// Leaves useMatrix off, so the table entries are the source positions themselves.
ResampleGeometry talairachGeometry(const TalairachLandmarks& marks, int n)
{
    ResampleGeometry g;
    std::vector<float>* axes[3] = {&g.ax, &g.ay, &g.az};
    for (int a = 0; a < 3; ++a) {
        axes[a]->resize(size_t(n));
        for (int t = 0; t < n; ++t)
            (*axes[a])[size_t(t)] = talairachToAcpc(marks, a, t);
    }
    return g;
}

// Keeps the axis tables and replaces a matrix already set instead of multiplying with it. The one
// centre c serves all three axes, which suits a cube.
void applyMatrixAfterTalairach(ResampleGeometry& g, const C3dMatrix& m, float c, int sx, int sy, int sz)
{
    g.useMatrix = true;
    g.matrix = m;
    const int s[3] = {sx, sy, sz};
    for (int a = 0; a < 3; ++a) {
        g.centreIn[a] = c;
        g.centreOut[a] = float(s[a] - 1) / 2.0f;
    }
}

ResampleGeometry inverseTalairachGeometry(const TalairachLandmarks& marks, int tx, int ty, int tz)
{
    ResampleGeometry g;
    std::vector<float>* axes[3] = {&g.ax, &g.ay, &g.az};
    const int n[3] = {tx, ty, tz};
    for (int a = 0; a < 3; ++a) {
        axes[a]->resize(size_t(n[a]));
        for (int v = 0; v < n[a]; ++v)
            (*axes[a])[size_t(v)] = acpcToTalairach(marks, a, v);
    }
    return g;
}

template <typename T>
bool resampleVolume(const VolumeView<T>& source, const ResampleGeometry& g, const ResampleRun& run, T* target)
{
    const int nx = int(g.ax.size()), ny = int(g.ay.size()), nz = int(g.az.size());
    std::unique_ptr<SincKernel> sinc;
    if (run.policy.method == SampleMethod::Sinc) {
        // Table and kernel are made once, before the slices are divided, because the samplers
        // share them. A failure here returns false with the target untouched.
        if (!createSinCosTable())
            return false;
        sinc = std::make_unique<SincKernel>(run.sincRadius);
    }
    const C3dMatrix& m = g.matrix;
    auto work = [&](int k0, int k1) {
        VolumeSampler<T> sampler(source, run.policy, sinc.get());   // own scratch per call
        for (int k = k0; k < k1; ++k) {
            for (int j = 0; j < ny; ++j) {
                // The 64-bit cast comes first so that the whole product is 64-bit: 2048 x 2048 x
                // 2048 voxels exceed the range of int. Each slice has its own part of the target,
                // so ranges of slices do not overlap.
                T* out = target + (std::int64_t(k) * ny + j) * nx;
                if (!g.useMatrix) {
                    const float y = g.ay[size_t(j)], z = g.az[size_t(k)];
                    for (int i = 0; i < nx; ++i)
                        out[i] = sampler.convert(sampler.sample(g.ax[size_t(i)], y, z));
                    continue;
                }
                // Only the x term changes along a row, so the other two are computed once per row.
                const float b = g.ay[size_t(j)] - g.centreIn[1], c = g.az[size_t(k)] - g.centreIn[2];
                for (int i = 0; i < nx; ++i) {
                    const float a = g.ax[size_t(i)] - g.centreIn[0];
                    const float x = m(0, 0) * a + m(0, 1) * b + m(0, 2) * c + m(0, 3) + g.centreOut[0];
                    const float y = m(1, 0) * a + m(1, 1) * b + m(1, 2) * c + m(1, 3) + g.centreOut[1];
                    const float z = m(2, 0) * a + m(2, 1) * b + m(2, 2) * c + m(2, 3) + g.centreOut[2];
                    out[i] = sampler.convert(sampler.sample(x, y, z));
                }
            }
        }
    };
    // Stays empty without a callback; otherwise it adds the total nz to the count of finished
    // slices.
    std::function<bool(int)> between;
    if (run.progress)
        between = [&](int done) { return run.progress(done, nz); };
    return runSliceRanges(nz, run.threads, work, between);
}

// The template body is in this source file, so another voxel type needs its own line here or its
// callers will not link.
template bool resampleVolume<unsigned char>(const VolumeView<unsigned char>&, const ResampleGeometry&,
                                            const ResampleRun&, unsigned char*);
template bool resampleVolume<std::uint16_t>(const VolumeView<std::uint16_t>&, const ResampleGeometry&,
                                            const ResampleRun&, std::uint16_t*);
template bool resampleVolume<float>(const VolumeView<float>&, const ResampleGeometry&, const ResampleRun&, float*);
