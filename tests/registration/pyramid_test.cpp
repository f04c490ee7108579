// Image pyramids: level sizes, the line reduction against numpy in single
// precision, constants kept through every filter, a 3-D pyramid against a
// numpy model of its separable passes, the 2-D form and the refusal.

#include "registration/pyramid.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/worker_pool.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A linear congruential generator rather than the standard library's, so a seed gives the same
// bytes wherever unsigned has 32 bits. The numpy side receives these very bytes, by argument or
// file, and never has to repeat the generator.
std::vector<unsigned char> randomBytes(size_t n, unsigned seed)
{
    std::vector<unsigned char> v(n);
    for (unsigned char& b : v) {
        // Unsigned arithmetic wraps modulo 2^32 by definition; the same line with a signed seed
        // would be undefined on overflow.
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after a few steps.
        b = (unsigned char)((seed >> 16) % 256);
    }
    return v;
}

// lineReduce and the separable pyramid in numpy, float32 throughout.
const char* const kNumpyReduce = R"(
import sys, numpy as np
g = {1: [0.707107, 0.292893, -0.12132, -0.0502525, 0.0208153, 0.00862197, -0.00357134, -0.0014793, 0.000612745],
     3: [0.596797, 0.313287, -0.0827691, -0.0921993, 0.0540288, 0.0436996, -0.0302508, -0.0225552, 0.0162251,
         0.0118738, -0.00861788, -0.00627964, 0.00456713, 0.00332464, -0.00241916, -0.00176059, 0.00128128,
         0.000932349, -0.000678643, -0.000493682]}
def fold(k, n):
    k = abs(k)
    if k < n: return k
    if n == 1: return 0
    r = k % (2 * n - 2)
    return r if r < n else 2 * n - 2 - r
def grey(s):
    r = np.floor(np.float64(s) + 0.5)
    return 225 if r >= 226 else (0 if r <= 0 else int(r))
def reduce(line, deg):
    n = len(line); f = np.float32
    if n == 1: return [min(int(line[0]), 225)]
    out = []
    for m in range((n + 1) // 2):
        c = 2 * m
        if deg == 0:
            out.append(grey((f(line[c]) + f(line[fold(c + 1, n)])) * f(0.5))); continue
        k = [f(a) for a in g[deg]]
        s = k[0] * f(line[c])
        for j in range(1, len(k)):
            s = f(s + k[j] * f(f(line[fold(c - j, n)]) + f(line[fold(c + j, n)])))
        out.append(grey(s))
    return out
)";

} // namespace

// Each size is cut to a multiple of 2^(levels - 1), so that every later halving is exact: 181 with
// three levels becomes 181 / 4 * 4 = 180, then 90 and 45. A size below that multiple, such as 3 or
// a single slice, gives 1 on every level. Zero levels return 0 and leave nothing to compare.
TEST(RegistrationPyramid, LevelSizes)
{
    const struct {
        int nx, ny, nz, levels;
        std::vector<long> xs, ys, zs;
    } cases[] = {
        {256, 256, 256, 4, {256, 128, 64, 32}, {256, 128, 64, 32}, {256, 128, 64, 32}},
        {181, 217, 181, 3, {180, 90, 45}, {216, 108, 54}, {180, 90, 45}},
        {100, 100, 1, 3, {100, 50, 25}, {100, 50, 25}, {1, 1, 1}},
        {3, 8, 8, 3, {1, 1, 1}, {8, 4, 2}, {8, 4, 2}},
        {7, 5, 2, 0, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // Room for eight levels; the entries past c.levels stay uninitialised, so the comparisons
        // below stop there.
        long xs[8], ys[8], zs[8];
        EXPECT_EQ(pyr_getsize(c.nx, c.ny, c.nz, c.levels, xs, ys, zs), c.levels);
        EXPECT_EQ(std::vector<long>(xs, xs + c.levels), c.xs) << c.nx;
        EXPECT_EQ(std::vector<long>(ys, ys + c.levels), c.ys) << c.ny;
        EXPECT_EQ(std::vector<long>(zs, zs + c.levels), c.zs) << c.nz;
    }
}

TEST(RegistrationPyramid, LineReductionKeepsConstantsAndFollowsNumpy)
{
    // Twenty entries are just enough for the longest filter in the numpy table, the one of degree
    // 3.
    float g[20], h[12];
    short ng = 0, nh = 0;
    const struct {
        // Degree 0 averages pairs: (10 + 20) / 2 = 15. An odd line mirrors its missing neighbour,
        // so the last value of 10, 20, 30 is (30 + 20) / 2 = 25. A line of one value is only
        // capped at 225.
        std::vector<unsigned char> in, out;
    } pairs[] = {{{10, 20, 30, 40}, {15, 35}}, {{10, 20, 30}, {15, 25}}, {{255}, {225}}, {{90}, {90}}};
    pyr_filters(g, &ng, h, &nh, 0);
    ASSERT_EQ(ng, 1);
    for (const auto& p : pairs) {
        std::vector<unsigned char> out((p.in.size() + 1) / 2);
        lineReduce(p.in.data(), long(p.in.size()), out.data(), g, ng);
        EXPECT_EQ(out, p.out);
    }
    // A truncated filter does not sum to exactly 1, and rounding has to absorb the rest. In the
    // numpy table, degree 1 sums to about 0.99975, so a constant 225 gives 224.94 and rounds back
    // to 225. Degree 2 is tested only here, as the numpy model has no filter for it.
    for (short degree : {0, 1, 2, 3}) {
        pyr_filters(g, &ng, h, &nh, degree);
        for (int c = 0; c <= 255; ++c) {
            const std::vector<unsigned char> line(23, (unsigned char)c);
            std::vector<unsigned char> out(12);
            lineReduce(line.data(), 23, out.data(), g, ng);
            EXPECT_EQ(out, std::vector<unsigned char>(12, (unsigned char)std::min(c, 225))) << degree << " " << c;
        }
    }
    // Stands after the fixed cases so that they still run on a machine without python.
    if (!pythonAvailable())
        GTEST_SKIP() << "python3 is needed";
    const std::vector<unsigned char> line = randomBytes(37, 11u);
    QString arg;
    for (unsigned char b : line)
        arg += QString::number(b) + ",";
    // A trailing comma would leave an empty last field, on which int() raises in python.
    arg.chop(1);
    // Prints nine lines, degree outside and length inside; the loops below must keep that order,
    // since row only counts up. Length 2 is much shorter than the filters, so fold has to reflect
    // many times: with a period of 2, index 3 lands on 1.
    const auto ref = referenceLines(QString(kNumpyReduce) + R"(
line = [int(a) for a in sys.argv[1].split(',')]
for deg in (0, 1, 3):
    for n in (37, 36, 2):
        print(' '.join(str(v) for v in reduce(line[:n], deg)))
)",
                                    {arg});
    ASSERT_EQ(ref.size(), 9u);
    size_t row = 0;
    for (short degree : {0, 1, 3})
        for (long n : {37L, 36L, 2L}) {
            pyr_filters(g, &ng, h, &nh, degree);
            std::vector<unsigned char> out(size_t(n + 1) / 2);
            lineReduce(line.data(), n, out.data(), g, ng);
            const std::vector<double> got(out.begin(), out.end());
            EXPECT_EQ(got, ref[row++]) << degree << " " << n;
        }
}

TEST(RegistrationPyramid, VolumePyramidFollowsItsSeparablePasses)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "python3 is needed";
    // It is passed to no call: constructing it is enough to collect the messages, so it must exist
    // before the calls under test.
    RecordingFeedback rec;
    // None of the sizes is a multiple of 4, so three levels crop the volume to 20 x 16 x 12, or to
    // 20 x 16 x 13 when z is not squeezed.
    const int nx = 21, ny = 18, nz = 13;
    const std::vector<unsigned char> vol = randomBytes(size_t(nx * ny * nz), 5u);
    QTemporaryDir dir;
    const QString src = dir.filePath("vol.raw");
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(vol.data()), qint64(vol.size()));
    f.close();
    // The passes run along x, then y, then z. Their order matters because each one rounds to whole
    // grey values before the next. Interpolation codes 0, 1 and 2 stand for degrees 0, 1 and 3.
    const auto ref = referenceLines(QString(kNumpyReduce) + R"(
v = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(13, 18, 21).astype(int)
def along(a, axis, deg):
    return np.apply_along_axis(lambda l: np.array(reduce(list(l), deg)), axis, a)
for deg, interp in ((0, 0), (1, 1), (3, 2)):
    for squeeze in (1, 0):
        a = v[:12, :16, :20] if squeeze else v[:, :16, :20]
        levels = [a]
        for l in range(2):
            a = along(a, 2, deg); a = along(a, 1, deg)
            if squeeze: a = along(a, 0, deg)
            levels.append(a)
        print(' '.join(str(int(x)) for lv in levels for x in lv.ravel()))
)",
                                    {src});
    ASSERT_EQ(ref.size(), 6u);
    // On the calling thread and on three worker threads: the same levels.
    const std::unique_ptr<WorkerPool> threads = makeRegistrationPool(3);
    // The cast gives both list entries one type; a bare nullptr would stop the deduction.
    for (WorkerPool* pool : {static_cast<WorkerPool*>(nullptr), threads.get()}) {
        size_t row = 0;
        for (int interp : {0, 1, 2})
            for (int squeeze : {1, 0}) {
                unsigned char* levels[3] = {};
                long xs[3], ys[3], zs[3];
                ASSERT_EQ(pyramid(vol.data(), 3, levels, xs, ys, zs, nx, ny, nz, squeeze, interp, pool), 0);
                std::vector<double> got;
                // Level 0 comes first, as in the script, and is the cropped volume itself.
                // Squeezed, the levels hold 3840 + 480 + 60 values.
                for (int l = 0; l < 3; ++l)
                    got.insert(got.end(), levels[l], levels[l] + xs[l] * ys[l] * zs[l]);
                EXPECT_EQ(got, ref[row++]) << interp << " " << squeeze << " " << (pool != nullptr);
                if (!squeeze)
                    EXPECT_EQ(std::vector<long>(zs, zs + 3), (std::vector<long>{13, 13, 13}));
                // The levels belong to the caller, and the next round starts with a fresh null
                // array, so they have to go here.
                freePyramidLevels(levels, 3);
            }
    }
    EXPECT_TRUE(rec.messages.empty());

    // Code 3 lies just past the last valid one. The refusal returns 1 and leaves the first pointer
    // null, so nothing needs freeing.
    unsigned char* none[2] = {};
    long xs[2], ys[2], zs[2];
    EXPECT_EQ(pyramid(vol.data(), 2, none, xs, ys, zs, nx, ny, nz, 1, 3), 1);
    EXPECT_EQ(none[0], nullptr);
    // An assertion, because the next line indexes the message.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "ERROR - Invalid interpolation degree for pyramid computation");
}
