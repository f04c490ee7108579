// Unit conversions of the VTC and high-pass filter fields, the preprocessed
// VTC's name and the values handed to the filters. The conversions are checked
// against the same single-precision arithmetic done by numpy.
#include "preprocessing/dialogs/filter_units.h"

#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using U = HighPassUnit;

// One conversion of the high-pass field: the value and its unit, the unit wanted, the number of
// volumes and the TR in milliseconds.
struct HighPassCase
{
    float v;
    U from;
    U to;
    int n;
    float tr;
    // Null where no text was worked out by hand; the case is then checked against numpy alone.
    const char* shown;   // the field's text afterwards
};

// With N volumes, 3 cycles in 300 volumes are 3 / 300 = 0.01 per point, and at a TR of 2000 ms
// 0.01 / 2000 * 1000 = 0.005 Hz. Going to cycles, the value is first limited to N / 2 and then
// rounded, so an odd N can end above its half: 1.7 Hz over 123 volumes is about 361.7 cycles,
// limited to 61.5 and shown as 62.
const HighPassCase kHighPass[] = {
    {3.0f, U::Cycles, U::Hz, 300, 2000.0f, "0.005"},
    {3.0f, U::Cycles, U::CyclesPerPoint, 300, 2000.0f, "0.01"},
    {0.5f, U::Hz, U::Cycles, 300, 2000.0f, "150"},           // 300 limited to N / 2
    {4.0f, U::Cycles, U::Hz, 200, 2000.0f, "0.01"},
    {4.0f, U::Cycles, U::CyclesPerPoint, 200, 2000.0f, "0.02"},
    {0.01f, U::Hz, U::Cycles, 200, 2000.0f, "4"},
    {0.8f, U::CyclesPerPoint, U::Cycles, 200, 2000.0f, "100"},  // 160 limited to N / 2
    {2.5f, U::CyclesPerPoint, U::Cycles, 1, 2000.0f, "1"},      // 0.5 rounded up
    {0.0125f, U::CyclesPerPoint, U::Hz, 200, 2000.0f, "0.00625"},
    {0.01f, U::Hz, U::CyclesPerPoint, 200, 2000.0f, "0.02"},
    {7.0f, U::Cycles, U::Cycles, 300, 2000.0f, "7"},
    {1.7f, U::Hz, U::Cycles, 123, 1730.0f, nullptr},            // awkward numbers: reference only
    {0.37f, U::Cycles, U::Hz, 77, 2250.0f, nullptr},
    {0.013f, U::CyclesPerPoint, U::Hz, 77, 1230.0f, nullptr},
};

// The tags must match the ones the Python script compares with; any other text would fall into one
// of its else branches and convert by the wrong formula.
const char* unitName(U u)
{
    return u == U::Cycles ? "c" : u == U::Hz ? "hz" : "cp";
}

// The conversions of the dialogs, in numpy float32, one printed text per case.
QString numpyHighPassScript()
{
    QString cases;
    // Nine significant digits are enough to bring a float back unchanged, so numpy starts from the
    // same bits. The first arg() fills %1 to %3 in one pass, and the next two take the lowest
    // markers left, %4 and %5.
    for (const auto& c : kHighPass)
        cases += QStringLiteral("(%1,'%2','%3',%4,%5),")
                     .arg(QString::number(double(c.v), 'g', 9), unitName(c.from), unitName(c.to))
                     .arg(c.n)
                     .arg(QString::number(double(c.tr), 'g', 9));
    // The order of the operations is part of the reference, since float32 rounds after each step.
    // Halves are rounded up with floor(x + 0.5) because Python's round() goes to the even
    // neighbour and would turn 0.5 into 0. Only %1 is replaced by arg(); the %d and %g of the
    // script have no digit after the sign and stay as they are.
    return QStringLiteral(R"(
import math
import numpy as np
f = np.float32
for v, a, b, n, tr in [%1]:
    v, n, tr = f(v), f(n), f(tr)
    if a == b:
        r = v
    elif b == 'hz':
        r = (v / n) / tr * f(1000) if a == 'c' else v / tr * f(1000)
    elif b == 'cp':
        r = v / n if a == 'c' else v * tr / f(1000)
    else:
        x = n * v * tr / f(1000) if a == 'hz' else n * v
        r = math.floor(float(min(x, n * f(0.5))) + 0.5)
    print('%d' % r if b == 'c' else '%g' % float(r))
)")
        .arg(cases);
}

TEST(FilterUnits, HighPassConversionsMatchSinglePrecisionReference)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QString out;
    ASSERT_TRUE(runPython(numpyHighPassScript(), out)) << out.toStdString();
    // The output ends in a newline, which would otherwise add an empty last entry and break the
    // count below.
    const QStringList expected = out.split('\n', Qt::SkipEmptyParts);
    // The lines are matched to the cases by position, so a lost or extra line must stop the test
    // here.
    ASSERT_EQ(expected.size(), static_cast<int>(std::size(kHighPass)));
    for (int i = 0; i < expected.size(); ++i) {
        const HighPassCase& c = kHighPass[i];
        const auto v = convertHighPassCutOff(c.v, c.from, c.to, c.n, c.tr);
        ASSERT_TRUE(v.has_value()) << i;
        const QString shown = highPassFieldText(*v, c.to);
        // Compares the text a user would see, so differences beyond the printed digits do not
        // count.
        EXPECT_EQ(shown, expected[i].trimmed()) << "case " << i;
        if (c.shown) {
            EXPECT_EQ(shown, QLatin1String(c.shown)) << "case " << i;
        }
    }
}

TEST(FilterUnits, WidthConversionsShowSixDigitsOrWholeMillimetres)
{
    // The conversions are wrapped in functions so that one loop can run them all. 8 mm at
    // resolution 3 is 8 / 3 = 2.66667 voxels; feeding that shown text back gives 8.00001 mm, which
    // whole-number rounding returns to 8. In time, 2.8 s at a TR of 2000 ms is 1.4 points, and 5
    // points at 2500 ms are 12.5 s.
    struct Case
    {
        std::function<std::optional<float>()> convert;
        bool wholeNumber;
        const char* shown;
    } cases[] = {
        {[] { return spatialFWHMToVoxels(8.0f, 3); }, false, "2.66667"},
        {[] { return spatialFWHMToMM(fieldFloat("2.66667"), 3); }, true, "8"},
        {[] { return spatialFWHMToMM(2.5f, 3); }, true, "8"},   // 7.5 rounded up
        {[] { return temporalFWHMToDataPoints(fieldFloat(fieldText(2.8f)), 2000.0f); }, false, "1.4"},
        {[] { return temporalFWHMToSeconds(5.0f, 2500.0f); }, false, "12.5"},
    };
    for (const auto& c : cases) {
        const auto v = c.convert();
        ASSERT_TRUE(v.has_value()) << c.shown;
        // Millimetres are shown as whole numbers, the other widths with up to six significant
        // digits.
        EXPECT_EQ(c.wholeNumber ? QString::number(roundHalfUp(*v)) : fieldText(*v), QLatin1String(c.shown));
    }
}

// An empty result means that no conversion was possible and the field should keep its value. A
// count, TR or resolution of 0 gives it even where the formula would only multiply by it, as from
// Hz to cycles.
TEST(FilterUnits, ZeroCountTROrResolutionLeavesTheValue)
{
    EXPECT_FALSE(convertHighPassCutOff(3.0f, U::Cycles, U::Hz, 0, 2000.0f));
    EXPECT_FALSE(convertHighPassCutOff(3.0f, U::Cycles, U::CyclesPerPoint, 0, 2000.0f));
    EXPECT_FALSE(convertHighPassCutOff(0.5f, U::Hz, U::Cycles, 300, 0.0f));
    EXPECT_FALSE(convertHighPassCutOff(0.5f, U::CyclesPerPoint, U::Hz, 300, 0.0f));
    EXPECT_FALSE(spatialFWHMToVoxels(8.0f, 0));
    EXPECT_FALSE(spatialFWHMToMM(2.0f, 0));
    EXPECT_FALSE(temporalFWHMToDataPoints(2.8f, 0.0f));
    EXPECT_FALSE(temporalFWHMToSeconds(2.0f, 0.0f));
    // A conversion that needs neither still works.
    EXPECT_EQ(convertHighPassCutOff(0.5f, U::CyclesPerPoint, U::Hz, 0, 2000.0f).value_or(-1), 0.25f);
}

TEST(FilterUnits, FieldsReadNonNumbersAsZero)
{
    EXPECT_EQ(fieldFloat("2.5"), 2.5f);
    EXPECT_EQ(fieldFloat(""), 0.0f);
    EXPECT_EQ(fieldFloat("abc"), 0.0f);
    // Many number parsers accept this text, so it is checked apart from plain words: an infinite
    // value must not reach the conversions.
    EXPECT_EQ(fieldFloat("inf"), 0.0f);
    // Halves go up, not away from zero: -2.5 + 0.5 = -2, and its floor is -2.
    EXPECT_EQ(roundHalfUp(-2.5f), -2);
    // Casting a float this large to int is undefined in C++, so the result has to be held at the
    // largest int.
    EXPECT_EQ(roundHalfUp(1e30f), std::numeric_limits<int>::max());
}

// The default choice smooths in space only. This swaps that for the temporal step and leaves the
// high-pass filter and the linear trend at their defaults, which are on.
VTCPreprocessingChoice temporalOnly()
{
    VTCPreprocessingChoice c;
    c.spatial = false;
    c.temporal = true;
    return c;
}

TEST(FilterUnits, OutputNameRecordsTheChosenSteps)
{
    // The directory contains a dot, so a name cut at the first dot of the whole path would come
    // out wrong.
    const QString vtc = QStringLiteral("/data/sub.01/run1.vtc");
    struct Case
    {
        // Edits a default choice, so each case states only what differs from 8 mm spatial
        // smoothing. LTR stays in the name when only the trend is switched off, because the
        // high-pass filter removes the trend too. Overwriting, or choosing no step at all, keeps
        // the input's name.
        std::function<void(VTCPreprocessingChoice&)> set;
        const char* name;
    } cases[] = {
        {[](VTCPreprocessingChoice&) {}, "run1_SD3DVSS8.00mm.vtc"},
        {[](VTCPreprocessingChoice& c) { c.temporal = true; }, "run1_SD3DVSS8.00mm_LTR_THP3c.vtc"},
        {[](VTCPreprocessingChoice& c) { c.temporal = c.temporalGauss = true; },
         "run1_SD3DVSS8.00mm_LTR_THP3c_TDTS2.8s.vtc"},
        {[](VTCPreprocessingChoice& c) { c = temporalOnly(); c.linearTrend = false; }, "run1_LTR_THP3c.vtc"},
        {[](VTCPreprocessingChoice& c) { c = temporalOnly(); c.highPass = false; }, "run1_LTR.vtc"},
        {[](VTCPreprocessingChoice& c) { c = temporalOnly(); c.highPass = c.linearTrend = false; }, "run1.vtc"},
        {[](VTCPreprocessingChoice& c) { c = temporalOnly(); c.highPassValue = 2.5f; }, "run1_LTR_THP3c.vtc"},
        {[](VTCPreprocessingChoice& c) {
             c = temporalOnly();
             // Cut-offs in Hz and in cycles per point are written with four decimals, while cycles
             // are rounded to a whole number: 2.5 becomes THP3c in the case above.
             c.highPassValue = 0.01f;
             c.highPassUnit = U::Hz;
         },
         "run1_LTR_THP0.0100Hz.vtc"},
        {[](VTCPreprocessingChoice& c) {
             c = temporalOnly();
             c.highPassValue = 0.0125f;
             c.highPassUnit = U::CyclesPerPoint;
         },
         "run1_LTR_THP0.0125cp.vtc"},
        {[](VTCPreprocessingChoice& c) {
             c = temporalOnly();
             c.highPass = false;
             c.temporalGauss = true;
             // The unit of the width is part of the name: dp for data points here, s for seconds
             // in the earlier case.
             c.temporalInSeconds = false;
             c.temporalFWHM = 1.4f;
         },
         "run1_LTR_TDTS1.4dp.vtc"},
        {[](VTCPreprocessingChoice& c) {
             c.spatialInMM = false;
             // The spatial width is written with two decimals, so 2.66667 voxels become 2.67.
             c.spatialFWHM = fieldFloat("2.66667");
         },
         "run1_SD3DVSS2.67vx.vtc"},
        {[](VTCPreprocessingChoice& c) { c.spatialFWHM = 0.0f; }, "run1_SD3DVSS0.00mm.vtc"},
        {[](VTCPreprocessingChoice& c) { c.spatialFWHM = 12.0f; }, "run1_SD3DVSS12.00mm.vtc"},
        {[](VTCPreprocessingChoice& c) { c.overwrite = c.temporal = true; }, "run1.vtc"},
        {[](VTCPreprocessingChoice& c) { c.spatial = false; }, "run1.vtc"},
    };
    for (const auto& c : cases) {
        // A new choice for each case, so the edits of one do not carry into the next.
        VTCPreprocessingChoice choice;
        c.set(choice);
        EXPECT_EQ(vtcPreprocessedFileName(vtc, choice), QLatin1String(c.name));
    }
    // Without a directory or an extension the name still ends in .vtc.
    EXPECT_EQ(vtcPreprocessedFileName(QStringLiteral("run1"), VTCPreprocessingChoice{}),
              QStringLiteral("run1_SD3DVSS8.00mm.vtc"));
}

TEST(FilterUnits, FilterSettingsConvertToVoxelsCyclesAndPoints)
{
    VTCPreprocessingChoice c;
    c.temporal = c.temporalGauss = true;
    // 0.4 cycles per point over 300 volumes are 120 cycles, under the limit of 150.
    c.highPassValue = 0.4f;
    c.highPassUnit = U::CyclesPerPoint;
    VTCFilterSettings s;
    QString why;
    ASSERT_TRUE(vtcFilterSettings(c, 300, 3, 2000.0f, s, why)) << why.toStdString();
    EXPECT_TRUE(s.spatial);
    EXPECT_FLOAT_EQ(s.spatialFWHMVoxels, 8.0f / 3.0f);
    EXPECT_FALSE(s.linearTrend);   // the high-pass filter removes the trend
    EXPECT_TRUE(s.highPass);
    EXPECT_FLOAT_EQ(s.highPassCycles, 120.0f);
    EXPECT_EQ(s.highPassNrOfPoints, 300);
    EXPECT_TRUE(s.temporalSmoothing);
    EXPECT_FLOAT_EQ(s.temporalFWHMPoints, 1.4f);

    // The same settings object is filled again, so highPass has to be set back from true to false.
    // With the filter gone, the trend has to be removed as a step of its own.
    c.highPass = false;
    c.highPassValue = 999.0f;   // not chosen, not checked
    ASSERT_TRUE(vtcFilterSettings(c, 300, 3, 2000.0f, s, why));
    EXPECT_TRUE(s.linearTrend);
    EXPECT_FALSE(s.highPass);
}

// The cut-off must lie strictly below half the number of volumes: with 300 volumes, 150 cycles and
// 0.5 cycles per point both land on the limit and are refused, and 0.5 Hz at a TR of 2 s gives
// 300. The field conversion is more lenient, as it limits a value to N / 2 and so can itself yield
// 150.
TEST(FilterUnits, FilterSettingsRefuseWhatTheFiltersWouldSkipOrDivideByZero)
{
    struct Case
    {
        std::function<void(VTCPreprocessingChoice&)> set;
        int n, r;
        float tr;
        const char* reason;
    } cases[] = {
        {[](VTCPreprocessingChoice& c) { c.highPassValue = 150.0f; }, 300, 3, 2000.0f, "not below half"},
        {[](VTCPreprocessingChoice& c) { c.highPassValue = 0.5f, c.highPassUnit = U::Hz; }, 300, 3, 2000.0f,
         "not below half"},
        {[](VTCPreprocessingChoice& c) { c.highPassValue = 0.5f, c.highPassUnit = U::CyclesPerPoint; }, 300, 3,
         2000.0f, "not below half"},
        {[](VTCPreprocessingChoice& c) { c.highPassValue = 0.01f, c.highPassUnit = U::Hz; }, 300, 3, 0.0f,
         "TR must be above 0"},
        {[](VTCPreprocessingChoice& c) { c.temporalGauss = true; }, 300, 3, 0.0f, "TR must be above 0"},
        {[](VTCPreprocessingChoice& c) { c.spatialInMM = true; }, 300, 0, 2000.0f, "resolution must be above 0"},
    };
    for (const auto& c : cases) {
        VTCPreprocessingChoice choice;
        // Set before the case's own edit because the high-pass value and the temporal width matter
        // only when the temporal step is chosen.
        choice.temporal = true;
        c.set(choice);
        VTCFilterSettings s;
        // A count no successful call would produce, so finding it unchanged afterwards shows that
        // a refusal did not write this field.
        s.highPassNrOfPoints = -7;
        QString why;
        EXPECT_FALSE(vtcFilterSettings(choice, c.n, c.r, c.tr, s, why)) << c.reason;
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        EXPECT_EQ(s.highPassNrOfPoints, -7);   // left as it was
    }
}

}  // namespace
