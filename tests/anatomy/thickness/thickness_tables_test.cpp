// Group lists (".ctl") against files of a small Python writer, malformed ones
// refused; POI means with their bounds against numpy; the ".dat" table's
// bytes, read back by numpy.loadtxt; the group tests and the vertex maps
// against scipy.stats (ttest_ind, ttest_rel, t.sf).

#include "anatomy/thickness/thickness_group_list.h"
#include "anatomy/thickness/thickness_statistics.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Nine significant digits are enough to bring a float back exactly, so Python computes on the same
// values once it narrows them to float32. The comma-separated list travels as a single
// command-line argument.
QString numbers(const std::vector<float>& x)
{
    QStringList s;
    for (float v : x)
        s << QString::number(double(v), 'g', 9);
    return s.join(QLatin1Char(','));
}

TEST(ThicknessGroupList, ReadsAndWritesThePythonWritersFiles)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString golden = dir.filePath(QStringLiteral("golden.ctl"));
    // newline="\n" stops Python from translating line ends on Windows, which would spoil the byte
    // comparison below. The first pair of paths contains a space, so the quotes matter when
    // reading. The printed row count lets the test see that the script ran to its end.
    const QString script = QStringLiteral(R"(
import sys
rows = [("/data/s 1/S1_Thickness.smp", "/data/s 1/S1-TO-group.ssm", 1),
        ("/data/s2/S2_Thickness.smp", "/data/s2/S2-TO-group.ssm", 2),
        ("/data/s3/S3_Thickness.smp", "/data/s3/S3-TO-group.ssm", 1)]
with open(sys.argv[1], "w", newline="\n") as f:
    f.write("FileVersion: 1\n\nNrOfEntries: %d\n" % len(rows))
    for smp, ssm, g in rows:
        f.write('"%s" "%s" %d\n' % (smp, ssm, g))
print(len(rows))
)");
    ASSERT_EQ(referenceNumbers(script, {golden}), std::vector<double>{3});
    const ThicknessGroupListRead r = readThicknessGroupList(golden);
    ASSERT_TRUE(r.ok) << r.why.toStdString();
    const std::vector<ThicknessGroupEntry> expected{
        {"/data/s 1/S1_Thickness.smp", "/data/s 1/S1-TO-group.ssm", "1"},
        {"/data/s2/S2_Thickness.smp", "/data/s2/S2-TO-group.ssm", "2"},
        {"/data/s3/S3_Thickness.smp", "/data/s3/S3-TO-group.ssm", "1"}};
    EXPECT_EQ(r.entries, expected);
    QString why;
    const QString written = dir.filePath(QStringLiteral("written.ctl"));
    ASSERT_TRUE(writeThicknessGroupList(written, r.entries, why)) << why.toStdString();
    // Equal bytes pin the whole layout: the blank line after the version, the quotes, the single
    // spaces and the final newline.
    EXPECT_EQ(fileBytes(written), fileBytes(golden));
}

TEST(ThicknessGroupList, RefusesShortAndMalformedFiles)
{
    // The second case shows what the reader tolerates: no blank line, several spaces between the
    // names, and the group on a line of its own. The last case claims 2147483647 entries but holds
    // one; it must fail on reaching entry 2, whatever the count promises.
    const struct {
        const char* text;
        const char* why;   // part of the reason; empty: read
    } cases[] = {
        {"FileVersion: 1\n\nNrOfEntries: 0\n", ""},
        {"FileVersion: 1\nNrOfEntries: 1\n\"a b.smp\"   \"c.ssm\"\n01\n", ""},
        {"", "header"},
        {"FileVersion: one\n\nNrOfEntries: 1\n", "header"},
        {"FileVersion: 1\n\nNrOfEntries: -1\n", "negative"},
        {"FileVersion: 1\n\nNrOfEntries: 2\n\"a.smp\" \"a.ssm\" 1\n", "entry 2 of 2"},
        {"FileVersion: 1\n\nNrOfEntries: 1\n\"a.smp\" \"a.ssm 1\n", "entry 1 of 1"},
        {"FileVersion: 1\n\nNrOfEntries: 1\na.smp \"a.ssm\" 1\n", "entry 1 of 1"},
        {"FileVersion: 1\n\nNrOfEntries: 1\n\"a.smp\" \"a.ssm\" G1\n", "entry 1 of 1"},
        {"FileVersion: 1\n\nNrOfEntries: 1\n\"\" \"a.ssm\" 1\n", "empty file name"},
        {"FileVersion: 1\n\nNrOfEntries: 2147483647\n\"a.smp\" \"a.ssm\" 1\n", "entry 2 of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ThicknessGroupListRead r = parseThicknessGroupList(QByteArray(c.text));
        // An empty reason marks a file that must be read. For those cases the contains check below
        // passes by itself, since every string contains the empty one.
        EXPECT_EQ(r.ok, *c.why == 0);
        EXPECT_TRUE(r.why.contains(QLatin1String(c.why))) << r.why.toStdString();
        if (!r.ok) {
            // A refused file gives back no partial list: with "entry 2 of 2" the good first entry
            // is dropped as well.
            EXPECT_TRUE(r.entries.empty());
        }
    }
    // The group is read as an integer and stored in its plain form, so "01" becomes "1".
    const ThicknessGroupListRead ids = parseThicknessGroupList("FileVersion: 1\nNrOfEntries: 1\n\"a b.smp\" \"c.ssm\" 01\n");
    ASSERT_EQ(ids.entries.size(), 1u);
    EXPECT_EQ(ids.entries[0], (ThicknessGroupEntry{"a b.smp", "c.ssm", "1"}));

    QTemporaryDir dir;
    QString why;
    // opened tells a file that could not be opened from one that was opened but malformed.
    EXPECT_FALSE(readThicknessGroupList(dir.filePath(QStringLiteral("missing.ctl"))).opened);
    // A quote inside a name would end the quoted field early when read back, so the writer refuses
    // it and leaves no file.
    EXPECT_FALSE(writeThicknessGroupList(dir.filePath(QStringLiteral("q.ctl")), {{"a\"b.smp", "c.ssm", "1"}}, why));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("q.ctl"))));
    EXPECT_FALSE(writeThicknessGroupList(dir.filePath(QStringLiteral("none/x.ctl")), {{"a.smp", "c.ssm", "1"}}, why));
    // A typed ID that is no integer is written as group 0, so the file reads back.
    ASSERT_TRUE(writeThicknessGroupList(dir.filePath(QStringLiteral("t.ctl")), {{"a.smp", "c.ssm", "abc"}}, why));
    EXPECT_EQ(readThicknessGroupList(dir.filePath(QStringLiteral("t.ctl"))).entries[0].groupID, QStringLiteral("0"));
    // Names that look like placeholders are written as they stand.
    const std::vector<ThicknessGroupEntry> percent{{"s%0 %1.smp", "%3%2.ssm", "7"}};
    // With chained QString::arg calls, the %1 inside the first name would itself be replaced by a
    // later argument. Comparing the entries after reading them back catches that.
    ASSERT_TRUE(writeThicknessGroupList(dir.filePath(QStringLiteral("p.ctl")), percent, why));
    EXPECT_EQ(readThicknessGroupList(dir.filePath(QStringLiteral("p.ctl"))).entries, percent);
}

TEST(ThicknessTables, PoiMeansKeepTheRangeAgainstNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(0.0f, 8.0f);
    const int n = 200;
    std::vector<float> values(n);
    // Rounding to tenths lets random values fall on the bounds 0.5 and 7.0 too, not only the two
    // set by hand.
    for (float& v : values)
        v = std::round(value(rng) * 10.0f) / 10.0f;
    values[7] = 0.5f;   // exactly the lower bound: left out
    values[9] = 7.0f;   // exactly the upper bound: counted
    std::vector<int> mapping(n);
    // 37 and 200 share no factor, so each index is hit once: vertex 0 maps to 11, vertex 1 to 48,
    // vertex 6 to 233 % 200 = 33.
    for (int v = 0; v < n; ++v)
        mapping[size_t(v)] = (v * 37 + 11) % n;   // a permutation
    std::vector<std::int32_t> poi;
    for (int v = 0; v < n; v += 3)
        poi.push_back(v);
    // Makes sure both bound values are in the POI. They sit at vertices 108 (108 * 37 + 11 = 4007,
    // index 7) and 54 (2009, index 9), which the steps of three already added, so both are now
    // listed twice. The reference counts a repeated vertex twice, and poiMeanThickness has to
    // agree.
    for (int v = 0; v < n; ++v)
        if (mapping[size_t(v)] == 7 || mapping[size_t(v)] == 9)
            poi.push_back(v);
    const float mean = poiMeanThickness(values, mapping, poi.data(), int(poi.size()), 0.5f, 7.0f);
    QStringList p;
    for (std::int32_t v : poi)
        p << QString::number(v);
    QStringList m;
    for (int x : mapping)
        m << QString::number(x);
    // The bounds are cast to float32 like the values, so a comparison at the edge falls the same
    // way as in C++. The mean is summed in double. The script prints the mean and the number of
    // values kept, hence two numbers.
    const std::vector<double> ref = referenceNumbers(QStringLiteral(R"(
import sys
import numpy as np
values = np.array([float(x) for x in sys.argv[1].split(",")], np.float32)
mapping = np.array([int(x) for x in sys.argv[2].split(",")])
poi = np.array([int(x) for x in sys.argv[3].split(",")])
x = values[mapping[poi]]
keep = (x > np.float32(0.5)) & (x <= np.float32(7.0))
print(x[keep].astype(np.float64).mean(), keep.sum())
)"),
                                                     {numbers(values), m.join(','), p.join(',')});
    ASSERT_EQ(ref.size(), 2u);
    EXPECT_NEAR(mean, ref[0], 1e-5);
    // No vertex in range: 0.
    EXPECT_EQ(poiMeanThickness(values, mapping, poi.data(), int(poi.size()), 20.0f, 30.0f), 0.0f);
    // Only the first two entries are passed, and both -1 and 200 lie outside the 200 vertices, so
    // nothing is left to average. Vertex 5 is valid and would come in if the count were ignored.
    const std::int32_t outside[] = {-1, n, 5};
    EXPECT_EQ(poiMeanThickness(values, mapping, outside, 2, 0.0f, 99.0f), 0.0f);
}

TEST(ThicknessTables, DatFileHasItsWidthsAndReadsInNumpy)
{
    // Three rows of two columns, stored row by row. Each number is right-aligned in ten characters
    // with six significant digits, and a space separates the columns. 123456789 becomes
    // 1.23457e+08, which is eleven characters: the row grows wider and no digit is cut.
    const std::vector<float> values{2.51234f, 3.1f, 0.0f, 1.5e-05f, 123456789.0f, -0.25f};
    const QByteArray text = subjectsPOIsTableText(values, 3, 2);
    EXPECT_EQ(text, QByteArray("   2.51234        3.1\n"
                               "         0    1.5e-05\n"
                               "1.23457e+08      -0.25\n"));
    EXPECT_TRUE(subjectsPOIsTableText({}, 0, 0).isEmpty());
    // Placed after the byte checks, so those still run where Python is not installed.
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("table.dat"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Closing flushes the text to disk before the other process reads it.
    f.close();
    // ndmin=2 keeps the result a table, so the loop gets whole rows whatever the table's shape.
    const std::vector<std::vector<double>> rows = referenceLines(QStringLiteral(R"(
import sys
import numpy as np
for row in np.loadtxt(sys.argv[1], ndmin=2):
    print(*row)
)"),
                                                                 {name});
    ASSERT_EQ(rows.size(), 3u);
    // The tolerance is relative because the file keeps six digits: 123456789 comes back as
    // 123457000, about 210 off, where some 1235 is allowed. For the value 0 the tolerance is 0, so
    // it must come back exactly.
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 2; ++c)
            EXPECT_NEAR(rows[r][c], values[r * 2 + c], std::fabs(values[r * 2 + c]) * 1e-5) << r << "," << c;
}

TEST(ThicknessTables, GroupTestsEqualScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // Sizes of 5 and 8 make the weighting of the two variances count in the pooled error. a and c
    // pair up by position, so their order matters.
    const std::vector<float> a{2.61f, 2.45f, 2.90f, 2.72f, 2.55f};
    const std::vector<float> b{2.31f, 2.40f, 2.52f, 2.21f, 2.47f, 2.39f, 2.60f, 2.28f};
    const std::vector<float> c{2.50f, 2.40f, 2.81f, 2.70f, 2.31f};   // the same subjects as a, another POI
    const TTestResult ind = independentTTest(a, b);
    const TTestResult rel = pairedTTest(a, c);
    const SampleSummary sa = summarize(a);
    // The nine numbers arrive as one flat list: 0 to 2 are the independent t, its p, and the p
    // worked out from the t distribution; 3 to 5 are the paired t, p and standard error; 6 and 7
    // are the mean and SD of a; 8 is the pooled standard error. ttest_ind assumes equal variances
    // by default, which matches the degrees of freedom checked below.
    const std::vector<double> ref = referenceNumbers(QStringLiteral(R"(
import sys
import numpy as np
from scipy import stats
a, b, c = ([float(x) for x in s.split(",")] for s in sys.argv[1:4])
t = stats.ttest_ind(a, b)
print(t.statistic, t.pvalue, 2 * stats.t.sf(abs(t.statistic), len(a) + len(b) - 2))
r = stats.ttest_rel(a, c)
print(r.statistic, r.pvalue, np.std(np.subtract(a, c), ddof=1) / np.sqrt(len(a)))
print(np.mean(a), np.std(a, ddof=1), np.sqrt(((len(a) - 1) * np.var(a, ddof=1) + (len(b) - 1) * np.var(b, ddof=1)) / (len(a) + len(b) - 2) * (1 / len(a) + 1 / len(b))))
)"),
                                                     {numbers(a), numbers(b), numbers(c)});
    ASSERT_EQ(ref.size(), 9u);
    EXPECT_EQ(ind.df, 11);   // N1 + N2 - 2
    // t is compared relative to its size, p with a fixed margin because it lies between 0 and 1.
    EXPECT_NEAR(ind.t, ref[0], 1e-4 * std::fabs(ref[0]));
    EXPECT_NEAR(ind.p, ref[1], 1e-5);
    EXPECT_NEAR(ind.p, ref[2], 1e-5);
    EXPECT_NEAR(ind.standardError, ref[8], 1e-6);
    EXPECT_EQ(rel.df, 4);   // n - 1
    EXPECT_NEAR(rel.t, ref[3], 1e-4 * std::fabs(ref[3]));
    EXPECT_NEAR(rel.p, ref[4], 1e-5);
    EXPECT_NEAR(rel.standardError, ref[5], 1e-6);
    EXPECT_NEAR(sa.mean, ref[6], 1e-6);
    EXPECT_NEAR(sa.sd, ref[7], 1e-6);   // the sample SD, not the standard error
    // The same POI twice, and equal groups: t 0, p 1.
    const TTestResult same = pairedTTest(a, a);
    EXPECT_EQ(same.t, 0.0f);
    EXPECT_EQ(same.p, 1.0f);
    // Unlike the paired case, the standard error is not 0 here, since a varies within itself; only
    // the difference of the means vanishes.
    EXPECT_EQ(independentTTest(a, a).t, 0.0f);
}

// The C++ side takes in one subject at a time and keeps only moments per vertex, while scipy sees
// all ten subjects at once. Agreement shows that the running moments lose nothing that the t map
// needs.
TEST(ThicknessTables, VertexMapsOfPermutedSubjectsEqualScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const int vertices = 50, subjects1 = 4, subjects2 = 6;
    std::mt19937 rng(11);
    std::normal_distribution<float> thickness(2.5f, 0.4f);
    VertexGroupMoments g1(vertices), g2(vertices);
    QStringList common;   // the values on the common mesh, subject by subject
    for (int s = 0; s < subjects1 + subjects2; ++s) {
        // The subject's own map, and its mapping from the common mesh (a permutation).
        std::vector<float> own(vertices);
        // The first four subjects are 0.3 thicker on average, so the t map carries a real group
        // difference and a swapped sign would show.
        for (float& v : own)
            v = thickness(rng) + (s < subjects1 ? 0.3f : 0.0f);
        // The step 2 * s + 3 and the offset s change with the subject, so using another subject's
        // mapping would be noticed. For s = 2, vertex 1 takes the value at 1 * 7 + 2 = 9.
        std::vector<int> mapping(vertices);
        for (int v = 0; v < vertices; ++v)
            mapping[size_t(v)] = (v * (2 * s + 3) + s) % vertices;
        // Brings the subject's values onto the common mesh by lookup alone, without interpolation,
        // so the check below can ask for exact equality. Only after this step do equal indices
        // mean the same place in all subjects, which add relies on.
        const std::vector<float> x = memberValues(own, mapping, vertices);
        for (int v = 0; v < vertices; ++v)
            ASSERT_EQ(x[size_t(v)], own[size_t(mapping[size_t(v)])]);
        (s < subjects1 ? g1 : g2).add(x);
        common << numbers(x);
    }
    // The difference is group 1 minus group 2, the order in which the script hands the rows to
    // ttest_ind.
    const std::vector<float> t = groupTMap(g1, g2);
    const std::vector<float> mean = g1.means();
    // The first argument is the size of group 1, and each further argument is one subject's row.
    // The first line printed is the t map, the second the mean map of group 1.
    const std::vector<std::vector<double>> ref = referenceLines(QStringLiteral(R"(
import sys
import numpy as np
from scipy import stats
x = np.array([[float(v) for v in row.split(",")] for row in sys.argv[2:]], np.float32)
n1 = int(sys.argv[1])
print(*stats.ttest_ind(x[:n1], x[n1:]).statistic)
print(*x[:n1].astype(np.float64).mean(axis=0))
)"),
                                                                 QStringList{QString::number(subjects1)} + common);
    ASSERT_EQ(ref.size(), 2u);
    ASSERT_EQ(ref[0].size(), size_t(vertices));
    for (int v = 0; v < vertices; ++v) {
        // The margin is relative for |t| above 1 and a fixed 1e-4 below it: t = 5 may be off by
        // 5e-4, while t = 0.01 still gets 1e-4, not a margin near zero.
        EXPECT_NEAR(t[size_t(v)], ref[0][size_t(v)], 1e-4 * std::max(1.0, std::fabs(ref[0][size_t(v)])));
        EXPECT_NEAR(mean[size_t(v)], ref[1][size_t(v)], 1e-5);
    }
}

}  // namespace
