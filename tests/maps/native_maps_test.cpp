// Rules of the native-resolution maps window: the probability map against
// numpy, the row -> map order against numpy.argsort, p -> threshold against
// scipy.stats, the subject/condition check of map names, the lag clamp, the
// file-kind texts and the shown list after a delete.
#include "maps/map_store_ops.h"
#include "maps/native_maps.h"
#include "maps/threshold_step.h"
#include "tests/support/python_reference.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A store of `n` maps on a 4 x 3 x 2 grid, values from a fixed seed.
MapStoreNR smallStore(int n, unsigned seed = 7)
{
    MapStoreNR s;
    s.cmpResolution = 3;
    // The allocation calls below get no grid size as an argument, so box and resolution must be
    // set first. 12/3 x 9/3 x 6/3 gives 24 values per map.
    s.cmpXStart = 0, s.cmpXEnd = 12, s.cmpYStart = 0, s.cmpYEnd = 9, s.cmpZStart = 0, s.cmpZEnd = 6;
    allocateCMPsMemory1(s, n, 0, 0);
    allocateCMPsMemory2(s);
    // The standard fixes the generator's numbers but not how the distribution maps them to floats,
    // so values can differ between standard libraries. Expected results are therefore computed
    // from the written values, not hard-coded.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-4.0f, 6.0f);
    for (VolumeMapNR& m : s.CMPs)
        for (float& v : m.cmpData)
            v = u(gen);
    return s;
}

QString writeMaps(const QTemporaryDir& dir, const MapStoreNR& s)
{
    // One line per map: threshold, then the values.
    const QString path = dir.filePath(QStringLiteral("maps.txt"));
    // The destructor closes and flushes the file on return, so Python reads complete data.
    QFile f(path);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    for (const VolumeMapNR& m : s.CMPs) {
        // Nine significant digits are enough to restore a float exactly, so numpy compares the
        // same float32 numbers.
        QString line = QString::number(double(m.cmpThreshMin), 'g', 9);
        for (const float v : m.cmpData)
            line += QLatin1Char(' ') + QString::number(double(v), 'g', 9);
        f.write(line.toLatin1() + '\n');
    }
    return path;
}

}  // namespace

TEST(NativeMaps, ProbabilityMapMatchesNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    MapStoreNR s = smallStore(3);
    s.CMPs[0].cmpThreshMin = 1.0f;
    s.CMPs[1].cmpThreshMin = 2.5f;
    s.CMPs[2].cmpThreshMin = 0.0f;
    // 2.5 is exact in binary and survives the text round trip, so voxel 0 is a true tie. Comparing
    // with >= on one side only would shift its result by 33.33.
    s.CMPs[1].cmpData[0] = 2.5f;   // equal to the threshold: not counted
    const QTemporaryDir dir;
    const QString file = writeMaps(dir, s);
    // The thresholds become a column, so each map's row is compared with its own threshold; the
    // sum then runs over maps for each voxel.
    const std::vector<double> expected = referenceNumbers(QStringLiteral(R"(
import sys, numpy as np
rows = [np.array(l.split(), dtype=np.float64) for l in open(sys.argv[1])]
thr = np.array([r[0] for r in rows], dtype=np.float32)[:, None]
x = np.array([r[1:] for r in rows], dtype=np.float32)
pm = ((x > thr).sum(0) * 100 / len(rows)).astype(np.float32)
print(' '.join(repr(float(v)) for v in pm))
)"),
                                                          {file});
    const std::vector<float> pm = probabilityMapValues(s);
    ASSERT_EQ(pm.size(), expected.size());
    for (size_t k = 0; k < pm.size(); ++k) {
        EXPECT_NEAR(pm[k], expected[k], 1e-4) << k;
        // Independent of numpy: with three maps a voxel can be exceeded in 0, 1, 2 or 3 of them,
        // which leaves just these four percentages.
        EXPECT_TRUE(pm[k] == 0.0f || std::abs(pm[k] - 33.3333f) < 1e-3 || std::abs(pm[k] - 66.6667f) < 1e-3 ||
                    pm[k] == 100.0f)
            << pm[k];
    }

    // Appended: source maps stay; removing them leaves the new map alone.
    MapStoreNR kept = s;
    // The return value is the index of the new map: the sources keep 0 to 2, so it lands at 3.
    EXPECT_EQ(addProbabilityMap(kept, false), 3);
    EXPECT_EQ(kept.cmpNrOfMaps, 4);
    EXPECT_EQ(kept.CMPs[3].cmpData, pm);
    EXPECT_EQ(kept.CMPs[3].cmpMapType, 16);
    // For this map type the first df field carries the number of source maps.
    EXPECT_EQ(kept.CMPs[3].cmpDF1, 3);
    EXPECT_EQ(kept.CMPs[3].cmpMapName, QStringLiteral("Probability Map"));
    MapStoreNR alone = s;
    // Gives the store per-map parameters, so that the check for 0 below proves they go together
    // with the source maps.
    alone.cmpNrOfComponentParams = 2;
    alone.cmpComponentParamNames = {"a", "b"};
    EXPECT_EQ(addProbabilityMap(alone, true), 0);
    EXPECT_EQ(alone.cmpNrOfMaps, 1);
    EXPECT_EQ(alone.cmpNrOfTimePoints, 0);
    EXPECT_EQ(alone.cmpNrOfComponentParams, 0);
    EXPECT_EQ(alone.CMPs[0].cmpData, pm);
    MapStoreNR empty;
    EXPECT_EQ(addProbabilityMap(empty, false), -1);
}

TEST(NativeMaps, RowOrderMatchesArgsort)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // All values differ on purpose: argsort's default sort is not stable, so the order of ties
    // could not be compared.
    const std::vector<float> values{0.3f, -1.5f, 7.25f, 2.0f, 0.9f, 4.5f, -0.1f};
    QString list;
    for (const float v : values)
        list += QString::number(double(v)) + QLatin1Char(' ');
    const std::vector<double> expected = referenceNumbers(
        QStringLiteral("import sys, numpy as np\nv = np.array(sys.argv[1].split(), dtype=float)\n"
                       "print(' '.join(str(i) for i in np.argsort(-v)))"),
        {list});
    const auto order = ascendingMapOrder(values);
    const int n = int(values.size());
    ASSERT_EQ(expected.size(), values.size());
    // Largest first, rows 0 to 6 are maps 2, 5, 3, 4, 0, 6, 1: 7.25 sits at index 2, 4.5 at index
    // 5, and so on down to -1.5 at index 1.
    for (int r = 0; r < n; ++r)
        EXPECT_EQ(mapOfRow(r, n, order), int(expected[size_t(r)])) << r;   // row 0: largest
    // Without an order (or one of another length) rows are maps; outside the list -1.
    EXPECT_EQ(mapOfRow(2, n, {}), 2);
    EXPECT_EQ(mapOfRow(2, n, {1, 2}), 2);
    EXPECT_EQ(mapOfRow(n, n, order), -1);
    EXPECT_EQ(mapOfRow(-1, n, order), -1);
}

TEST(NativeMaps, ThresholdFromPMatchesScipy)
{
    SKIP_WITHOUT_PYTHON("scipy");
    // t and z are two-sided and use p / 2, while F uses the whole p in its upper tail. The
    // correlation threshold is derived from t as t / sqrt(df + t * t).
    const std::vector<double> ref = referenceNumbers(QStringLiteral(R"(
from scipy import stats
import math
t = stats.t.isf(0.001 / 2, 40)
print(t, stats.f.isf(0.001, 3, 60), stats.norm.isf(0.001 / 2), t / math.sqrt(40 + t * t),
      stats.t.isf(0.05 / 106720 / 2, 40), stats.t.isf(0.05 / 500 / 2, 40))
)"));
    ASSERT_EQ(ref.size(), 6u);
    auto mapOf = [](int type, int df1, int df2, int v = 0) {
        VolumeMapNR m;
        m.cmpMapType = type, m.cmpDF1 = df1, m.cmpDF2 = df2, m.cmpFDRNrOfPValues = v;
        return m;
    };
    // Box of 57..231, 52..172, 59..197 at resolution 3: 58 x 40 x 46 = 106720.
    MapStoreNR s;
    // A default-constructed store already has this box. The count is checked first because the
    // Bonferroni case with V = 0 divides by it.
    EXPECT_EQ(cmpGridVoxels(s), 106720);
    struct Case {
        VolumeMapNR map;
        bool bonferroni;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {mapOf(1, 40, 0), false, ref[0], 1e-4},
        {mapOf(4, 3, 60), false, ref[1], 1e-4},
        {mapOf(5, 0, 0), false, ref[2], 1e-4},
        {mapOf(2, 40, 0), false, ref[3], 1e-5},
        {mapOf(3, 40, 0), false, ref[3], 1e-5},
        {mapOf(1, 40, 0), true, ref[4], 1e-3},        // V = 0: the grid's voxels
        {mapOf(1, 40, 0, 500), true, ref[5], 1e-3},   // V from the map
    };
    for (const Case& c : cases) {
        // The corrected cases start from 0.05: 500 tests give 0.05 / 500 = 0.0001 per test, the
        // full grid about 4.7e-7.
        const auto t = thresholdFromP(c.bonferroni ? 0.05 : 0.001, c.map, c.bonferroni, cmpGridVoxels(s));
        // Stops the test before an empty optional would be dereferenced.
        ASSERT_TRUE(t.has_value()) << c.map.cmpMapType;
        EXPECT_NEAR(*t, c.expected, c.tolerance) << c.map.cmpMapType;
    }
    // No conversion: df missing, a type without one, p outside (0, 1) (p 0 is also what "x" reads as).
    struct Refused {
        VolumeMapNR map;
        double p;
    };
    // Each entry has a single reason to be refused. The z entries need no df, so there only p can
    // be the cause.
    for (const Refused& r : {Refused{mapOf(1, 0, 0), 0.001}, Refused{mapOf(4, 3, 0), 0.001},
                             Refused{mapOf(2, 0, 0), 0.001}, Refused{mapOf(11, 10, 10), 0.001},
                             Refused{mapOf(16, 3, 0), 0.001}, Refused{mapOf(1, 40, 0), 0.0},
                             Refused{mapOf(5, 0, 0), 0.0}, Refused{mapOf(1, 40, 0), 1.0},
                             Refused{mapOf(5, 0, 0), -0.5}})
        EXPECT_FALSE(thresholdFromP(r.p, r.map, false, 1000)) << r.map.cmpMapType << " p " << r.p;
}

TEST(NativeMaps, AncovaNames)
{
    struct Case {
        QStringList names;
        std::optional<int> conditions;
    };
    const Case cases[] = {
        {{"S1: A", "S1: B", "S2: A", "S2: B"}, 2},
        {{"S1: A", "S2: A", "S3: A", "S4: A"}, 1},
        {{"S1: A", "S1: B", "S2: A", "S2: B", "S3: A"}, std::nullopt},   // five maps, two conditions
        {{"S1: A", "S1: B", "S2 A", "S2: B"}, std::nullopt},             // no colon
        {{"S1: A", "S1: B", "S1: C", "S1: D"}, std::nullopt},            // no repetition
        {{"S1:AB", "S1:CB", "S2:AB", "S2:CB"}, 1},                       // no blank: "B" twice
    };
    // The last case expects 1 because the condition text starts two characters after the colon:
    // without the blank, "AB" and "CB" both shrink to "B".
    for (const Case& c : cases)
        EXPECT_EQ(ancovaConditionCount(c.names), c.conditions) << c.names.join(QLatin1Char('|')).toStdString();
}

TEST(NativeMaps, LagsShownListAndTexts)
{
    struct Lag {
        int lo, hi, nLags, wantLo, wantHi;
    };
    // With 30 lags the highest index is 29, so 50 becomes 29. A maximum below the minimum is
    // raised to it (5 to 10), and a negative minimum becomes 0.
    for (const Lag l : {Lag{0, 50, 30, 0, 29}, Lag{10, 5, 30, 10, 10}, Lag{-3, 4, 30, 0, 4}}) {
        VolumeMapNR m;
        m.cmpLagMin = l.lo, m.cmpLagMax = l.hi, m.cmpNrOfLags = l.nLags;
        clampLagRange(m);
        EXPECT_EQ(m.cmpLagMin, l.wantLo);
        EXPECT_EQ(m.cmpLagMax, l.wantHi);
    }

    // Indices above the deleted map move down by one: 3 is dropped and 4 becomes 3.
    EXPECT_EQ(shownMapsAfterDelete({1, 3, 4}, 3), (std::vector<int>{1, 3}));
    // The deleted map need not be shown; 2 still has to become 1 to name the same map.
    EXPECT_EQ(shownMapsAfterDelete({0, 2}, 1), (std::vector<int>{0, 1}));
    EXPECT_EQ(shownMapsAfterDelete({2}, 2), (std::vector<int>{}));

    EXPECT_EQ(nativeMapsFileFilter("VMP"), "Native resolution volume map files (*.vmp)");
    EXPECT_EQ(nativeMapsFileFilter("ica"), "ICA Files (*.ica)");
    EXPECT_EQ(nativeMapsFileCaption("ica", false), "Open ICA File");
    EXPECT_EQ(nativeMapsFileCaption("VMP", true), "Save VMP File");
    EXPECT_EQ(withFileKindExtension("/d/maps", "VMP"), "/d/maps.vmp");
    // The extension is matched without regard to case and its spelling is kept; a different
    // extension is added to, not replaced.
    EXPECT_EQ(withFileKindExtension("/d/maps.VmP", "VMP"), "/d/maps.VmP");
    EXPECT_EQ(withFileKindExtension("/d/maps.txt", "VMP"), "/d/maps.txt.vmp");
    EXPECT_EQ(nativeMapsTitle(""), " Volume Maps");
    EXPECT_EQ(nativeMapsTitle("/a/b/run1.vmp"), " Volume Maps - [run1.vmp]");
    EXPECT_EQ(componentLoaderFileKind("Fast ICA (ica)"), "ica");
    EXPECT_EQ(componentLoaderTitle("Fast ICA (ica)"), "Fast ICA");
    // Without a kind in parentheses the file kind is empty and the whole text serves as title.
    EXPECT_EQ(componentLoaderFileKind("Fast ICA"), "");
    EXPECT_EQ(componentLoaderTitle("Fast ICA"), "Fast ICA");

    // Below the dialog; kept on the desktop.
    EXPECT_EQ(timeCourseWindowPlace(QRect(100, 50, 400, 300), 200, 1000), QPoint(100, 350));
    // 700 + 300 + 200 exceeds the desktop height of 1000, so y is pulled up to 1000 - 200 = 800,
    // and x from -5 to 0.
    EXPECT_EQ(timeCourseWindowPlace(QRect(-5, 700, 400, 300), 200, 1000), QPoint(0, 800));
}

TEST(NativeMaps, TypeTableAndSteps)
{
    struct Type {
        int type;
        const char* text;
        const char* df1;
        const char* df2;
        double maximum;
        double step;
        int entry;
    };
    // Blanks are part of the expected texts. Entry -1 marks types the type list does not offer;
    // type 3 is checked separately because its text depends on df2.
    const Type types[] = {
        {1, " t", " 12", " -", 10000, 0.1, 0},   {2, " r", " 12", " -", 1, 0.01, 1},
        {4, " F", " 12 ", " 3 ", 10000, 0.1, 3}, {5, " z", " -", " -", 10000, 0.1, 4},
        {11, " %", " -", " -", 10000, 0.1, -1},  {14, " X2", " -", " -", 10000, 0.1, 5},
        {16, " PM [%]", " 12 ", " -", 100, 10, -1},
    };
    for (const Type& t : types) {
        const auto d = nativeMapTypeDisplay(t.type, 12, 3);
        ASSERT_TRUE(d) << t.type;
        EXPECT_EQ(d->typeText, t.text);
        EXPECT_EQ(d->df1Text, t.df1);
        EXPECT_EQ(d->df2Text, t.df2);
        EXPECT_EQ(d->maximum, t.maximum);
        EXPECT_EQ(d->step, t.step);
        EXPECT_EQ(d->typeEntry, t.entry);
    }
    // For type 3 a df2 of 0 selects "CC" and hides df2; a nonzero df2 selects "R" and shows it.
    EXPECT_EQ(nativeMapTypeDisplay(3, 12, 0)->typeText, " CC");
    EXPECT_EQ(nativeMapTypeDisplay(3, 12, 0)->df2Text, " -");
    EXPECT_EQ(nativeMapTypeDisplay(3, 12, 3)->typeText, " R");
    EXPECT_EQ(nativeMapTypeDisplay(3, 12, 3)->df2Text, " 3");
    EXPECT_FALSE(nativeMapTypeDisplay(7, 1, 1));
    // Entry to type and back must agree. This also covers entry 2, which the table above lacks.
    for (int e = 0; e < 6; ++e)
        EXPECT_EQ(nativeMapTypeDisplay(mapTypeOfEntry(e), 1, 1)->typeEntry, e);
    EXPECT_EQ(thresholdStepForType(16), 10.0f);
    // This step is separate from the panel's step in the table: 0.5 here against 0.1 there for a t
    // map.
    EXPECT_EQ(thresholdStepForType(1), 0.5f);
}
