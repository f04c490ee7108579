// Masks and image preparation: the mask rules, the agreement figures, the
// recursive Gaussian against scipy's gaussian_filter, unsmoothed axes and
// one-sample lines, copying and framing, head masks with and without a host,
// and the document's Gaussian smoothing of byte volumes.

#include "registration/masks.h"
#include "anatomy/small_volume_filters.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/worker_pool.h"
#include "registration/bspline.h"
#include "registration/registration_host.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Noise of 0..39 on a background of 30 plus a bump of up to 190, capped at 255 because the sum can
// reach 259. The centre lies at a different fraction of each axis, so the volume is not symmetric.
// x runs fastest, then y, then z, which the script's reshape(16, 20, 24) relies on. The fixed
// generator makes the volume repeatable for a seed.
std::vector<unsigned char> blobVolume(int nx, int ny, int nz, unsigned seed)
{
    std::vector<unsigned char> v(size_t(nx * ny * nz));
    size_t i = 0;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x, ++i) {
                seed = seed * 1103515245u + 12345u;
                const double r2 = (x - nx * 0.4) * (x - nx * 0.4) + (y - ny * 0.5) * (y - ny * 0.5) +
                                  (z - nz * 0.6) * (z - nz * 0.6);
                v[i] = (unsigned char)std::min(255.0, 30.0 + 190.0 * std::exp(-r2 / 40.0) + double((seed >> 16) % 40));
            }
    return v;
}

} // namespace

TEST(RegistrationMasks, RulesAndAgreement)
{
    // The four positions cover the pairs 11, 10, 01 and 00, so each result below reads as a truth
    // table: 0 is or, 1 nor, 2 and, 3 nand, 4 xor, 5 equality. Rule 9 leaves the second mask as it
    // was.
    const std::vector<unsigned char> m1 = {1, 1, 0, 0}, m2 = {1, 0, 1, 0};
    const struct {
        int rule;
        std::vector<unsigned char> result;
    } rules[] = {{0, {1, 1, 1, 0}}, {1, {0, 0, 0, 1}}, {2, {1, 0, 0, 0}}, {3, {0, 1, 1, 1}},
                 {4, {0, 1, 1, 0}}, {5, {1, 0, 0, 1}}, {9, {1, 0, 1, 0}}};
    for (const auto& r : rules) {
        // A fresh copy for each rule, since combineMasks writes its result over the second mask.
        std::vector<unsigned char> m = m2;
        combineMasks(m1.data(), m.data(), r.rule, 2, 2, 1);
        EXPECT_EQ(m, r.result) << r.rule;
    }
    // Errors of -1 and +1 give a mean square of 1 and a ratio of 10 * log10(200 / 2) = 20 dB.
    // Identical volumes report 0 for both figures. Rule 1 on two full masks selects no voxel and
    // also gives zeros, as does rule 9.
    const std::vector<unsigned char> ref = {10, 10}, test = {9, 11}, ones = {1, 1};
    const struct {
        std::vector<unsigned char> test;
        int rule;
        double err, snr;
    } figures[] = {{test, 2, 1.0, 20.0}, {ref, 2, 0.0, 0.0}, {test, 9, 0.0, 0.0}, {test, 1, 0.0, 0.0}};
    for (const auto& f : figures) {
        // Starting from -1 shows that both outputs are written even when the figures are zero.
        double err = -1, snr = -1;
        computeMskSnr(&err, &snr, ref.data(), f.test.data(), ones.data(), ones.data(), f.rule, 2, 1, 1);
        EXPECT_DOUBLE_EQ(err, f.err) << f.rule;
        EXPECT_NEAR(snr, f.snr, 1e-12) << f.rule;
    }

    // Copy into smaller and larger volumes, then frame.
    std::vector<unsigned char> src(64);
    for (size_t i = 0; i < 64; ++i)
        src[i] = (unsigned char)(i + 1);
    // The larger target starts at 99, so the zeros expected outside the copied corner must have
    // been written by copyClip.
    std::vector<unsigned char> small(8), large(216, 99);
    // Keeps the corner at the origin: the source value is z * 16 + y * 4 + x + 1, so the second
    // row starts at 5 and the second slice at 17.
    copyClip(src.data(), 4, 4, 4, small.data(), 2, 2, 2);
    EXPECT_EQ(small, (std::vector<unsigned char>{1, 2, 5, 6, 17, 18, 21, 22}));
    copyClip(src.data(), 4, 4, 4, large.data(), 6, 6, 6);
    for (int z = 0; z < 6; ++z)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(large[size_t((z * 6 + y) * 6 + x)],
                          (x < 4 && y < 4 && z < 4) ? src[size_t((z * 4 + y) * 4 + x)] : 0);
    std::vector<unsigned char> image = {5, 6, 7, 8}, mask = {1, 0, 1, 1};
    // The frame is as large as the volume, so nothing changes, not even the voxel whose mask is 0.
    adornImage(image.data(), mask.data(), 2, 2, 1, 2, 2, 1, 0, 3.0f);
    EXPECT_EQ(image, (std::vector<unsigned char>{5, 6, 7, 8}));
    // A frame one voxel wide leaves x = 1 outside: indices 1 and 3 lose their mask and take the
    // background 2.5, stored as 3.
    adornImage(image.data(), mask.data(), 2, 2, 1, 1, 2, 1, 1, 2.5f);
    EXPECT_EQ(mask, (std::vector<unsigned char>{1, 0, 1, 0}));
    EXPECT_EQ(image, (std::vector<unsigned char>{5, 3, 7, 3}));
}

TEST(RegistrationMasks, RecursiveGaussianAgreesWithScipy)
{
    RecordingFeedback rec;
    const int nx = 24, ny = 20, nz = 16;
    const std::vector<unsigned char> vol = blobVolume(nx, ny, nz, 3u);
    std::vector<unsigned char> out(vol.size());
    ASSERT_EQ(anisoGauss3d(vol.data(), out.data(), nx, ny, nz, 2.0, 1.5, 3.0, nullptr), 0);
    // The same for any thread count.
    const std::unique_ptr<WorkerPool> pool = makeRegistrationPool(5);
    ASSERT_NE(pool, nullptr);
    std::vector<unsigned char> threaded(vol.size());
    // Compared byte for byte with the run without a pool, so splitting the lines among threads
    // must not change the rounding of any voxel.
    ASSERT_EQ(anisoGauss3d(vol.data(), threaded.data(), nx, ny, nz, 2.0, 1.5, 3.0, nullptr, pool.get()), 0);
    EXPECT_EQ(out, threaded);
    // Constants: 100 stays, 240 becomes 225; a column of one sample per line is kept.
    for (int c : {100, 240}) {
        const std::vector<unsigned char> k(vol.size(), (unsigned char)c);
        ASSERT_EQ(anisoGauss3d(k.data(), out.data(), nx, ny, nz, 2.0, 2.0, 2.0, nullptr), 0);
        EXPECT_EQ(out, std::vector<unsigned char>(vol.size(), (unsigned char)std::min(c, 225)));
    }
    // A dialog that is cancelled after the x pass: the x-smoothed volume, result 0.
    {
        RecordingFeedback cancelling;
        cancelling.cancelProgressAfter = 0;
        auto dialog = newSimpleProgressDialog("Smoothing", "Abort", 20);
        std::vector<unsigned char> xOnly(vol.size());
        // Zero sigmas switch off the y and z passes, which gives the volume a run stopped after x
        // should leave.
        ASSERT_EQ(anisoGauss3d(vol.data(), xOnly.data(), nx, ny, nz, 2.0, 0.0, 0.0, nullptr), 0);
        // Cancelling is not reported as a failure: the result is 0 and the output holds the work
        // done so far.
        ASSERT_EQ(anisoGauss3d(vol.data(), out.data(), nx, ny, nz, 2.0, 1.5, 3.0, dialog.get()), 0);
        EXPECT_EQ(out, xOnly);
        EXPECT_EQ(dialog->value(), 8);
        EXPECT_TRUE(cancelling.messages.empty());
    }
    const std::vector<unsigned char> column = {7, 200, 90};
    std::vector<unsigned char> columnOut(3);
    ASSERT_EQ(anisoGauss3d(column.data(), columnOut.data(), 1, 1, 3, 2.0, 0.0, -1.0, nullptr), 0);
    EXPECT_EQ(columnOut, (std::vector<unsigned char>{7, 200, 90})); // x of one sample, y and z unsmoothed
    EXPECT_TRUE(rec.messages.empty());

    if (!pythonAvailable())
        GTEST_SKIP() << "python3 is needed";
    QTemporaryDir dir;
    const QString src = dir.filePath("vol.raw");
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(vol.data()), qint64(vol.size()));
    // Closing flushes the buffered bytes, which must be on disk before the script reads them.
    f.close();
    // The sigmas are listed z, y, x because the array is indexed that way. The mirror mode
    // reflects about the centre of the edge sample. Rounding by floor(g + 0.5) and clipping to
    // 0..225 bring scipy's result to the byte range of the tested filter.
    const auto ref = referenceLines(R"(
import sys, numpy as np
from scipy import ndimage
v = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(16, 20, 24).astype(float)
for sig in ((3.0, 1.5, 2.0), (0.0, 1.5, 2.0)):   # numpy axes z, y, x
    g = ndimage.gaussian_filter(v, sigma=sig, mode='mirror')
    print(' '.join(str(int(a)) for a in np.clip(np.floor(g + 0.5), 0, 225).ravel()))
)",
                                    {src});
    ASSERT_EQ(ref.size(), 2u);
    // Computed again because the constant and cancelled runs above have overwritten out.
    ASSERT_EQ(anisoGauss3d(vol.data(), out.data(), nx, ny, nz, 2.0, 1.5, 3.0, nullptr), 0);
    int worst = 0;
    for (size_t i = 0; i < out.size(); ++i)
        worst = std::max(worst, std::abs(int(out[i]) - int(ref[0][i])));
    // The recursive filter only approximates a Gaussian, so up to three grey levels of difference
    // are accepted at the worst voxel.
    EXPECT_LE(worst, 3);
    // sigma 0 along z leaves z unsmoothed.
    ASSERT_EQ(anisoGauss3d(vol.data(), out.data(), nx, ny, nz, 2.0, 1.5, 0.0, nullptr), 0);
    worst = 0;
    for (size_t i = 0; i < out.size(); ++i)
        worst = std::max(worst, std::abs(int(out[i]) - int(ref[1][i])));
    EXPECT_LE(worst, 3);
}

namespace {

// Notes the width of each request and then does the real smoothing, so a test can check both how
// often the host was asked and the mask that came out.
class CountingHost : public RegistrationHost
{
public:
    bool smoothGaussian(unsigned char* volume, int fwhm, int nx, int ny, int nz) override
    {
        widths.push_back(fwhm);
        return smoothGaussianVolume(volume, fwhm, nx, ny, nz);
    }
    std::vector<int> widths;
};

} // namespace

TEST(RegistrationMasks, HeadMasksWithAndWithoutHost)
{
    RecordingFeedback rec;
    const int nx = 12, ny = 10, nz = 8;
    // A step along x: 10 for x below 6 and 200 from there on, since i % nx is the x position.
    // Smoothing a symmetric step leaves its edge in place, so the same mask is expected for all
    // the sigmas.
    std::vector<unsigned char> halves(size_t(nx * ny * nz));
    for (size_t i = 0; i < halves.size(); ++i)
        halves[i] = (i % size_t(nx)) < size_t(nx / 2) ? 10 : 200;
    CerebrixZnDoc doc;
    DocumentRegistrationHost docHost(&doc);
    CountingHost counting;
    const struct {
        RegistrationHost* host;
        double sigma;
    } cases[] = {{nullptr, 0.0}, {nullptr, 1.0}, {&docHost, 0.5}, {&docHost, 1.0}, {&counting, 2.0}, {&counting, 0.5}};
    const std::unique_ptr<WorkerPool> pool = makeRegistrationPool(3);
    for (const auto& c : cases) {
        // The cast gives both list elements the same type, which the loop needs to deduce the
        // list; a bare nullptr would not match WorkerPool*.
        for (WorkerPool* p : {static_cast<WorkerPool*>(nullptr), pool.get()}) {
            if (c.host && p)
                continue; // the host smooths: the pool has nothing to do
            // Filled with 77, neither 0 nor 1, so a voxel that maskFromData fails to write is
            // caught.
            std::vector<unsigned char> mask(halves.size(), 77);
            ASSERT_EQ(maskFromData(halves.data(), mask.data(), nx, ny, nz, c.sigma, c.sigma, c.sigma, 2, nullptr,
                                   c.host, p),
                      0);
            for (size_t i = 0; i < mask.size(); ++i)
                ASSERT_EQ(int(mask[i]), (i % size_t(nx)) < size_t(nx / 2) ? 0 : 1) << c.sigma << " " << i;
        }
    }
    // The exact list also fixes the number of calls: one request of width 2 from the case with
    // sigma 2.0.
    EXPECT_EQ(counting.widths, std::vector<int>{2}); // 0.5 does not smooth
    EXPECT_TRUE(rec.messages.empty());

    // The document's smoothing: the FWHM 1 kernel 1/18, 16/18, 1/18 on a line,
    // and every result in 10..225.
    std::vector<unsigned char> line = {0, 0, 180, 0, 0};
    ASSERT_TRUE(doc.smoothGaussian(line.data(), 1, 5, 1, 1));
    EXPECT_EQ(line, (std::vector<unsigned char>{10, 10, 160, 10, 10}));
    // Constant volumes isolate the limits: averaging changes nothing, so 0 ends at 10 and 250 at
    // 225.
    std::vector<unsigned char> zeros(27, 0), bright(27, 250);
    ASSERT_TRUE(doc.smoothGaussian(zeros.data(), 2, 3, 3, 3));
    ASSERT_TRUE(doc.smoothGaussian(bright.data(), 2, 3, 3, 3));
    EXPECT_EQ(zeros, std::vector<unsigned char>(27, 10));
    EXPECT_EQ(bright, std::vector<unsigned char>(27, 225));
}
