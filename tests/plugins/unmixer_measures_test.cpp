// The component measures and files of the spatial ICA: spectra against
// scipy's Welch estimate, shape and entropy against scipy.stats, the degree
// of clustering against scipy.ndimage.label, and the text files.
#include "plugins/common/plugin_numerics.h"
#include "plugins/unmixer/ica_files.h"
#include "plugins/unmixer/ica_measures.h"
#include "tests/plugins/number_arguments.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <random>

namespace {

// The file is opened without text translation, so carriage returns and trailing blanks reach the
// comparison as they are on disk. EXPECT_TRUE stands here rather than ASSERT_TRUE because the
// fatal form can only be used in functions returning void.
std::string fileText(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll().toStdString();
}

// Binary mode keeps a "\r\n" in the text exactly as given. The stream is a temporary, so it is
// flushed and closed at the end of the statement, and a reader called next sees the whole file.
void writeText(const QString& path, const std::string& text)
{
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}


} // namespace

TEST(UnmixerMeasures, SpectralSetUp)
{
    struct Case {
        int T, TR, L, F, O, M, B;
        float fs;
    };
    // The rows hang together: B is F/2 + 1, O is half of L rounded down, and fs is 1000/TR. For T
    // = 200, L = 44 and O = 22, so segments start 22 points apart and (200 - 22)/22 = 8.09 gives 8
    // whole ones. For T = 1400, L = 311 no longer fits 256, so F doubles to 512, and (1400 -
    // 155)/156 = 7.98 gives 7.
    const Case cases[] = {
        {200, 2000, 44, 256, 22, 8, 129, 0.5f},
        {200, 1500, 44, 256, 22, 8, 129, 1000.0f / 1500.0f}, // a fraction of a second counts
        {200, 12000, 44, 256, 22, 8, 129, 1000.0f / 12000.0f},
        {200, 800, 44, 256, 22, 8, 129, 1.25f},               // below one second: no division by 0
        {1400, 2000, 311, 512, 155, 7, 257, 0.5f},            // the segment fits the transform
        {1200, 2000, 266, 512, 133, 8, 257, 0.5f},
        {8, 2000, 1, 256, 0, 0, 129, 0.5f},                   // too short for a spectrum
    };
    for (const Case& c : cases) {
        const ica::SpectralSetup s = ica::spectralSetup(c.T, c.TR);
        EXPECT_EQ(s.L, c.L) << c.T;
        EXPECT_EQ(s.F, c.F) << c.T;
        // The exact values already imply this, but it spells out the rule behind them: a segment
        // may be padded up to the transform length, never cut by it.
        EXPECT_GE(s.F, s.L) << c.T;
        EXPECT_EQ(s.O, c.O) << c.T;
        EXPECT_EQ(s.M, c.M) << c.T;
        EXPECT_EQ(s.B, c.B) << c.T;
        EXPECT_FLOAT_EQ(s.fs, c.fs) << c.T << " " << c.TR;
    }
    // bands: TR 2000 ms has five, TR 12000 ms three
    std::vector<float> freqs;
    const std::vector<float> flat(200, 0.0f);
    // With the same power in each bin, a band's share is simply its number of bins over 129, so
    // the expected shares can be counted by hand.
    std::vector<float> psd(129, 1.0f);
    const ica::SpectralSetup s2 = ica::spectralSetup(200, 2000);
    // Bins lie fs/256 apart, here 0.5/256 = 0.00195 Hz. The edge 0.008 Hz is 4.1 bins up and 0.1
    // Hz is 51.2 bins up, hence the indices 4 and 51 below.
    for (int j = 0; j < 129; ++j)
        freqs.push_back(s2.fs * float(j) / 256.0f);
    std::vector<float> shares = ica::pow_contrib(psd, 1, 129, freqs, s2.fs);
    EXPECT_GT(shares[4], 0.0f);
    // edges 0.008, 0.02, 0.05 and 0.1 Hz fall on bins 4, 10, 26 and 51
    EXPECT_EQ(ica::search_val(freqs.data(), 0.008f, 129), 4);
    EXPECT_EQ(ica::search_val(freqs.data(), 0.1f, 129), 51);
    // Bins 0 to 3 lie below the edge bin 4, which makes four equal bins out of 129. Counting the
    // edge bin in the lower band as well would give 5/129.
    EXPECT_FLOAT_EQ(shares[0], 4.0f / 129.0f);
    // At TR 12000 ms the spectrum ends at fs/2 = 0.0417 Hz, below the 0.05 Hz edge. The last two
    // bands therefore have no bins and must be exactly 0, while the first three share the whole
    // power.
    const ica::SpectralSetup s12 = ica::spectralSetup(200, 12000);
    for (int j = 0; j < 129; ++j)
        freqs[std::size_t(j)] = s12.fs * float(j) / 256.0f;
    shares = ica::pow_contrib(psd, 1, 129, freqs, s12.fs);
    EXPECT_EQ(shares[3], 0.0f);
    EXPECT_EQ(shares[4], 0.0f);
    EXPECT_NEAR(shares[0] + shares[1] + shares[2], 1.0f, 1e-6f);
    // a component with only band 1 gets 1 there before the per-band scaling
    const std::vector<float> bands = ica::norm_bands({0.5f, 0, 0, 0, 0, 0.2f, 0.4f, 0, 0, 0}, 2);
    EXPECT_EQ(bands, (std::vector<float>{1, 0, 0, 0, 0, 0.5f, 1, 0, 0, 0}));
}

TEST(UnmixerMeasures, PowerSpectrumMatchesWelch)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const int T = 300, K = 2;
    // A fixed seed gives the same series on each run with the same standard library, so a mismatch
    // can be reproduced.
    std::mt19937 gen(3);
    std::normal_distribution<float> n(0.0f, 1.0f);
    // One component after the other, T values each, which is the order the script's reshape(2,
    // 300) expects. The offset of 50 in the first would swamp the lowest bins if the mean were not
    // removed, and the factor 2 in the second must vanish when the series is standardised.
    std::vector<float> Ct(std::size_t(K * T));
    for (int t = 0; t < T; ++t) {
        Ct[std::size_t(t)] = std::sin(0.2f * float(t)) * 3.0f + n(gen) + 50.0f;
        Ct[std::size_t(T + t)] = n(gen) * 2.0f;
    }
    const ica::SpectralSetup s = ica::spectralSetup(T, 2000);
    std::vector<float> freqs;
    const std::vector<float> psd = ica::powerSpectra(Ct, K, T, s, freqs);
    // The script standardises the whole series with the n - 1 deviation and then turns off scipy's
    // own detrending, which would remove a mean per segment. The window is the symmetric Hamming
    // form; the periodic one that scipy builds from a window name would differ slightly. The
    // output is one line per spectrum and a last line with the frequencies.
    const std::vector<std::vector<double>> ref = referenceLines(QStringLiteral(R"(
import numpy as np, sys
from scipy import signal
x = np.array(sys.argv[1].split(), float).reshape(2, 300)
L, O, F = 66, 33, 256
for row in x:
    z = (row - row.mean()) / row.std(ddof=1)
    f, p = signal.welch(z, fs=0.5, window=signal.windows.hamming(L, sym=True), nperseg=L, noverlap=O,
                        nfft=F, detrend=False, scaling="density")
    print(*p)
print(*f)
)"),
                                                               {numberArgument(Ct)});
    // These two are fatal because the loops below index into ref, and because the script has its
    // segment length of 66 written in: with another s.L the two estimates would not be comparable.
    ASSERT_EQ(ref.size(), 3u);
    ASSERT_EQ(s.L, 66);
    // The tolerance is about 1e-4 absolute for small values and 1e-4 relative for large ones, so
    // the sine's tall peak near bin 8 and the low noise floor are both held to a sensible
    // precision.
    for (int k = 0; k < K; ++k)
        for (int j = 0; j < s.B; ++j)
            EXPECT_NEAR(psd[std::size_t(k * s.B + j)], ref[std::size_t(k)][std::size_t(j)],
                        1e-4 * (1.0 + ref[std::size_t(k)][std::size_t(j)]))
                << k << " " << j;
    for (int j = 0; j < s.B; ++j)
        EXPECT_NEAR(freqs[std::size_t(j)], ref[2][std::size_t(j)], 1e-7);
}

TEST(UnmixerMeasures, ShapeAndEntropyMatchScipyStats)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const std::size_t N = 2000;
    std::mt19937 gen(9);
    std::exponential_distribution<float> e(1.0f);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<float> S(2 * N);
    // The two maps lie one after the other in S, N values each. The exponential one has clearly
    // nonzero skewness and excess kurtosis, so a wrong scaling shows; the normal one checks values
    // near 0.
    for (std::size_t i = 0; i < N; ++i) {
        S[i] = e(gen);         // skewed, heavy-tailed
        S[N + i] = g(gen) * 3; // nearly normal
    }
    const std::vector<float> k = ica::kurt(S, 2, N), sk = ica::skew(S, 2, N);
    std::vector<float> entropies;
    // N / 100 gives 20 bins, the number written into the script's np.histogram call. The entropy
    // is in bits, hence base=2 there.
    for (int c = 0; c < 2; ++c)
        entropies.push_back(ica::entropy(ica::histogram(&S[std::size_t(c) * N], N, int(N / 100))));
    // scipy divides by the deviation over n, the measures by the one over n - 1, so kurtosis is
    // multiplied by (1999/2000)^2 before the 3 is taken off, and skewness by (1999/2000)^1.5. This
    // matters at these tolerances: a kurtosis around 9 shifts by about 0.009, well beyond 1e-3.
    const std::vector<std::vector<double>> ref = referenceLines(QStringLiteral(R"(
import numpy as np, sys
from scipy import stats
x = np.array(sys.argv[1].split(), float).reshape(2, 2000)
n = 2000
for row in x:
    # moments about the mean over n, scaled by the sample sd (n - 1)
    c = ((n - 1) / n) ** 2
    k = (stats.kurtosis(row, fisher=False, bias=True)) * c - 3
    s = stats.skew(row, bias=True) * ((n - 1) / n) ** 1.5
    h = np.histogram(row, bins=20)[0] / n
    print(k, s, stats.entropy(h, base=2))
)"),
                                                               {numberArgument(S)});
    ASSERT_EQ(ref.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_NEAR(k[c], ref[c][0], 1e-3);
        EXPECT_NEAR(sk[c], ref[c][1], 1e-4);
        EXPECT_NEAR(entropies[c], ref[c][2], 2e-3) << c;
    }
    // the normalisations end between 0 and 1; equal values give 0, not 0/0
    EXPECT_EQ(ica::norm_log1({2.0f, 2.0f}), (std::vector<float>{0, 0}));
    // A single value is its own minimum and maximum, so there is no range to divide by, and the
    // result has to be 0.
    EXPECT_EQ(ica::norm_exp({1.0f}), (std::vector<float>{0}));
    // The logarithm of 4 is twice that of 2, so after scaling to the largest they give 1 and 0.5.
    // The negative entry has no logarithm and must end at 0 rather than NaN.
    const std::vector<float> n2 = ica::norm_log2({-1.0f, 2.0f, 4.0f});
    EXPECT_FLOAT_EQ(n2[0], 0.0f);
    EXPECT_FLOAT_EQ(n2[1], 0.5f);
    EXPECT_FLOAT_EQ(n2[2], 1.0f);
}

TEST(UnmixerMeasures, ClusteringAgreesWithNdimageLabel)
{
    // The listed voxels are set to 3 or -3 in a map that is otherwise 0.5. The degree is the share
    // of voxels beyond the threshold, of either sign, that sit in clusters of at least m voxels.
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> positive, negative;
        int m;
        float degree;
    };
    // A solid block of 3 x 2 x 2 = 12 voxels, kept clear of the negative voxels at x = 10.
    std::vector<std::array<int, 3>> blob;
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                blob.push_back({x + 2, y + 2, z + 2});
    // In "12 + 4" the four negative voxels are three apart and so each stands alone. Only the
    // block reaches the limit of 10, but the four still count in the total: 12/(12 + 4) = 0.75.
    // The corner pair touches only diagonally and must count as one cluster. In the last case a
    // split into smaller parts would miss the limit of 4 and drop the degree from 1 to 0.
    const std::vector<Case> cases = {
        {"nothing above the threshold", {}, {}, 2, 0.0f},
        {"a single voxel", {{1, 1, 1}}, {}, 2, 0.0f},
        {"a corner pair", {{1, 1, 1}, {2, 2, 2}}, {}, 2, 1.0f},
        {"two apart", {{1, 1, 1}, {3, 1, 1}}, {}, 2, 0.0f},
        {"12 + 4", blob, {{10, 0, 0}, {10, 3, 0}, {10, 6, 0}, {10, 9, 0}}, 10, 0.75f},
        // S, S' three apart, joined only through X and Y, which a single pass misses
        {"S S' X Y", {{0, 0, 0}, {3, 0, 0}, {1, 1, 0}, {2, 1, 0}}, {}, 4, 1.0f},
    };
    const int dim = 12;
    for (const Case& c : cases) {
        // x runs fastest and z slowest, so voxel (x, y, z) has index x + 12 * (y + 12 * z). The
        // script's reshape to [z][y][x] relies on this order, as does the voxel-by-voxel
        // comparison.
        std::vector<int> coords;
        std::vector<float> map;
        for (int z = 0; z < dim; ++z)
            for (int y = 0; y < dim; ++y)
                for (int x = 0; x < dim; ++x) {
                    coords.insert(coords.end(), {x, y, z});
                    float v = 0.5f;
                    for (const auto& p : c.positive)
                        if (p == std::array<int, 3>{x, y, z})
                            v = 3.0f;
                    for (const auto& p : c.negative)
                        if (p == std::array<int, 3>{x, y, z})
                            v = -3.0f;
                    map.push_back(v);
                }
        const std::size_t N = map.size();
        const std::vector<float> d = ica::clustering(map, coords, 1, N, 2.5f, c.m);
        EXPECT_FLOAT_EQ(d[0], c.degree) << c.what;

        // The comparison below labels only values above +2.5, so a map without positive voxels has
        // nothing to compare; its degree has already been checked.
        if (c.positive.empty())
            continue;
        SKIP_WITHOUT_PYTHON("numpy", "scipy");
        std::vector<int> sizes;
        // Each voxel receives the size of the cluster it belongs to, and 0 if it is not above the
        // threshold. In "12 + 4" the block's voxels hold 12 and the negative ones 0.
        ica::nclu3D(map.data(), coords.data(), N, 2.5f, 1, sizes);
        std::vector<float> ours(sizes.begin(), sizes.end());
        // The full 3 x 3 x 3 structure joins voxels across edges and corners, where scipy's
        // default joins faces only. np.where blanks label 0, since bincount also counts the
        // background. Comparing sizes rather than labels keeps the numbering of the clusters out
        // of the test.
        const std::vector<double> ref = referenceNumbers(QStringLiteral(R"(
import numpy as np, sys
from scipy import ndimage
v = np.array(sys.argv[1].split(), float).reshape(12, 12, 12)   # [z][y][x]
lab, n = ndimage.label(v > 2.5, structure=np.ones((3, 3, 3)))
sizes = np.bincount(lab.ravel())
out = np.where(lab > 0, sizes[lab], 0)
print(*out.ravel())
)"),
                                                     {numberArgument(map)});
        ASSERT_EQ(ref.size(), N) << c.what;
        for (std::size_t i = 0; i < N; ++i)
            ASSERT_EQ(ours[i], float(ref[i])) << c.what << " voxel " << i;
    }
}

TEST(UnmixerMeasures, TimeCourseAndTemplateMeasures)
{
    // alternating course: lag-1 autocorrelation -1, stored as 1
    const std::vector<float> C = {0, 1, 0, 1, 0, 1};
    EXPECT_NEAR(ica::IC_autocorr(C, 6, 1)[0], 1.0f, 1e-6f);
    // references: column 3 equals the course; zeros elsewhere
    std::vector<float> R(6 * 16, 0.0f);
    // R has one row of 16 columns per time point, so offset 2 is the third column; the reported
    // index counts from 1.
    for (int t = 0; t < 6; ++t)
        R[std::size_t(t * 16 + 2)] = C[std::size_t(t)];
    std::vector<ica::RankedCourse> ranked = ica::ICA_rank_tc(R, C, 6, 1);
    EXPECT_FLOAT_EQ(ranked[0].best, 1.0f);
    EXPECT_EQ(ranked[0].index, 3);
    // The course has mean 0.5 and a sum of squares of 6 * 0.25 = 1.5; divided by n - 1 = 5 that is
    // 0.3.
    EXPECT_NEAR(ranked[0].sd, std::sqrt(0.3f), 1e-6f);
    // Constant references have no variance to correlate with. The result must be a plain 0 with
    // the first column as index, not NaN.
    ranked = ica::ICA_rank_tc(std::vector<float>(6 * 16, 0.0f), C, 6, 1);
    EXPECT_EQ(ranked[0].best, 0.0f);
    EXPECT_EQ(ranked[0].index, 1);
    // Template indices count from 1, so 0 means that there was no template to match.
    const auto none = ica::spatialTemplates({1, 2, 3}, 1, {}, 0, 3);
    EXPECT_EQ(none[0], (std::pair<float, int>{0.0f, 0}));
    // The second map is the first one reversed, so its correlation with the template has the
    // opposite sign; it must still be matched to template 1.
    const auto one = ica::spatialTemplates({1, 2, 3, 3, 2, 1}, 2, {0, 0, 1}, 1, 3);
    EXPECT_EQ(one[0].second, 1);
    EXPECT_EQ(one[1].second, 1);
    // The unnamed vectors live until the end of the full expression, so the pointers from data()
    // are still valid inside the call. The correlation is about 0.866.
    EXPECT_FLOAT_EQ(one[0].first, std::fabs(plugnum::pearsn(std::vector<float>{1, 2, 3}.data(),
                                                            std::vector<float>{0, 0, 1}.data(), 3)));
}

TEST(UnmixerFiles, GoldenTextFiles)
{
    QTemporaryDir dir;
    const QString vox = dir.filePath("ICA.vox");
    // Coordinates go in as x, y, z triples counted from 0 and are written counted from 1, so 0, 2,
    // 1 becomes "1 3 2". The first line holds the number of voxels, and each number is
    // right-aligned to five places with a blank after it.
    ASSERT_TRUE(ica::WriteVoxMatrix2File(vox.toStdString(), {0, 0, 0, 1, 0, 0, 0, 2, 1}));
    EXPECT_EQ(fileText(vox), "     3 \n    1     1     1 \n    2     1     1 \n    1     3     2 \n");

    const QString rtc = dir.filePath("out.ica.rtc");
    // The matrix is given row by row, one row per time point: 0.5 and 0.25 form the second data
    // line. The predictors get the names TC1, TC2 in column order.
    ASSERT_TRUE(ica::WriteFloatMatrix2Rtc(rtc.toStdString(), {0, 1, 0.5f, 0.25f, 1, 0}, 3, 2));
    EXPECT_EQ(fileText(rtc), "FileVersion:     2\nType:            DesignMatrix\nNrOfPredictors:  2\n"
                             "NrOfDataPoints:  3\n\n\"TC1\" \"TC2\" \n    0     1 \n  0.5  0.25 \n    1     0 \n");

    const QString params = dir.filePath("ParamsMatrix.txt");
    // Numbers carry six significant digits. A text longer than five places, such as 0.123457,
    // widens its column instead of being cut, so readers must split at blanks and not at fixed
    // positions.
    ASSERT_TRUE(ica::WriteFloatMatrix2File(params.toStdString(),
                                           {{1, 0.5f, 0.123456789f, 0, 1e-7f, 1, 0, 0, 0, 0, 0.25f}}));
    EXPECT_EQ(fileText(params), "    1   0.5 0.123457     0 1e-07     1     0     0     0     0  0.25 \n");
}

// The plug-ins' replacing writer: a replaced file (also through a link, which
// stays a link) keeps its mode, a new file gets the mode the process's umask
// gives, and nothing but the result is left in the folder.
TEST(UnmixerFiles, ReplacedFileKeepsItsMode)
{
    QTemporaryDir dir;
    // The umask is taken from /proc because the umask() call can only return it by setting a new
    // one. The field is octal, hence base 8, and found becomes true only if the number could be
    // parsed.
    mode_t umaskNow = 0;
    {
        QFile status(QStringLiteral("/proc/self/status"));
        ASSERT_TRUE(status.open(QIODevice::ReadOnly));
        bool found = false;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                umaskNow = mode_t(line.mid(6).trimmed().toUInt(&found, 8));
        ASSERT_TRUE(found);
    }
    // stat follows links, so a link would report its target's mode. The mask 07777 drops the file
    // type bits and leaves the permissions with the setuid, setgid and sticky bits.
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return mode_t(st.st_mode & 07777);
    };
    struct Case {
        const char* name;
        mode_t before; // 0: no file there
        bool throughLink;
    };
    // The modes 0640, 0444 and 0604 differ from the 0644 that a new file gets under the common
    // umask 022, so a lost mode would show there. With 0444 an ordinary user could not open the
    // file for writing, yet replacing it has to succeed.
    const Case cases[] = {
        {"replaced", 0640, false},
        {"replaced, read-only", 0444, false},
        {"replaced through a link", 0604, true},
        {"new", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so that the entries can be counted at the end without
        // leftovers from another case.
        const QString sub = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_').remove(','));
        ASSERT_TRUE(QDir().mkdir(sub));
        const QString file = sub + QStringLiteral("/out.txt"), link = sub + QStringLiteral("/link.txt");
        if (c.before != 0) {
            writeText(file, "old text\n");
            // The mode is set after writing: creation would apply the umask to it, and 0444 would
            // keep an ordinary user from writing the old text.
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.before), 0);
        }
        if (c.throughLink) {
            ASSERT_TRUE(QFile::link(file, link));
        }
        ASSERT_TRUE(plugnum::writeFileAtomically((c.throughLink ? link : file).toStdString(), "new text\n"));
        // Read by the file's own path, not the link's, so this shows that the new text reached the
        // target.
        EXPECT_EQ(fileText(file), "new text\n");
        EXPECT_EQ(modeOf(file), c.before != 0 ? c.before : mode_t(0666 & ~umaskNow));
        if (c.throughLink) {
            EXPECT_TRUE(QFileInfo(link).isSymLink());
        }
        // Hidden and system entries are listed too, so a temporary file left behind under a dotted
        // name would be counted. The two entries in the link case are the file and the link.
        EXPECT_EQ(QDir(sub).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
                  c.throughLink ? 2 : 1);
    }
}

TEST(UnmixerFiles, ReferenceTimeCourseReader)
{
    QTemporaryDir dir;
    // The header's counts are passed apart from the rows, so a case can announce more values or
    // rows than it contains.
    auto rtcText = [](int predictors, int points, const std::vector<std::string>& rows) {
        std::string t = "FileVersion:     2\nType:            DesignMatrix\n";
        t += "NrOfPredictors:  " + std::to_string(predictors) + "\nNrOfDataPoints:  " + std::to_string(points) + "\n\n";
        for (int p = 1; p <= predictors; ++p)
            t += "\"P" + std::to_string(p) + "\" ";
        t += "\n";
        for (const std::string& r : rows)
            t += r + "\n";
        return t;
    };
    std::string twelve;
    for (int p = 0; p < 12; ++p)
        twelve += std::to_string(p) + ".500000 ";
    // One predictor more than the 16 columns the reader fills.
    std::string seventeen;
    for (int p = 0; p < 17; ++p)
        seventeen += "1.000000 ";
    struct Case {
        const char* what;
        std::string text;
        ica::RtcRead expected;
        std::vector<float> row0; // the first 16 values of row 0
    };
    // The reader is asked for 2 points below, so a consistent file with 3 is refused as well.
    // Columns beyond the file's own predictors are expected to be 0.
    const std::vector<Case> cases = {
        {"host layout", rtcText(3, 2, {"0.000000 -1.500000 2.250000", "1.000000 1.000000 1.000000"}),
         ica::RtcRead::Ok, {0, -1.5f, 2.25f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"twelve predictors, values of two digits", rtcText(12, 2, {twelve, twelve}), ica::RtcRead::Ok,
         {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f, 11.5f, 0, 0, 0, 0}},
        {"CR line ends", "FileVersion: 2\r\nNrOfPredictors:  1\r\nNrOfDataPoints:  2\r\n\r\n\"A\"\r\n12.5\r\n-3\r\n",
         ica::RtcRead::Ok, {12.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"seventeen predictors", rtcText(17, 2, {seventeen, seventeen}), ica::RtcRead::Refused, {}},
        {"other number of points", rtcText(1, 3, {"1", "2", "3"}), ica::RtcRead::Refused, {}},
        {"a short row", rtcText(2, 2, {"1 2", "1"}), ica::RtcRead::Refused, {}},
        {"rows missing", rtcText(1, 2, {"1"}), ica::RtcRead::Refused, {}},
        {"not a number", rtcText(1, 2, {"1", "x"}), ica::RtcRead::Refused, {}},
        {"count not a number", "NrOfPredictors:  a\nNrOfDataPoints:  2\n\"A\"\n1\n2\n", ica::RtcRead::Refused, {}},
        {"no header", "1 2\n3 4\n", ica::RtcRead::Refused, {}},
        // A double but no float: it would become inf, which the writer writes and no reader takes.
        {"beyond single precision", rtcText(1, 2, {"1e308", "1"}), ica::RtcRead::Refused, {}},
        {"inf", rtcText(1, 2, {"inf", "1"}), ica::RtcRead::Refused, {}},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("ref.rtc");
        writeText(path, c.text);
        // The 42 is a marker: after a refusal R must still hold exactly this, which shows that
        // nothing is stored before the whole file has been accepted.
        std::vector<float> R = {42.0f};
        std::string why;
        EXPECT_EQ(ica::ReadFloatMatrixFromRtc(path.toStdString(), 2, R, why), c.expected) << c.what;
        if (c.expected == ica::RtcRead::Ok) {
            // 2 points times 16 columns, whatever number of predictors the file has.
            ASSERT_EQ(R.size(), 32u) << c.what;
            EXPECT_EQ(std::vector<float>(R.begin(), R.begin() + 16), c.row0) << c.what;
        } else {
            EXPECT_EQ(R, std::vector<float>{42.0f}) << c.what; // left alone
            EXPECT_FALSE(why.empty()) << c.what;
        }
    }
    std::vector<float> R;
    std::string why;
    // A file that does not exist is reported as Missing, apart from Refused, so a caller can tell
    // the two situations from each other.
    EXPECT_EQ(ica::ReadFloatMatrixFromRtc(dir.filePath("none.rtc").toStdString(), 2, R, why), ica::RtcRead::Missing);

    // A pipe and a huge (sparse) file are refused at once with their reason.
    const QString pipe = dir.filePath("pipe.rtc"), huge = dir.filePath("huge.rtc");
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a reader that did not look at the file type first could hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    {
        QFile f(huge);
        // 6 * 2^30 = 6442450944 bytes, which needs the 64-bit shift. Resizing an empty file leaves
        // a hole, so it takes hardly any disk space where the file system supports that.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(qint64(6) << 30));
    }
    EXPECT_EQ(ica::ReadFloatMatrixFromRtc(pipe.toStdString(), 2, R, why), ica::RtcRead::Refused);
    EXPECT_EQ(why, "it is not a regular file");
    EXPECT_EQ(ica::ReadFloatMatrixFromRtc(huge.toStdString(), 2, R, why), ica::RtcRead::Refused);
    // The reason must name the full size; cut to 32 bits it would read 2147483648.
    EXPECT_NE(why.find("6442450944"), std::string::npos) << why;
    // The writer leaves a pipe alone and writes no value its reader refuses.
    EXPECT_FALSE(ica::WriteFloatMatrix2Rtc(pipe.toStdString(), {1, 2}, 2, 1));
    EXPECT_FALSE(ica::WriteFloatMatrix2Rtc(dir.filePath("inf.rtc").toStdString(),
                                           {1, std::numeric_limits<float>::infinity()}, 2, 1));
    // The refused matrix must not leave a file behind, not even one with only a header.
    EXPECT_FALSE(QFile::exists(dir.filePath("inf.rtc")));
}

// Written, read back and written again: the same bytes, for values at the
// edges of single precision.
TEST(UnmixerFiles, ReferenceTimeCoursesWrittenReadAndWrittenAgainAreTheSame)
{
    QTemporaryDir dir;
    // The largest finite float, the smallest normal one (negative), the smallest subnormal, and
    // values without an exact binary form. As a double, 3.4028235e38 lies slightly above the
    // largest float and only rounds down to it, so a range check on the unrounded number would
    // refuse it.
    const std::vector<float> C = {3.4028235e38f, -1.17549435e-38f, 1.4e-45f, 123456.789f, -0.1f, 7.0f};
    const std::string first = dir.filePath("first.rtc").toStdString(), second = dir.filePath("second.rtc").toStdString();
    ASSERT_TRUE(ica::WriteFloatMatrix2Rtc(first, C, 3, 2));
    std::vector<float> R;
    std::string why;
    ASSERT_EQ(ica::ReadFloatMatrixFromRtc(first, 3, R, why), ica::RtcRead::Ok) << why;
    // The reader returns 16 columns per point while the writer takes a matrix of 2, so the first
    // two columns of each row are picked out to restore the shape of C.
    std::vector<float> back;
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 2; ++k)
            back.push_back(R[size_t(t) * 16 + size_t(k)]);
    ASSERT_TRUE(ica::WriteFloatMatrix2Rtc(second, back, 3, 2));
    QFile a(QString::fromStdString(first)), b(QString::fromStdString(second));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}
