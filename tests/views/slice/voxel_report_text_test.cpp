// Report lines of the voxel and pixel reports: the map texts by type and
// degrees of freedom with p values against scipy, the two p forms, the VOI
// text and the information-page block.
#include "views/slice/voxel_report_text.h"

#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

namespace {

// Sets currentMapType to the same type as vmpType, so the two never disagree in these cases. The
// random-effects fields keep their defaults; a test that needs them sets them on the returned
// copy.
MapReportInput mapInput(int vmpType, float v, int df1, int df2 = 0)
{
    MapReportInput in;
    in.mapNumber = 1;
    in.value = v;
    in.vmpType = vmpType;
    in.df1 = df1;
    in.df2 = df2;
    in.currentMapType = vmpType;
    return in;
}

TEST(VoxelReportText, PValueForms)
{
    // The two values lie on either side of the switch between forms: six decimals can't show 5e-7
    // properly, so it gets an exponent, while 2e-6 still fits as 0.000002.
    EXPECT_EQ(reportPValueText(0.0000005f), QStringLiteral("p < 5.0000e-07"));
    EXPECT_EQ(reportPValueText(0.000002f), QStringLiteral("p < 0.000002"));
}

TEST(VoxelReportText, MapTextsWithScipyPValues)
{
    SKIP_WITHOUT_PYTHON("scipy");
    // The cases below pick these seven numbers by index, so the print order must stay in step with
    // p[0] to p[6]. For the correlation, t = 0.6 * sqrt(30 / 0.64), about 4.11, with 30 degrees of
    // freedom.
    const std::vector<double> p = referenceNumbers(QStringLiteral(
        "import scipy.stats as s, math\n"
        "r = 0.6; t = r * math.sqrt(30 / (1 - r * r))\n"
        "print(2 * s.t.sf(2.5, 20), 2 * s.t.sf(2.5, 11), 2 * s.t.sf(2.5, 10), s.f.sf(3.1, 2, 40),"
        " s.f.sf(3.1, 1, 11), 2 * s.t.sf(t, 30), 2 * s.norm.sf(2.2))"));
    ASSERT_EQ(p.size(), 7u);
    // Builds the fixed form alone, so a case that uses it needs a p large enough not to switch to
    // the exponent form.
    auto pText = [](double v) { return QString::asprintf("p < %8.6f", v); };
    MapReportInput rfx = mapInput(1, 2.5f, 20);
    rfx.rfxGLM = true;
    // With rfxGLM set, the degrees of freedom come from the 12 subjects and not from df1: 12 - 1 =
    // 11, or 12 - 2 = 10 for two groups. The F case turns F(2,40) into F(1,11) in the same way.
    rfx.nrOfSubjects = 12;
    MapReportInput rfx2 = rfx;
    rfx2.rfxTwoGroups = true;
    MapReportInput fRfx = mapInput(4, 3.1f, 2, 40);
    fRfx.rfxGLM = true;
    fRfx.nrOfSubjects = 12;
    // Zero degrees of freedom drop both the brackets and the p value. The lag map packs two
    // numbers into one: 12.34 reads as lag 12 and r = 0.34. Type 9 yields an empty text.
    struct Case {
        MapReportInput in;
        QString text;
    } cases[] = {
        {mapInput(1, 2.5f, 20), QStringLiteral("   VMP 1:  t(20) = 2.5  ") + pText(p[0])},
        {rfx, QStringLiteral("   VMP 1:  t(11) = 2.5  ") + pText(p[1])},
        {rfx2, QStringLiteral("   VMP 1:  t(10) = 2.5  ") + pText(p[2])},
        {mapInput(1, 2.5f, 0), QStringLiteral("   VMP 1:  t = 2.5000")},
        {mapInput(4, 3.1f, 2, 40), QStringLiteral("   VMP 1:  F(2,40) = 3.1000  ") + pText(p[3])},
        {fRfx, QStringLiteral("   MAP 1:  F(1,11) = 3.1000  ") + pText(p[4])},
        {mapInput(4, 3.1f, 0, 40), QStringLiteral("   VMP 1:  F = 3.1000")},
        {mapInput(2, 0.6f, 30), QStringLiteral("   VMP 1:  r = 0.6000  ") + pText(p[5])},
        {mapInput(3, 12.34f, 0, 0), QStringLiteral("   VMP 1:  lag = 12  r = 0.3400")},
        {mapInput(5, 2.2f, 0), QStringLiteral("   VMP 1:  z = 2.2  ") + pText(p[6])},
        {mapInput(11, 1.5f, 0), QStringLiteral("   VMP 1:  % = 1.5000")},
        {mapInput(22, 0.25f, 0), QStringLiteral("   VMP 1:  FA = 0.2500")},
        {mapInput(9, 1.0f, 0), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(anatomicalMapText(c.in), c.text) << c.text.toStdString();
}

// A strong map's p lies below the float range: the reports print its value,
// not 0 (scipy for the same statistic).
TEST(VoxelReportText, PBelowFloatRange)
{
    SKIP_WITHOUT_PYTHON("scipy");
    // np.float32 rounds each statistic as the float field of the input does, so both sides start
    // from the same number.
    const std::vector<double> p = referenceNumbers(QStringLiteral(
        "import numpy as np, scipy.stats as s\n"
        "print(2 * s.t.sf(np.float32(17.0028), 475), s.f.sf(np.float32(289.1), 1, 475),"
        " 2 * s.norm.sf(np.float32(16.5)))"));
    ASSERT_EQ(p.size(), 3u);
    const QString texts[] = {anatomicalMapText(mapInput(1, 17.0028f, 475)),
                             anatomicalMapText(mapInput(4, 289.1f, 1, 475)), anatomicalMapText(mapInput(5, 16.5f, 0))};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        // The smallest positive float is about 1.4e-45, so a p below this bound can't pass through
        // a float without turning into 0.
        ASSERT_LT(p[i], 1e-45);
        const qsizetype at = texts[i].indexOf(QStringLiteral("p < "));
        ASSERT_GE(at, 0);
        // The tolerance is relative, a thousandth of p, because with a fixed one a printed 0 would
        // pass. The offset 4 skips the characters of "p < ".
        EXPECT_NEAR(texts[i].mid(at + 4).toDouble(), p[i], 1e-3 * p[i]);
    }
}

TEST(VoxelReportText, VoiTextAndInfoPage)
{
    // Each overlay byte is an index into names: 1 gives "right", while 255 and 7, which lie past
    // the two names, give a dash.
    const std::vector<std::uint8_t> overlay{255, 0, 1, 7};
    const QStringList names{QStringLiteral("left"), QStringLiteral("right")};
    EXPECT_EQ(voiReportText(true, overlay, 0, names), QStringLiteral("  VOI: -"));
    EXPECT_EQ(voiReportText(true, overlay, 2, names), QStringLiteral("  VOI: right"));
    EXPECT_EQ(voiReportText(true, overlay, 3, names), QStringLiteral("  VOI: -"));
    // With the flag off or no overlay at all, the text is empty and not a dash.
    EXPECT_EQ(voiReportText(false, overlay, 2, names), QString());
    EXPECT_EQ(voiReportText(true, {}, 2, names), QString());
    // The " < " of a p value must be escaped, or HTML would take it for the start of a tag; the
    // <br> has to survive as markup. A VOI text also brings an extra rule above its heading.
    EXPECT_EQ(voxelReportPage(QStringLiteral("V"), QStringLiteral("a p < 0.1<br>"), QString()),
              QStringLiteral("<html><head></head><body><br><hr><p>V</p><p>a p&lt;0.1<br></p><h3></h3><hr>"));
    EXPECT_EQ(voxelReportPage(QStringLiteral("V"), QString(), QStringLiteral("  VOI: left")),
              QStringLiteral("<html><head></head><body><br><hr><p>V</p><p></p><br><hr><h3>  VOI: left</h3><hr>"));
}

TEST(VoxelReportText, SliceMapTexts)
{
    SliceMapReportInput r;
    r.mapType = 2;
    r.value = 0.3f;   // stored 1 - r: r = 0.7
    EXPECT_EQ(sliceMapText(r), QStringLiteral("   MAP:  r = 0.7000"));
    r.value = -0.3f;  // stored -1 - r: r = -0.7
    EXPECT_EQ(sliceMapText(r), QStringLiteral("   MAP:  r = -0.7000"));
    SliceMapReportInput t;
    t.value = 3.0f;
    EXPECT_EQ(sliceMapText(t), QStringLiteral("   MAP:  t = 3.0000"));
    // The same input turns from a t into an F text once both degrees of freedom are set.
    t.df1 = 2;
    t.df2 = 30;
    EXPECT_TRUE(sliceMapText(t).startsWith(QStringLiteral("   MAP:  F(2,30) = 3.0000  p < ")));
    SliceMapReportInput pc;
    pc.mapType = 11;
    pc.value = 2.0f;
    EXPECT_EQ(sliceMapText(pc), QStringLiteral("   MAP:  % = 2.0000"));
}

}  // namespace
