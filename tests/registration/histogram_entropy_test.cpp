// Histogram files and mutual information: the fixed file cases, files read by
// numpy.loadtxt against numpy's own counts, the same bytes under a German
// locale, refusals that keep the old file, histEntropy against sklearn's
// mutual_info_score and parzenEntropy against a numpy model.

#include "registration/histogram_entropy.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// An unopenable file yields the text "<missing>" rather than an empty array, so a comparison can
// tell an absent file from an empty one.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// True only if the file opened and all size bytes were taken. The bytes go out in memory order,
// which is what np.fromfile expects for the matching dtype.
bool writeRaw(const QString& name, const void* data, qint64 size)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(static_cast<const char*>(data), size) == size;
}

// A linear congruential generator whose unsigned arithmetic wraps, so one seed gives the same data
// on each run. The value comes from the bits above 16, as the low bits of such a generator repeat
// quickly. Results lie in -40..range - 1 + 18 - 40: with range 90 that is -40..67. range must be
// positive.
std::vector<short> noisyShorts(size_t n, unsigned seed, int range)
{
    std::vector<short> v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = short(int((seed >> 16) % unsigned(range)) + int(i % 7) * 3 - 40);
    }
    return v;
}

// Describes the samples as one line of n voxels; fields not set here keep the defaults of qParam.
// The request stores bare pointers to the samples and to the characters of name, so both must
// outlive the returned value. That is why callers hold the name in a local QByteArray instead of
// passing a temporary.
qParam fileRequest(void* in, int inType, int degree, unsigned levels, const QByteArray& name, int n)
{
    qParam q;
    q.inImage = in;
    q.inType = inType;
    q.parzenDegree = degree;
    q.levels = levels;
    q.histogramFileName = name.constData();
    q.nx = n;
    q.ny = 1;
    q.nz = 1;
    return q;
}

} // namespace

TEST(RegistrationHistogramFile, FixedCasesAndRefusalsKeepTheOldFile)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    const QByteArray name = dir.filePath("hist.txt").toLocal8Bit();
    std::vector<short> two = {3, 5};
    std::vector<float> flat(5, 2.5f);
    // Degree -1 asks for exact counts, other degrees for a Parzen window with the given levels.
    // For the shorts 3 and 5 the exact file still has a row for 4 with frequency 0, and writes
    // intensities as integers. Five equal floats give a single exact row of weight 1, while two
    // Parzen levels over the same zero range share the weight as 0.5 each at intensity 2.5.
    const struct {
        void* in;
        int inType, degree;
        unsigned levels;
        int n;
        QByteArray text;
    } cases[] = {
        {two.data(), 0, -1, 0, 2, "index intensity value\n0 3 5.000000e-01\n1 4 0.000000e+00\n2 5 5.000000e-01\n"},
        {two.data(), 0, 0, 3, 2,
         "index intensity value\n0 3.000000e+00 5.000000e-01\n1 4.000000e+00 0.000000e+00\n"
         "2 5.000000e+00 5.000000e-01\n"},
        {flat.data(), 1, 3, 2, 5, "index intensity value\n0 2.500000e+00 5.000000e-01\n1 2.500000e+00 5.000000e-01\n"},
        {flat.data(), 1, -1, 0, 5, "index intensity value\n0 2.500000e+00 1.000000e+00\n"},
    };
    // All cases write to one name, so each match also shows that the text of the case before was
    // fully replaced.
    for (const auto& c : cases) {
        qParam q = fileRequest(c.in, c.inType, c.degree, c.levels, name, c.n);
        ASSERT_EQ(histogram(&q), 0);
        EXPECT_EQ(readAll(QString::fromLocal8Bit(name)), c.text);
    }
    EXPECT_EQ(rec.messages.size(), 2u); // the two unwindowed requests
    EXPECT_EQ(rec.messages[0].text, "WARNING - Ignoring the width and levels directives");

    // Refusals: the old file stays whole.
    const QByteArray old = readAll(QString::fromLocal8Bit(name));
    // The folder does not exist. Degree 3 and 4 levels are otherwise acceptable, so opening the
    // file is the step that fails.
    const QByteArray missing = dir.filePath("no/such/folder/hist.txt").toLocal8Bit();
    const struct {
        int degree;
        unsigned levels;
        QByteArray file;
        QString message;
    } refusals[] = {{8, 3, name, "ERROR - Unknown type of Parzen window"},
                    {-2, 3, name, "ERROR - Unknown type of Parzen window"},
                    {3, 1, name, "ERROR - A Parzen histogram needs two levels at least"},
                    {3, 4, missing, "ERROR - Unable to open histogram file"}};
    for (const auto& r : refusals) {
        // Cleared per request so that back() below can only be a message of this refusal.
        rec.messages.clear();
        qParam q = fileRequest(two.data(), 0, r.degree, r.levels, r.file, 2);
        EXPECT_EQ(histogram(&q), 1);
        // Must stop the test here when nothing was recorded, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(rec.messages.empty());
        EXPECT_EQ(rec.messages.back().text, r.message);
        EXPECT_EQ(readAll(QString::fromLocal8Bit(name)), old);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"hist.txt"}); // no temporary left
}

TEST(RegistrationHistogramFile, NumpyReadsTheFilesAndTheLocaleDoesNotMatter)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "python3 is needed";
    RecordingFeedback rec;
    QTemporaryDir dir;
    const int n = 3000;
    std::vector<short> shorts = noisyShorts(size_t(n), 21u, 90);
    std::vector<float> floats(static_cast<size_t>(n));
    // The offsets 0, 0.01 and 0.02 split equal shorts into up to three distinct floats. Since
    // multiples of 0.125 are further apart than that, different values stay at least about 0.01
    // apart, well above the 1e-5 tolerance used in the script.
    for (int i = 0; i < n; ++i)
        floats[size_t(i)] = float(shorts[size_t(i)]) * 0.125f + 0.01f * float(i % 3);
    // The sizes are in bytes: two for each int16 and four for each float32, matching the dtypes
    // the script reads.
    ASSERT_TRUE(writeRaw(dir.filePath("s.raw"), shorts.data(), qint64(n * 2)));
    ASSERT_TRUE(writeRaw(dir.filePath("f.raw"), floats.data(), qint64(n * 4)));
    // The table is used twice: first to write the files numpy checks, then to write them again
    // under the German locale.
    const struct {
        void* in;
        int inType, degree;
        unsigned levels;
        const char* file;
    } files[] = {{shorts.data(), 0, -1, 0, "s_exact.txt"},
                 {shorts.data(), 0, 3, 20, "s_parzen.txt"},
                 {floats.data(), 1, -1, 0, "f_exact.txt"},
                 {floats.data(), 1, 2, 16, "f_parzen.txt"}};
    for (const auto& f : files) {
        const QByteArray name = dir.filePath(f.file).toLocal8Bit();
        qParam q = fileRequest(f.in, f.inType, f.degree, f.levels, name, n);
        ASSERT_EQ(histogram(&q), 0) << f.file;
    }
    // The script prints one flag per file, in the order s_exact, f_exact, s_parzen, f_parzen.
    // bincount over s - s.min() includes zeros for absent integers, so it lines up with the exact
    // short file, which has a row for each integer in the range. The float file has rows for
    // occurring values only, hence np.unique. For Parzen files the script checks that the
    // frequencies add up to 1 and the intensities rise; tolerances allow for the digits printed.
    const auto ref = referenceNumbers(R"(
import sys, os, numpy as np
d = sys.argv[1]
out = []
s = np.fromfile(os.path.join(d, 's.raw'), dtype=np.int16)
f = np.fromfile(os.path.join(d, 'f.raw'), dtype=np.float32)
a = np.loadtxt(os.path.join(d, 's_exact.txt'), skiprows=1)
counts = np.bincount(s - s.min()) / len(s)
out.append(np.abs(a[:, 2] - counts).max() < 1e-6 and (a[:, 1] == np.arange(s.min(), s.max() + 1)).all())
a = np.loadtxt(os.path.join(d, 'f_exact.txt'), skiprows=1)
vals, c = np.unique(f, return_counts=True)
out.append(len(a) == len(vals) and np.abs(a[:, 1] - vals).max() < 1e-5 and np.abs(a[:, 2] - c / len(f)).max() < 1e-6)
for name in ('s_parzen.txt', 'f_parzen.txt'):
    a = np.loadtxt(os.path.join(d, name), skiprows=1)
    out.append(abs(a[:, 2].sum() - 1) < 1e-5 and (np.diff(a[:, 1]) > 0).all())
print(' '.join('1' if o else '0' for o in out))
)",
                                      {dir.path()});
    EXPECT_EQ(ref, (std::vector<double>{1, 1, 1, 1}));

    // A German locale changes printf's decimal point, not the files.
    QProcess localedef;
    const QString locales = dir.filePath("locales");
    QDir().mkpath(locales);
    // Builds the locale inside the temporary directory, so the test needs neither an installed
    // German locale nor rights to install one.
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.UTF-8"});
    if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0)
        GTEST_SKIP() << "no German locale can be made here";
    // Has to be set before setlocale, which looks up the compiled locale through this variable.
    qputenv("LOCPATH", locales.toLocal8Bit());
    // Copied into a string because a later setlocale call may overwrite the buffer the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // Proves that the decimal comma is really in force; otherwise equal files below would say
    // nothing about the locale.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5");
    for (const auto& f : files) {
        // The prefix keeps the files written earlier intact, as they are the expected bytes.
        const QByteArray name = dir.filePath(QString("de_") + f.file).toLocal8Bit();
        qParam q = fileRequest(f.in, f.inType, f.degree, f.levels, name, n);
        ASSERT_EQ(histogram(&q), 0) << f.file;
        EXPECT_EQ(readAll(QString::fromLocal8Bit(name)), readAll(dir.filePath(f.file))) << f.file;
    }
    // The locale belongs to the whole process, so it is put back for tests that run later.
    std::setlocale(LC_ALL, saved.c_str());
    qunsetenv("LOCPATH");
}

TEST(RegistrationEntropy, MutualInformationAgreesWithSklearnAndNumpy)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "python3 is needed";
    RecordingFeedback rec;
    QTemporaryDir dir;
    const int n = 4000;
    std::vector<short> a = noisyShorts(size_t(n), 5u, 200);
    std::vector<short> b(static_cast<size_t>(n));
    // b follows half of a plus a scrambled 0..59 taken from the top 12 bits of a wrapping product.
    // The volumes are thus related but not determined by each other, which gives a mutual
    // information worth comparing.
    for (int i = 0; i < n; ++i)
        b[size_t(i)] = short(a[size_t(i)] / 2 + int((unsigned(i) * 2654435761u >> 20) % 60));
    // Taken before histEntropy runs, because that call replaces the shorts by their labels and the
    // Parzen part needs the original values.
    std::vector<float> fa(a.begin(), a.end()), fb(b.begin(), b.end());
    qParam q;
    q.inImage = a.data();
    q.outImage = b.data();
    q.mode = 1;
    q.labelTag = 4;
    q.levels = 6;
    q.nx = n;
    q.ny = q.nz = 1;
    ASSERT_EQ(histEntropy(&q), 0);
    const double miLabels = q.mutualInformation;
    qParam p;
    p.inImage = fa.data();
    p.outImage = fb.data();
    p.inType = 1;
    p.levels = 12;
    p.parzenDegree = 3;
    p.nx = n;
    p.ny = p.nz = 1;
    ASSERT_EQ(parzenEntropy(&p), 0);
    // Written only after histEntropy, so sklearn scores the same labels the code counted. Writing
    // earlier would hand it the raw intensities.
    ASSERT_TRUE(writeRaw(dir.filePath("a.raw"), a.data(), qint64(n * 2))); // requantised labels
    ASSERT_TRUE(writeRaw(dir.filePath("b.raw"), b.data(), qint64(n * 2)));
    ASSERT_TRUE(writeRaw(dir.filePath("fa.raw"), fa.data(), qint64(n * 4)));
    ASSERT_TRUE(writeRaw(dir.filePath("fb.raw"), fb.data(), qint64(n * 4)));
    // Prints the label score, then the Parzen score, mean square error and signal-to-noise ratio
    // in dB; division by log(2) turns nats into bits. For cubic splines and 12 levels, h = 2, w =
    // 2 and W = 16: the minimum maps to 2 and the maximum to 13. Weight spilling into bins 0, 1
    // and 14, 15 is folded into bins 2 and 13, so the total stays 1 when the margins are cut off.
    // Cells or marginals not above eps are skipped.
    const auto ref = referenceNumbers(R"(
import sys, os, numpy as np
from sklearn.metrics import mutual_info_score
from scipy.interpolate import BSpline
d = sys.argv[1]
a = np.fromfile(os.path.join(d, 'a.raw'), dtype=np.int16)
b = np.fromfile(os.path.join(d, 'b.raw'), dtype=np.int16)
print(repr(mutual_info_score(a, b) / np.log(2)))
A = np.fromfile(os.path.join(d, 'fa.raw'), dtype=np.float32).astype(float)
B = np.fromfile(os.path.join(d, 'fb.raw'), dtype=np.float32).astype(float)
L, n = 12, 3
h = (n + 1) / 2; w = int(h + 0.25); W = L + 2 * w
beta = BSpline.basis_element(np.arange(n + 2) - h, extrapolate=False)
def weights(x):
    j = np.arange(W)
    v = np.nan_to_num(beta(x[:, None] - j[None, :]))
    return v
x = h + (L - 1) / (A.max() - A.min()) * (A - A.min())
y = h + (L - 1) / (B.max() - B.min()) * (B - B.min())
J = weights(y).T @ weights(x)            # rows B, columns A
J /= J.sum()
J[:, w] += J[:, :w].sum(1); J[:, W - 1 - w] += J[:, W - w:].sum(1)
J = J[:, w:W - w]
J[w, :] += J[:w, :].sum(0); J[W - 1 - w, :] += J[W - w:, :].sum(0)
P = J[w:W - w, :]
pa, pb = P.sum(0), P.sum(1)
eps = 1.192092896e-07
mi = 0.0
for r in range(L):
    for c in range(L):
        if P[r, c] > eps and pa[c] > eps and pb[r] > eps:
            mi += P[r, c] * np.log(P[r, c] / (pa[c] * pb[r]))
print(repr(mi / np.log(2)), repr(np.mean((B - A) ** 2)), repr(10 * np.log10((B * B).sum() / ((B - A) ** 2).sum())))
)",
                                      {dir.path()});
    ASSERT_EQ(ref.size(), 4u);
    EXPECT_NEAR(miLabels, ref[0], 1e-10);
    EXPECT_NEAR(p.mutualInformation, ref[1], 1e-9);
    EXPECT_NEAR(p.meanSquareError, ref[2], 1e-9);
    EXPECT_NEAR(p.snr, ref[3], 1e-9);
    EXPECT_TRUE(rec.messages.empty());

    // A volume with itself: no error, and one bit for two equal classes.
    std::vector<short> halves = {1, 1, 9, 9, 1, 9}, same = halves;
    qParam s;
    s.inImage = halves.data();
    s.outImage = same.data();
    s.mode = 2;
    s.labelTag = 4;
    s.levels = 2;
    s.epsilon = 1.192092896e-07;
    s.nx = 6;
    s.ny = s.nz = 1;
    ASSERT_EQ(histEntropy(&s), 0);
    EXPECT_EQ(s.meanSquareError, 0.0);
    EXPECT_EQ(s.snr, 0.0);
    EXPECT_NEAR(s.mutualInformation, 1.0, 1e-12);

    std::vector<float> blank(size_t(n), 3.0f);
    p.outImage = blank.data();
    // A value no mutual information can take, to show that a failed call leaves the field
    // untouched.
    p.mutualInformation = -7;
    EXPECT_EQ(parzenEntropy(&p), 1);
    EXPECT_EQ(p.mutualInformation, -7);
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.back().text, "ERROR - At least one of the input volumes is blank");

    // No voxel defined in both volumes: the cross-histogram stays empty.
    std::vector<float> early = {1.0f, 2.0f, NAN, NAN}, late = {NAN, NAN, 3.0f, 4.0f};
    // Copies type, levels, degree and the -7 marker from p; only the images and the length change.
    qParam apart = p;
    apart.inImage = early.data();
    apart.outImage = late.data();
    apart.nx = 4;
    rec.messages.clear();
    EXPECT_EQ(parzenEntropy(&apart), 1);
    EXPECT_EQ(apart.mutualInformation, -7);
    // The cause is recorded first and the caller's summary after it; the size is asserted before
    // both are indexed.
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[0].text.toStdString(), "ERROR - Empty cross-histogram");
    EXPECT_EQ(rec.messages[1].text.toStdString(), "ERROR - Unable to compute the cross-histogram");
}
