// Grey-level quantisation: posterisation against sklearn's KMeans started from
// our equalisation kernels, equalisation thresholds against numpy's cumulative
// histogram, the fixed cases, in place against separate buffers, and the
// refusals.

#include "registration/quantisation.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Three grey-level clusters with spread, 16-bit.
std::vector<short> clusteredVolume(size_t n, unsigned seed)
{
    std::vector<short> v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The test for 5 comes first, so i = 15 goes to 120. About 1/5 of the voxels go to 120,
        // 4/15 to 480 and 8/15 to 860; the unequal shares keep equal-count thresholds away from
        // the gaps between clusters.
        const int centre = (i % 5 == 0) ? 120 : (i % 3 == 0 ? 480 : 860);
        // Gives -80 to 80, and the next line adds 0 to 6. The clusters thus span 40 to 206, 400 to
        // 566 and 780 to 946: they never overlap, and every value fits a short.
        const int spread = int((seed >> 16) % 161) - 80;
        v[i] = short(centre + spread + int((seed >> 8) % 7));
    }
    return v;
}

// Fills what every caller needs and leaves the types, the labels and the window at the defaults of
// qParam, to be set afterwards. The buffers are untyped, so inType and outType must match them: 1
// goes with float, and the tests leave the default for short. Label tag 3 asks for grey values, 4
// for labels.
qParam request(void* in, void* out, int mode, int labelTag, unsigned levels, int nx, int ny, int nz)
{
    qParam q;
    q.inImage = in;
    q.outImage = out;
    q.mode = mode;
    q.labelTag = labelTag;
    q.levels = levels;
    q.epsilon = 1.192092896e-07;
    q.nx = nx;
    q.ny = ny;
    q.nz = nz;
    return q;
}

} // namespace

TEST(RegistrationQuantisation, EqualisationAndPosterisationAgreeWithNumpyAndKMeans)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "python3 is needed";
    RecordingFeedback rec;
    const int nx = 30, ny = 20, nz = 10;
    std::vector<short> vol = clusteredVolume(size_t(nx * ny * nz), 9u);
    std::vector<double> h;
    long nbins = 0;
    short min = 0;
    // Bin 0 is the grey value min. Thresholds and kernels below are in bin units, so min has to be
    // added before they are compared with grey values.
    ASSERT_EQ(getHistogram(h, &nbins, &min, vol.data(), nx, ny, nz), 0);
    const unsigned levels = 3;
    std::vector<double> thresholds(levels), kernels(levels);
    ASSERT_EQ(equalizeHist(h.data(), thresholds.data(), nbins, levels), 0);
    // The kernels derived from the equalisation thresholds serve as KMeans' start. K-means only
    // finds a local minimum, so a start of its own could settle on other classes.
    threshToKern(h.data(), thresholds.data(), levels, kernels.data());

    QTemporaryDir dir;
    const QString src = dir.filePath("vol.raw");
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(vol.data()), qint64(vol.size() * sizeof(short)));
    f.close();
    QString init;
    // 17 significant digits carry a double through text unchanged.
    for (double k : kernels)
        init += QString::number(double(min) + k, 'g', 17) + ",";
    init.chop(1);
    // Bin k covers k - 0.5 to k + 0.5, and a threshold is interpolated inside its bin. With counts
    // 2, 2 and two levels the target is 2 of 4: k = 1, nothing of bin 1 is needed, and the
    // threshold is 0.5. The last one is the upper edge of the histogram. KMeans fits the distinct
    // grey values weighted by their counts, which equals fitting all voxels. Its cluster numbers
    // are arbitrary, so rank renumbers them by rising centre before the labels are printed.
    const auto ref = referenceLines(R"(
import sys, numpy as np
from sklearn.cluster import KMeans
v = np.fromfile(sys.argv[1], dtype=np.int16).astype(float)
levels = 3
grey, counts = np.unique(v, return_counts=True)
full = np.zeros(int(grey.max() - grey.min()) + 1); full[(grey - grey.min()).astype(int)] = counts
c = np.cumsum(full); T = c[-1]
th = []
for i in range(1, levels):
    t = i * T / levels
    k = int(np.searchsorted(c, t, side='right'))
    before = c[k - 1] if k > 0 else 0.0
    th.append((k - 0.5) + (t - before) / full[k])
th.append(len(full) - 0.5)
print(' '.join(repr(float(a)) for a in th))
init = np.array([float(a) for a in sys.argv[2].split(',')]).reshape(-1, 1)
km = KMeans(n_clusters=levels, init=init, n_init=1, tol=1e-12, max_iter=1000).fit(grey.reshape(-1, 1), sample_weight=counts)
order = np.argsort(km.cluster_centers_.ravel())
print(' '.join(repr(float(a)) for a in km.cluster_centers_.ravel()[order]))
rank = np.empty(levels, int); rank[order] = np.arange(levels)
print(' '.join(str(int(rank[l])) for l in km.predict(v.reshape(-1, 1))))
)",
                                    {src, init});
    ASSERT_EQ(ref.size(), 3u);
    for (unsigned i = 0; i < levels; ++i)
        EXPECT_NEAR(thresholds[i], ref[0][i], 1e-9) << i;

    // Grey values of the classes (float output): our density centroids lie
    // within half a grey level of the discrete centroids.
    std::vector<float> grey(vol.size());
    qParam q = request(vol.data(), grey.data(), 2, 3, levels, nx, ny, nz);
    // Centroids are rarely whole numbers, so the grey values go to a float buffer.
    q.outType = 1;
    ASSERT_EQ(histQuant(&q), 0);
    std::vector<float> centres(grey);
    // std::unique drops only neighbouring repeats, hence the sort. Voxels of one class carry the
    // identical float, so exactly one value per class is left, in the rising order of the script's
    // centres.
    std::sort(centres.begin(), centres.end());
    centres.erase(std::unique(centres.begin(), centres.end()), centres.end());
    // Must stop here on a mismatch, as the loop indexes centres by level.
    ASSERT_EQ(centres.size(), size_t(levels));
    for (unsigned i = 0; i < levels; ++i)
        EXPECT_NEAR(centres[i], ref[1][i], 0.5) << i;
    // Labels 0, 1, 2 in place; they follow KMeans' assignment.
    std::vector<short> labels = vol;
    q = request(labels.data(), labels.data(), 2, 4, levels, nx, ny, nz);
    ASSERT_EQ(histQuant(&q), 0);
    size_t differ = 0;
    // Counts the mismatches, so that a failure reports one number instead of up to 6000 lines.
    for (size_t i = 0; i < labels.size(); ++i)
        differ += double(labels[i]) != ref[2][i];
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(q.snr, 0.0);
    EXPECT_TRUE(rec.messages.empty());
}

TEST(RegistrationQuantisation, FixedCasesAndInPlace)
{
    RecordingFeedback rec;
    // Grey 0 and 100 in equal numbers: labels 0 and 1.
    std::vector<short> two = {0, 100, 0, 100, 100, 0};
    // The next requests share this buffer. Those of three voxels write only its start and are
    // compared only there.
    std::vector<short> out(6);
    qParam q = request(two.data(), out.data(), 2, 4, 2, 6, 1, 1);
    ASSERT_EQ(histQuant(&q), 0);
    EXPECT_EQ(out, (std::vector<short>{0, 1, 0, 1, 1, 0}));
    // One grey level: the only bin lies on the boundary and joins the upper class.
    std::vector<short> flat(8, 42);
    q = request(flat.data(), out.data(), 2, 4, 2, 6, 1, 1);
    ASSERT_EQ(histQuant(&q), 0);
    EXPECT_EQ(out, std::vector<short>(6, 1));
    // The error is taken between the input and the label written: 42 against 1, so 41 squared for
    // each voxel.
    EXPECT_DOUBLE_EQ(q.meanSquareError, 41.0 * 41.0);

    // In place equals separate buffers for every mode and label tag.
    const std::vector<short> vol = clusteredVolume(900, 4u);
    for (int mode : {0, 1, 2})
        for (int tag : {3, 4}) {
            // Three copies, because the input pointer is not const and the in-place run overwrites
            // its own input.
            std::vector<short> separate(vol.size()), inPlace = vol, src = vol;
            qParam a = request(src.data(), separate.data(), mode, tag, 5, 30, 30, 1);
            // Values other than the 0, 1 numbering seen above, so that an offset or step lost in
            // one of the two paths shows up.
            a.firstLabel = 10;
            a.labelStep = 3;
            // Copied before either run, so the requests differ in nothing but their buffers.
            qParam b = a;
            b.inImage = b.outImage = inPlace.data();
            ASSERT_EQ(histQuant(&a), 0) << mode << " " << tag;
            ASSERT_EQ(histQuant(&b), 0) << mode << " " << tag;
            EXPECT_EQ(separate, inPlace) << mode << " " << tag;
            EXPECT_EQ(a.meanSquareError, b.meanSquareError);
        }

    // Window, threshold and nearest-value mappings.
    std::vector<short> ramp = {5, 10, 15};
    q = request(ramp.data(), out.data(), 0, 3, 0, 3, 1, 1);
    // A window holding the single value 10, with no width to scale by. 10 itself maps to 5, while
    // 5 lies below the window and 15 above.
    q.imin = q.iMax = 10;
    q.omin = q.oMax = 5;
    q.belowValue = -1;
    q.aboveValue = 99;
    ASSERT_EQ(sliceQuant(&q), 0);
    EXPECT_EQ(std::vector<short>(out.begin(), out.begin() + 3), (std::vector<short>{-1, 5, 99}));
    std::vector<float> fin = {2.5f, 3.0f, 3.5f}, fout(3);
    q = request(fin.data(), fout.data(), 0, 3, 0, 3, 1, 1);
    q.inType = q.outType = 1;
    // The threshold itself counts as below: 3.0 gives 0 and only 3.5 gives 1.
    q.threshold = 3.0f;
    q.belowValue = 0.0f;
    q.aboveValue = 1.0f;
    ASSERT_EQ(thrQuant(&q), 0);
    EXPECT_EQ(fout, (std::vector<float>{0.0f, 0.0f, 1.0f}));
    const float values[2] = {0.0f, 10.0f};
    const std::vector<float> near = {4.0f, 5.0f, 11.0f, -3.0f};
    std::vector<short> index(4);
    // Halfway between 0 and 10 goes up, so 4 gives 0 and 5 gives 1. Below the first value the
    // result stays 0, but 11, above the last, gives 2. That is one past the end of values, so a
    // result must be checked before it is used to index that array.
    quantizeFromBins(near.data(), values, index.data(), 4, 1, 1, 2);
    EXPECT_EQ(index, (std::vector<short>{0, 1, 2, 0}));
    EXPECT_TRUE(rec.messages.empty());
}

// Every refusal returns 1, reports the expected messages in order and touches neither the output
// buffer nor the result field snr.
TEST(RegistrationQuantisation, RefusalsLeaveTheOutputUnwritten)
{
    std::vector<short> vol = {1, 2, 3, 4};
    // Spans 65536 grey values, the whole range of a short. The histogram refuses first and the
    // caller then adds its own message, so two are expected, the inner one first.
    std::vector<short> wide = {-32768, 32767, 0, 0};
    std::vector<short> flat(4, 7);
    // In these rows outType stands before inType. The first row asks for labels in a float image;
    // the second would need a last label of 32000 + 9 * 100 = 32900, above the 32767 a short can
    // hold. The flat volume has a single grey level, which leaves uniform steps without a range.
    const struct {
        short* in;
        int mode, tag, outType, inType;
        unsigned levels;
        short first, step;
        std::vector<QString> messages;
    } cases[] = {
        {vol.data(), 2, 4, 1, 0, 2, 0, 1, {"ERROR - Inconsistent parameters"}},
        {vol.data(), 0, 4, 0, 0, 10, 32000, 100, {"ERROR - Too large label step or too many levels"}},
        {wide.data(), 2, 4, 0, 0, 2, 0, 1, {"ERROR - Too many levels", "ERROR - Unable to get histogram"}},
        {vol.data(), 2, 4, 0, 1, 2, 0, 1, {"ERROR - Input has to be of type (short)"}},
        {vol.data(), 7, 4, 0, 0, 2, 0, 1, {"ERROR - Unknown mode tag"}},
        {vol.data(), 1, 5, 0, 0, 2, 0, 1, {"ERROR - Unknown label tag"}},
        {vol.data(), 0, 4, 0, 0, 1, 0, 1, {"ERROR - Uniform quantization needs two levels and two grey levels at least"}},
        {flat.data(), 0, 4, 0, 0, 2, 0, 1, {"ERROR - Uniform quantization needs two levels and two grey levels at least"}},
        {vol.data(), 2, 4, 0, 0, 0, 0, 1, {"ERROR - At least one level is needed"}},
    };
    for (const auto& c : cases) {
        // A new recorder for each case keeps earlier messages out of the comparison.
        RecordingFeedback rec;
        // -5 is no label or grey value of these cases, so any write would show.
        std::vector<short> out(4, -5);
        qParam q = request(c.in, out.data(), c.mode, c.tag, c.levels, 4, 1, 1);
        q.outType = c.outType;
        q.inType = c.inType;
        q.firstLabel = c.first;
        q.labelStep = c.step;
        q.snr = -1;
        EXPECT_EQ(histQuant(&q), 1) << c.messages[0].toStdString();
        std::vector<QString> got;
        for (const auto& m : rec.messages)
            got.push_back(m.text);
        EXPECT_EQ(got, c.messages);
        EXPECT_EQ(out, std::vector<short>(4, -5));
        EXPECT_EQ(q.snr, -1);
    }
}
