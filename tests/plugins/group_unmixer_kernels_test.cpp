// The group ICA's kernels: the options file, the distance transform and the
// distance matrix against a numpy rebuild, the clustering, and the group
// values against scipy.
#include "plugins/common/plugin_numerics.h"
#include "plugins/group_unmixer/group_ica.h"
#include "tests/plugins/number_arguments.h"
#include "tests/support/python_reference.h"
#include "tests/support/tail_roots.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

TEST(GroupUnmixerKernels, OptionsFile)
{
    sog::GroupOptions o;
    std::string why;
    ASSERT_TRUE(sog::parseGroupOptions("run.ica\n1\n  2\n1\n3\na.ica\nsub dir/b.ica\n", o, why)) << why;
    EXPECT_EQ(o.runName, "run.ica");
    EXPECT_EQ(o.files(), 2);
    EXPECT_EQ(o.M, 3);
    EXPECT_EQ(o.paths, (std::vector<std::string>{"a.ica", "sub dir/b.ica"}));
    // CR line ends, trailing blanks and paths far beyond 50 characters
    const std::string longPath(120, 'p');
    // The lambda runs on the spot and adds twelve paths, each ending in CR LF. The comparison of
    // paths[11] fails if a CR stays on the path or if a long name is cut.
    ASSERT_TRUE(sog::parseGroupOptions("run.ica\r\n1 \r\n12\r\n1\r\n2\r\n" + [&] {
        std::string s;
        for (int i = 0; i < 12; ++i)
            s += longPath + std::to_string(i) + ".ica\r\n";
        return s;
    }(), o, why)) << why;
    EXPECT_EQ(o.subjects, 12);
    EXPECT_EQ(o.paths[11], longPath + "11.ica");

    // A text that must be refused and a piece of the message that must come with it, often the
    // number of the line at fault.
    struct Case {
        const char* text;
        const char* mentions;
    };
    const Case refused[] = {
        {"run\n1\n2 x\n1\n3\na\nb\n", "Line 3"},
        {"run\n1\n-2\n1\n3\na\nb\n", "Line 3"},
        {"run\n1\n\n1\n3\na\nb\n", "Line 3"},
        {"run\n1\n2\n1\nthree\na\nb\n", "Line 5"},
        {"run\n1\n2\n1\n0\na\nb\n", "at least 1"},
        {"run\n1\n1\n1\n3\na\n", "at least 2"},
        {"run\n1\n2\n1\n3\na\n", "Line 7"},
        {"run\n1\n2\n1\n3\na\n\nb\n", "Line 7"},
        {"run\n1\n2\n", "lines"},
        {"\n1\n2\n1\n3\na\nb\n", "Line 1"},
        {"run\n99999999999\n2\n1\n3\na\nb\n", "Line 2"},
    };
    for (const Case& c : refused) {
        // The output starts with a name in it, so the last check can tell that a refused text did
        // not overwrite it. The message is emptied first, so a match cannot come from the previous
        // case.
        sog::GroupOptions kept;
        kept.runName = "kept";
        why.clear();
        EXPECT_FALSE(sog::parseGroupOptions(c.text, kept, why)) << c.text;
        EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
        EXPECT_EQ(kept.runName, "kept");
    }
    EXPECT_FALSE(sog::readGroupOptions("/nonexistent/options.txt", o, why));
}

TEST(GroupUnmixerKernels, DistanceTransformAndMatrix)
{
    // The distance is e * (e * ln 2 / ln(1 + e))^99 with e = 1 - |r|. For r = 0.1, e is 0.9, the
    // bracket is 0.97192, its 99th power about 0.0596, and times 0.9 that gives 0.0537. The sign
    // of r drops out.
    EXPECT_EQ(plugnum::format("%8.15g", sog::componentDistance(0.1)), "0.0536772501949271");
    EXPECT_EQ(plugnum::format("%8.15g", sog::componentDistance(-0.1)), "0.0536772501949271");
    // At r = 0, e is 1 and the bracket is ln 2 / ln 2, so the distance is exactly 1; at r = 1 or
    // -1, e is 0 and so is the distance. The blanks come from the field width of 8.
    EXPECT_EQ(plugnum::format("%8.15g", sog::componentDistance(0.0)), "       1");
    EXPECT_EQ(plugnum::format("%8.15g", sog::componentDistance(1.0)), "       0");
    EXPECT_EQ(sog::componentDistance(-1.0), 0.0);
    EXPECT_NEAR(sog::componentDistance(0.3), 9.94e-5, 0.01e-5);
    EXPECT_NEAR(sog::componentDistance(0.5), 8.94e-8, 0.01e-8);

    // two files of three maps over a masked voxel list; courses weighted 0.25
    SKIP_WITHOUT_PYTHON("numpy");
    const int M = 3, T = 10;
    const std::size_t V = 500;
    std::mt19937 gen(4);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<float> a(M * V), b(M * V), ca(M * T), cb(M * T);
    for (std::size_t i = 0; i < M * V; ++i) {
        a[i] = g(gen);
        b[i] = 0.6f * a[(i + V) % (M * V)] + g(gen); // b's map k resembles a's map k + 1
    }
    for (float& v : ca)
        v = g(gen);
    for (float& v : cb)
        v = g(gen);
    // Voxels 0, 3, ..., 498, 167 in all. The script takes the same ones with its [:, ::3] slice,
    // so the step must be changed in both places.
    std::vector<int> voxels;
    for (int v = 0; v < int(V); v += 3)
        voxels.push_back(v);
    const sog::CentredMaps A = sog::centreMaps({&a[0], &a[V], &a[2 * V]}, voxels);
    const sog::CentredMaps B = sog::centreMaps({&b[0], &b[V], &b[2 * V]}, voxels);
    // Rows are the maps of the first list and columns those of the second. The weight of 0.25
    // mixes the two correlations before the absolute value is taken, 0.75 * spatial + 0.25 *
    // temporal, so opposite signs can cancel.
    const std::vector<double> d = sog::blockDistances({&A}, {&B}, 0.25f, {ca.data()}, {cb.data()}, T);
    // With weight 0 the time courses are not needed and their lists may be empty.
    const std::vector<double> self = sog::blockDistances({&A}, {&A}, 0.0f, {}, {}, T);
    const std::vector<double> ref = referenceNumbers(QStringLiteral(R"(
import numpy as np, sys
a = np.array(sys.argv[1].split(), float).reshape(3, -1)[:, ::3]
b = np.array(sys.argv[2].split(), float).reshape(3, -1)[:, ::3]
ca = np.array(sys.argv[3].split(), float).reshape(3, -1)
cb = np.array(sys.argv[4].split(), float).reshape(3, -1)
rs = np.corrcoef(np.vstack([a, b]))[:3, 3:]
rt = np.corrcoef(np.vstack([ca, cb]))[:3, 3:]
e = 1 - np.abs(0.75 * rs + 0.25 * rt)
print(*(e * (e * np.log(2) / np.log1p(e)) ** 99).ravel())
)"),
                                                     {numberArgument(a), numberArgument(b), numberArgument(ca), numberArgument(cb)});
    ASSERT_EQ(ref.size(), 9u);
    // The tolerance is relative down to a distance of 1e-3 and fixed at 1e-9 below it: a reference
    // of 0.05 allows 5e-8, one of 1e-7 still allows 1e-9.
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_NEAR(d[k], ref[k], 1e-6 * std::max(1e-3, ref[k])) << k;
    // A map must be at exactly 0 from itself. Near e = 0 the formula tends to e * (ln 2)^99, about
    // 1.7e-16 * e, which is tiny but not 0, so a rounding remainder in the correlation would fail
    // here.
    for (int k = 0; k < M; ++k)
        EXPECT_EQ(self[std::size_t(k * M + k)], 0.0);
    EXPECT_LT(d[0 * M + 1], d[0 * M + 0]); // the planted resemblance is the nearest
}

TEST(GroupUnmixerKernels, DistancesOverSeveralChunksOnAnyThreadCount)
{
    // four maps (one group) and five (a group of four and one more) over
    // 1,301 voxels (several chunks, the last one partial); 1 and 4 threads
    // agree to the bit and both match numpy, and so do the maps read where
    // they are instead of copied
    SKIP_WITHOUT_PYTHON("numpy");
    const std::size_t V = 1301;
    for (const int M : {4, 5}) {
        std::mt19937 gen(9);
        std::normal_distribution<float> g(0.0f, 1.0f);
        std::vector<float> a(M * V), b(M * V);
        // The offsets 3 and -7 have no effect on a correlation and must vanish in the centring.
        // The index wraps round, so b's last map is built on a's map 0.
        for (std::size_t i = 0; i < M * V; ++i) {
            a[i] = 3.0f + g(gen);
            b[i] = 0.9f * a[(i + V) % (M * V)] + 0.5f * g(gen) - 7.0f;
        }
        std::vector<int> voxels(V);
        for (std::size_t v = 0; v < V; ++v)
            voxels[v] = int(v);
        auto maps = [&](const std::vector<float>& x) {
            std::vector<const float*> p;
            for (int k = 0; k < M; ++k)
                p.push_back(&x[std::size_t(k) * V]);
            return sog::centreMaps(p, voxels);
        };
        // Unlike `maps`, this takes no voxel list: it covers the first V values behind each
        // pointer. The pointers lead into `a` and `b`, which therefore have to outlive the views.
        auto view = [&](const std::vector<float>& x) {
            std::vector<const float*> p;
            for (int k = 0; k < M; ++k)
                p.push_back(&x[std::size_t(k) * V]);
            return sog::centredView(p, V);
        };
        std::vector<double> d[2], self[2];
        // Run 0 fills the results for one thread and run 1 those for four. Centring is done again
        // inside the loop, so it is compared across thread counts as well.
        for (int run = 0; run < 2; ++run) {
            plugnum::setThreadCount(run == 0 ? 1u : 4u);
            const sog::CentredMaps A = maps(a), B = maps(b);
            d[run] = sog::blockDistances({&A}, {&B}, 0.0f, {}, {}, 0);
            self[run] = sog::blockDistances({&A}, {&A}, 0.0f, {}, {}, 0);
            const sog::CentredMaps viewA = view(a), viewB = view(b);
            EXPECT_EQ(sog::blockDistances({&viewA}, {&viewB}, 0.0f, {}, {}, 0), d[run]) << M;
            // Two files on each side give one matrix of 2M rows and columns, with the within-file
            // and the between-file pairs together.
            EXPECT_EQ(sog::blockDistances({&viewA, &viewB}, {&viewA, &viewB}, 0.0f, {}, {}, 0),
                      sog::blockDistances({&A, &B}, {&A, &B}, 0.0f, {}, {}, 0))
                << M;
        }
        // The count is global to the process. Setting it to 0 withdraws the explicit number;
        // without this, the tests that follow would stay on four threads.
        plugnum::setThreadCount(0);
        EXPECT_EQ(d[0], d[1]) << M;
        EXPECT_EQ(self[0], self[1]) << M;
        const std::vector<double> ref = referenceNumbers(QStringLiteral(R"(
import numpy as np, sys
m = int(sys.argv[3])
a = np.array(sys.argv[1].split(), float).reshape(m, -1)
b = np.array(sys.argv[2].split(), float).reshape(m, -1)
e = 1 - np.abs(np.corrcoef(np.vstack([a, b]))[:m, m:])
print(*(e * (e * np.log(2) / np.log1p(e)) ** 99).ravel())
)"),
                                                         {numberArgument(a), numberArgument(b), QString::number(M)});
        ASSERT_EQ(ref.size(), std::size_t(M * M));
        for (std::size_t k = 0; k < ref.size(); ++k)
            EXPECT_NEAR(d[0][k], ref[k], 1e-6 * std::max(1e-3, ref[k])) << M << " " << k;
        for (int k = 0; k < M; ++k)
            EXPECT_EQ(self[0][std::size_t(k * M + k)], 0.0) << M << " " << k;
        // no voxels: nothing to correlate, every pair at distance 1
        std::vector<const float*> pa, pb;
        for (int k = 0; k < M; ++k)
            pa.push_back(&a[std::size_t(k) * V]), pb.push_back(&b[std::size_t(k) * V]);
        // Without voxels even the diagonal is 1, where a map otherwise has distance 0 from itself.
        // The matrix has (2M)^2 = 4 * M * M entries, 100 for M = 5.
        const sog::CentredMaps A = sog::centreMaps(pa, {}), B = sog::centreMaps(pb, {});
        EXPECT_EQ(sog::blockDistances({&A, &B}, {&A, &B}, 0.0f, {}, {}, 0), std::vector<double>(4 * M * M, 1.0)) << M;
    }
}

TEST(GroupUnmixerKernels, FilesTakenTogetherGiveEachPairsNumbers)
{
    // seven files of seven maps: 49 rows, more than one block, each file's
    // last group of maps short, over 1,301 voxels (several chunks, the last
    // one partial); one map is constant. All files at once,
    // in two groups and pair by pair give the same bits on 1 and 4 threads,
    // and match numpy.
    SKIP_WITHOUT_PYTHON("numpy");
    const int files = 7, M = 7, T = 12;
    const std::size_t V = 1301;
    const float w = 0.25f;
    std::mt19937 gen(21);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<std::vector<float>> maps(files, std::vector<float>(M * V)), courses(files, std::vector<float>(M * T));
    // File 0 is random around 4 and the other files are built on it: map k of file f follows map
    // (k + f) % 7 of file 0, so map 6 of file 2 follows map 1. This gives near pairs as well as
    // distant ones.
    for (int f = 0; f < files; ++f) {
        for (std::size_t i = 0; i < M * V; ++i)
            maps[std::size_t(f)][i] =
                f == 0 ? 4.0f + g(gen) : 0.5f * maps[0][(i + V * std::size_t(f)) % (M * V)] + g(gen);
        for (float& v : courses[std::size_t(f)])
            v = g(gen);
    }
    // Map 3 of file 2, row 2 * 7 + 3 = 17 of the matrix, has no variance, so its spatial
    // correlation would be 0 / 0 and has to count as 0. Only the courses remain for it: even
    // against itself e is 1 - 0.25 = 0.75, not 0.
    std::fill_n(&maps[2][3 * V], V, 1.5f);
    std::vector<int> voxels(V);
    for (std::size_t v = 0; v < V; ++v)
        voxels[v] = int(v);
    std::vector<sog::CentredMaps> centred;
    for (const auto& f : maps) {
        std::vector<const float*> p;
        for (int k = 0; k < M; ++k)
            p.push_back(&f[std::size_t(k) * V]);
        centred.push_back(sog::centreMaps(p, voxels));
    }
    // These are pointers to elements of `centred`, so they may be taken only once that vector has
    // stopped growing; a later push_back could move the elements.
    std::vector<const sog::CentredMaps*> all;
    std::vector<const float*> withCourses;
    for (int f = 0; f < files; ++f) {
        all.push_back(&centred[std::size_t(f)]);
        withCourses.push_back(courses[std::size_t(f)].data());
    }
    const std::size_t NC = std::size_t(files * M);
    std::vector<double> whole[2];
    for (int run = 0; run < 2; ++run) {
        plugnum::setThreadCount(run == 0 ? 1u : 4u);
        whole[run] = sog::blockDistances(all, all, w, withCourses, withCourses, T);
    }
    ASSERT_EQ(whole[0].size(), NC * NC);
    EXPECT_EQ(whole[0], whole[1]);
    const std::vector<double>& d = whole[1];
    // Components are numbered through all files, file * M + map, both starting at 0. The pair and
    // split comparisons below use the same numbering.
    auto at = [&](std::size_t a, std::size_t b) { return d[a * NC + b]; };
    for (std::size_t a = 0; a < NC; ++a)
        for (std::size_t b = 0; b < NC; ++b)
            ASSERT_EQ(at(a, b), at(b, a)) << a << " " << b;
    // Each pair of files is computed alone, in both orders and with itself, and must reproduce its
    // M x M block of the full matrix to the bit.
    for (int i = 0; i < files; ++i)
        for (int j = 0; j < files; ++j) {
            const std::vector<double> pair = sog::blockDistances({all[std::size_t(i)]}, {all[std::size_t(j)]}, w,
                                                                 {withCourses[std::size_t(i)]},
                                                                 {withCourses[std::size_t(j)]}, T);
            for (int c1 = 0; c1 < M; ++c1)
                for (int c2 = 0; c2 < M; ++c2)
                    ASSERT_EQ(pair[std::size_t(c1 * M + c2)], at(std::size_t(i * M + c1), std::size_t(j * M + c2)))
                        << i << " " << j << " " << c1 << " " << c2;
        }
    // Files 0 to 2 against files 3 to 6 give a 21 x 28 block, whose columns start at column 21 of
    // the full matrix.
    const std::vector<const sog::CentredMaps*> first(all.begin(), all.begin() + 3), rest(all.begin() + 3, all.end());
    const std::vector<const float*> firstCourses(withCourses.begin(), withCourses.begin() + 3),
        restCourses(withCourses.begin() + 3, withCourses.end());
    const std::vector<double> split = sog::blockDistances(first, rest, w, firstCourses, restCourses, T);
    ASSERT_EQ(split.size(), std::size_t(3 * M) * std::size_t(4 * M));
    for (std::size_t r = 0; r < std::size_t(3 * M); ++r)
        for (std::size_t c = 0; c < std::size_t(4 * M); ++c)
            ASSERT_EQ(split[r * std::size_t(4 * M) + c], at(r, std::size_t(3 * M) + c)) << r << " " << c;
    // the plug-in's way: files loaded in blocks of three (the memory for 6.5
    // files), or all at once
    const std::size_t perFile = centred[0].bytes();
    // The memory allowed and the exact order of loads it must lead to; true marks a file loaded as
    // a row. With room for 6.5 files, rows 0 to 2 are held while 3 to 6 pass as columns, then rows
    // 3 to 5 while 6 passes, then 6 alone: 12 loads. With room for all seven, each file is loaded
    // once.
    const struct {
        std::size_t heldBytes;
        std::vector<std::pair<int, bool>> loads;
    } blocks[] = {
        {perFile * 13 / 2,
         {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}, {5, false}, {6, false}, {3, true}, {4, true},
          {5, true}, {6, false}, {6, true}}},
        {perFile * 7, {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}}},
    };
    for (const auto& c : blocks) {
        std::vector<std::pair<int, bool>> loads;
        std::vector<double> grouped;
        // The callback stands in for reading a file: it records the request, fills the held file
        // with maps and courses, and returns true to go on.
        ASSERT_TRUE(sog::groupDistances(
            files, w, c.heldBytes,
            [&](int f, bool asRow, sog::HeldFile& h) {
                loads.emplace_back(f, asRow);
                h.maps = centred[std::size_t(f)];
                h.courses = courses[std::size_t(f)];
                return true;
            },
            grouped));
        EXPECT_EQ(loads, c.loads) << c.heldBytes;
        EXPECT_EQ(grouped, d) << c.heldBytes;
    }
    std::vector<double> stopped;
    // A loader that returns false, here from file 4 on, must make the whole computation return
    // false.
    EXPECT_FALSE(sog::groupDistances(files, w, perFile, [](int f, bool, sog::HeldFile&) { return f < 4; }, stopped));
    plugnum::setThreadCount(0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The braces close both files before the script opens them, so nothing is left in a write
        // buffer. They hold bare 32-bit floats, file after file, which the script cuts into 49
        // rows.
        QFile f(dir.filePath("maps.bin")), c(dir.filePath("courses.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && c.open(QIODevice::WriteOnly));
        for (int k = 0; k < files; ++k) {
            f.write(reinterpret_cast<const char*>(maps[std::size_t(k)].data()), qint64(M * V * sizeof(float)));
            c.write(reinterpret_cast<const char*>(courses[std::size_t(k)].data()), qint64(M * T * sizeof(float)));
        }
    }
    // The script fills the constant row with a ramp to keep corrcoef from dividing by 0, then sets
    // its spatial correlations to 0. Entries with e at or below 0 are set to 0, since the formula
    // would be 0 / 0 there.
    const std::vector<double> ref = referenceNumbers(QStringLiteral(R"(
import numpy as np, sys
x = np.fromfile(sys.argv[1], np.float32).astype(float).reshape(49, -1)
t = np.fromfile(sys.argv[2], np.float32).astype(float).reshape(49, -1)
constant = x.std(axis=1) == 0
x[constant] = np.arange(x.shape[1])  # any map: its row is set below
rs = np.corrcoef(x)
rs[constant, :] = 0
rs[:, constant] = 0
e = 1 - np.abs(0.75 * rs + 0.25 * np.corrcoef(t))
positive = np.where(e > 0, e, 1)
print(*np.where(e > 0, positive * (positive * np.log(2) / np.log1p(positive)) ** 99, 0).ravel())
)"),
                                                     {dir.filePath("maps.bin"), dir.filePath("courses.bin")});
    ASSERT_EQ(ref.size(), NC * NC);
    for (std::size_t k = 0; k < ref.size(); ++k)
        ASSERT_NEAR(d[k], ref[k], 1e-6 * std::max(1e-3, ref[k])) << k;
}

TEST(GroupUnmixerKernels, ClusteringSteps)
{
    // two files of two components: only (1 of file 1, 2 of file 2) are near
    std::vector<double> d(16, 1.0);
    for (int k = 0; k < 4; ++k)
        d[std::size_t(k * 4 + k)] = 0.0;
    d[0 * 4 + 1] = d[1 * 4 + 0] = 1.0; // same file
    // Entry (0, 3): index = file * 2 + component counted from 0, so 0 is component 1 of file 1 and
    // 3 is component 2 of file 2. A cluster lists one component number per file, counted from 1.
    d[0 * 4 + 3] = d[3 * 4 + 0] = 0.00005;
    std::vector<std::string> lines;
    const std::vector<std::string> paths = {"s1.ica", "s2.ica"};
    auto clusters = sog::clusterComponents(d, 2, 2, 2, paths, [&](const std::string& l) {
        if (l != " ")
            lines.push_back(l);
    });
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(lines, (std::vector<std::string>{"// // Cluster n. 1 // //", "s1.ica : IC n. 1", "s2.ica : IC n. 2"}));

    // three files; component 1 of file 3 is near both of file 1 at one distance: the lower number stays
    const int N = 3, M = 2, NC = 6;
    std::vector<double> e(NC * NC, 1.0);
    // Sets both halves at once, so that the matrix stays symmetric.
    auto set = [&](int x, int y, double v) { e[std::size_t(x * NC + y)] = e[std::size_t(y * NC + x)] = v; };
    for (int k = 0; k < NC; ++k)
        set(k, k, 0.0);
    set(4, 0, 0.0002);
    set(4, 1, 0.0002);
    set(4, 2, 0.00015);
    set(0, 2, 0.5), set(1, 2, 0.5);
    set(3, 5, 0.0003), set(3, 1, 0.0003), set(5, 1, 0.0003);
    lines.clear();
    clusters = sog::clusterComponents(e, N, M, 2, {"a", "b", "c"}, [&](const std::string& l) { lines.push_back(l); });
    // the first pass that admits 0.0002 forms the cluster around component 1 of file 3 (number 5)
    ASSERT_EQ(clusters.size(), 2u);
    // Index 4 is equally far, 0.0002, from 0 and 1, and 0 wins; index 2 joins at 0.00015. That
    // leaves 1, 3 and 5, all 0.0003 apart, which form the second cluster.
    EXPECT_EQ(clusters[0], (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(clusters[1], (std::vector<int>{2, 2, 2}));
    // K = 1 stops after the first cluster
    clusters = sog::clusterComponents(e, N, M, 1, {"a", "b", "c"}, [](const std::string&) {});
    EXPECT_EQ(clusters.size(), 1u);
    // no cluster at all
    clusters = sog::clusterComponents(std::vector<double>(16, 1.0), 2, 2, 2, paths, [](const std::string&) {});
    EXPECT_TRUE(clusters.empty());
}

TEST(GroupUnmixerKernels, GroupValuesAndStatistics)
{
    std::vector<float> v = {3, 2.5f, -1, 0.5f, 2};
    EXPECT_FLOAT_EQ(sog::groupValue(v, 3, 2.0f), 0.6f);
    // Turning every sign round must change only the sign of the group value.
    v = {-3, -2.5f, 1, -0.5f, -2};
    EXPECT_FLOAT_EQ(sog::groupValue(v, 3, 2.0f), -0.6f);
    // Equal values have no spread, so a t statistic would divide by 0; the answer is 0 instead of
    // infinity.
    v = {1.5f, 1.5f, 1.5f};
    EXPECT_EQ(sog::groupValue(v, 2, 2.0f), 0.0f);
    v = {1, 2, 3};
    EXPECT_FLOAT_EQ(sog::groupValue(v, 1, 2.0f), 2.0f);
    EXPECT_EQ(sog::groupValue(v, 7, 2.0f), 0.0f);

    float median = 0, spread = 0;
    std::vector<float> m = {5, 1, 4, 2};
    // medvar sorts the caller's array in place. For an even count the median is the mean of the
    // middle two, (2 + 4) / 2 = 3, and the spread is the sum of squares about the median over n -
    // 1, 10 / 3.
    sog::medvar(m.data(), 4, median, spread);
    EXPECT_EQ(m, (std::vector<float>{1, 2, 4, 5}));
    EXPECT_FLOAT_EQ(median, 3.0f);
    EXPECT_FLOAT_EQ(spread, (1 + 4 + 1 + 4) / 3.0f);
    m = {5, 1, 4};
    sog::medvar(m.data(), 3, median, spread);
    EXPECT_FLOAT_EQ(median, 4.0f);
    std::vector<float> np = {3, 2, -1, 2.5f, 1};
    EXPECT_FLOAT_EQ(sog::nptest(np.data(), np.size()), 0.6f);

    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    std::vector<float> values = {0.3f, 1.2f, 2.5f, -0.4f, 1.9f, 0.8f, 1.1f};
    // groupValue gets a copy, so `values` reaches the script as written whatever happens to the
    // array.
    std::vector<float> copy = values;
    const float t = sog::groupValue(copy, 2, 2.0f);
    // grubbtest on values with one far outlier, rebuilt in numpy with scipy's t quantile
    std::vector<float> g = {2.1f, 2.4f, 1.9f, 2.2f, 2.0f, 2.3f, 9.0f, 2.15f};
    const float grubb = sog::grubbtest(g.data(), g.size(), 0.05f);
    // The limit G is worked out once from all eight values and is not renewed as values drop out.
    // The value 9.0 lies above it and goes; the seven from 1.9 to 2.4 stay.
    const std::vector<double> ref = referenceNumbers(QStringLiteral(R"(
import numpy as np, sys
from scipy import stats
x = np.array(sys.argv[1].split(), float)
print(stats.ttest_1samp(x, 0).statistic)
s = np.sort(np.array(sys.argv[2].split(), float)); n = len(s)
t = stats.t.isf(0.05 / (2 * n) / 2, n - 2)          # two-sided p
G = (n - 1) / np.sqrt(n) * np.sqrt(t * t / (n - 2 + t * t))
first, last = 0, n
while first < n and (s[first:].mean() - s[first]) / s[first:].std(ddof=1) > G: first += 1
while last > 0 and (s[last - 1] - s[:last].mean()) / s[:last].std(ddof=1) > G: last -= 1
kept = s[first:last]
g = 10 ** np.mean(np.where(kept > 0, np.log10(np.abs(kept)), 0)) if kept.mean() > 0 else 0
S = np.sum((s[:len(kept)] - g) ** 2)
print(g * np.sqrt(len(kept)) / np.sqrt(S))
)"),
                                                     {numberArgument(values), numberArgument(g)});
    ASSERT_EQ(ref.size(), 2u);
    EXPECT_NEAR(t, ref[0], 1e-5 * std::fabs(ref[0]));
    EXPECT_NEAR(grubb, ref[1], 1e-3 * std::fabs(ref[1]));
}

// The plug-ins' own inverse t against the 50-digit root (mpmath) at the p of
// the outlier test, alpha / 2n for 3 to 100 subjects, and far below.
TEST(GroupUnmixerKernels, InverseTMatchesTheHighPrecisionRoot)
{
    SKIP_WITHOUT_PYTHON("mpmath");
    std::vector<TailRoot> queries;
    // The degrees of freedom are n - 2, so n = 3 tests the heaviest tail, df 1. The reference gets
    // the float p widened to double, not the decimal number, so both sides solve for the same p.
    for (int n : {3, 4, 8, 20, 100})
        for (float p : {0.05f / float(2 * n), 0.01f / float(2 * n), 1e-6f, 1e-12f})
            queries.push_back({TailRoot::T, double(p), double(n - 2)});
    const std::vector<double> roots = tailRoots(queries);
    ASSERT_EQ(roots.size(), queries.size());
    // Roots are matched to queries by position. The tolerance is relative because the roots range
    // from a few units to beyond 1e11, at p = 1e-12 and df 1.
    for (size_t i = 0; i < queries.size(); ++i)
        EXPECT_NEAR(plugnum::p_to_t(float(queries[i].p), unsigned(queries[i].df1)), roots[i], 1e-6 * roots[i])
            << "p " << queries[i].p << " df " << queries[i].df1;
}
