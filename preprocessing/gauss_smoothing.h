#pragma once
// Gaussian smoothing of functional data: the shared kernel, the separable 3D
// convolution of a volume, the frequency-domain smoothing of slice images and
// the smoothing of time courses. Outside the data the centre sample stands in,
// so a constant input stays constant up to its borders.
//
//   GaussKernel k;
//   if (!makeGaussKernel(2.0f, false, k, why)) return false;   // h = 2, weights 1 8 16 8 1 / 34
//   smoothVolumeGauss3D(volume, nx, ny, nz, kx, ky, kz, &pool);

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class WorkerPool;

struct GaussKernel
{
    int halfWidth = 0;          // h; the kernel holds 2h + 1 weights
    std::vector<float> weights; // offsets -h .. h
};

// Longest kernel accepted: 101 weights (h = 50, reached by an FWHM of 56).
inline constexpr int kMaxGaussHalfWidth = 50;

// h = floor(fwhm * 1.8 * 0.5 + 0.5), sigma = fwhm / sqrt(8 ln 2), weights
// exp(-k^2 / (2 sigma^2)) divided by their sum. False with a reason for an
// FWHM of 0 or less (or not finite) and for a kernel longer than 101 weights.
[[nodiscard]] bool makeGaussKernel(float fwhm, GaussKernel& kernel, QString& why);

// Three passes (x, y, z), each reading the samples as unsigned 16 bits and
// storing its results clamped to 0 .. 32767 and rounded half up. volume holds
// nz slices of ny rows of nx columns and is replaced by the result. A kernel
// with h = 0 leaves its axis as it is. pool may be null.
void smoothVolumeGauss3D(std::int16_t* volume, int nx, int ny, int nz, const GaussKernel& kx, const GaussKernel& ky,
                         const GaussKernel& kz, WorkerPool* pool);
// The same for a VTC volume held as unsigned samples, one kernel for all axes.
void smoothVolumeGauss3D(std::uint16_t* volume, int nx, int ny, int nz, const GaussKernel& k, WorkerPool* pool);
// The same for `count` volumes, volume v at volumes + v * stride, in one run
// of the pool: on small volumes the threads start once for all of them.
void smoothVolumesGauss3D(std::int16_t* volumes, int count, std::int64_t stride, int nx, int ny, int nz,
                          const GaussKernel& kx, const GaussKernel& ky, const GaussKernel& kz, WorkerPool* pool);
void smoothVolumesGauss3D(std::uint16_t* volumes, int count, std::int64_t stride, int nx, int ny, int nz,
                          const GaussKernel& k, WorkerPool* pool);
// smoothVolumeGauss3D a few planes at a time, for a caller that takes the
// result that way; one thread's lines (one object a thread). The volume of nz
// planes is held `held` planes at a time (nz or fewer): plane z at volume +
// (z % held) * nx * ny. inPlane: the x and y passes of planes [z0, z1), in
// place. across: once the planes from z0 - h to z1 - 1 + h (h of kz, those
// that exist) had them and are held, the z pass giving planes [z0, z1) of the
// volume's result into out, plane z at out + (z - z0) * nx * ny. Every plane
// through both gives the volume's result.
class GaussPlaneSmoother
{
public:
    GaussPlaneSmoother(int nx, int ny, int nz, int held, const GaussKernel& kx, const GaussKernel& ky,
                       const GaussKernel& kz);
    ~GaussPlaneSmoother();
    GaussPlaneSmoother(const GaussPlaneSmoother&) = delete;
    GaussPlaneSmoother& operator=(const GaussPlaneSmoother&) = delete;

    void inPlane(std::int16_t* volume, int z0, int z1);
    void across(const std::int16_t* volume, int z0, int z1, std::int16_t* out);

private:
    struct Lines;
    int m_nx, m_ny, m_nz, m_held;
    GaussKernel m_kx, m_ky, m_kz;
    std::int64_t m_width = 1;
    std::unique_ptr<Lines> m_lines;
};

// smoothVolumeGauss3D of `count` volumes held voxel-major: the count samples
// of voxel (x, y, z) side by side at ((z * ny + y) * nx + x) * count, a few
// planes at a time and in pieces a thread takes (one object a thread). A
// plane is the nx * ny * count samples of slice z, held as `held` planes at
// a time: plane z at planes + (z % held) * planeSamples(). rows: the x pass
// of rows [y0, y1) of plane z, in place. columns: once every row of plane z
// had it, the y pass of the samples [c0, c1) of each of its rows (a row holds
// nx * count), in place. across: once the planes from z0 - h to z1 - 1 + h
// (h of kz, those that exist) had both, the z pass of the samples [c0, c1) of
// a plane giving planes [z0, z1) into out, plane z at out + (z - z0) *
// planeSamples(). Every plane through all three gives each volume's result.
class GaussCourseSmoother
{
public:
    GaussCourseSmoother(int nx, int ny, int nz, int count, int held, const GaussKernel& kx, const GaussKernel& ky,
                        const GaussKernel& kz);
    ~GaussCourseSmoother();
    GaussCourseSmoother(const GaussCourseSmoother&) = delete;
    GaussCourseSmoother& operator=(const GaussCourseSmoother&) = delete;

    std::int64_t planeSamples() const { return m_plane; }
    void rows(std::int16_t* planes, int z, int y0, int y1);
    void columns(std::int16_t* planes, int z, std::int64_t c0, std::int64_t c1);
    void across(const std::int16_t* planes, int z0, int z1, std::int64_t c0, std::int64_t c1, std::int16_t* out);

private:
    struct Lines;
    int m_nx, m_ny, m_nz, m_count, m_held;
    GaussKernel m_kx, m_ky, m_kz;
    std::int64_t m_plane;
    std::unique_ptr<Lines> m_lines;
};

// Volumes of `voxels` samples each to hand to one smoothVolumesGauss3D call:
// as many as hold 4 M samples together, at most eight a thread, at least one.
int gaussVolumesPerRun(std::int64_t voxels, int threads);

// Frequency-domain smoothing parameters of one slice image.
struct FftSmoothingParams
{
    float cutoff = 0.0f; // fftSmoothingCutoff, frequency positions
    float origin = 1.0f; // fftSmoothingOrigin, 1-based
};
// True when rows and columns are powers of two (at least 2) and the rounded
// cut-off lies above the rounded origin; else false with a reason.
[[nodiscard]] bool checkFftSmoothing(int rows, int columns, const FftSmoothingParams& params, QString& why);
// Smooths one image in place (rows x columns, row-major); results below 0
// become 0, above 32767 become 32767, truncated toward zero. Needs
// checkFftSmoothing to have passed.
void smoothImageFFT(std::int16_t* image, int rows, int columns, const FftSmoothingParams& params);

// Smooths `count` time courses of n samples. Sample t of course i is
// data[i * courseStride + t * timeStride]. Each new value is computed from the
// unsmoothed samples; clampToRange: limited to 0 .. 32767 (VTC steps), else
// only rounded half up (FMR steps keep signed values).
template <typename Sample>
void smoothTimeCoursesGauss(Sample* data, std::int64_t count, std::int64_t courseStride, std::int64_t timeStride, int n,
                            const GaussKernel& kernel, bool clampToRange, WorkerPool* pool);
