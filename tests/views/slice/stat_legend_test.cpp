// Legend layout: texts for a table of map types, degrees of freedom and
// random-effects settings, p values against scipy.stats, threshold numbers
// and colour boxes, the small-window rules of both legends.
#include "views/slice/stat_legend.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

namespace {

// Fixed metrics: 6 pixels a character, line height 10.
int width6(const QString& t)
{
    // With a fixed width the expected positions can be worked out by hand, whatever fonts are
    // installed: "t(22)" has 5 characters and so counts as 30 pixels.
    return 6 * int(t.size());
}

const VmrLegendGeometry kFull{256, false, false};   // s = 2 on a 1024-pixel picture

// Leaves the thresholds at the LegendInput defaults, which the tests below see as the texts "4.00"
// and "8.00"; a test that needs others sets them on the returned copy.
LegendInput map(int type, int df1, int df2 = 0)
{
    LegendInput in;
    in.width = 1024;
    in.mapType = type;
    in.df1 = df1;
    in.df2 = df2;
    // The three channels differ by fixed offsets, so a box's colour tells which table entry
    // painted it: entry 19 is (19, 119, 219).
    for (int i = 0; i < 20; ++i)
        in.lutR[size_t(i)] = i, in.lutG[size_t(i)] = 100 + i, in.lutB[size_t(i)] = 200 + i;
    return in;
}

QStringList textsOf(const StatLegend& l)
{
    QStringList t;
    for (const LegendText& x : l.texts)
        t << x.text;
    return t;
}

// Returns the first text that starts with the prefix, or null. The match is anchored at the start,
// so "4.00" does not find "-4.00" and "p < " does not find "p(Bonf) < ". The pointer refers into
// l.texts and dangles once that legend is reassigned or destroyed.
const LegendText* find(const StatLegend& l, const QString& prefix)
{
    for (const LegendText& t : l.texts)
        if (t.text.startsWith(prefix))
            return &t;
    return nullptr;
}

// The caller must have matched the prefix already, since it is cut off by length alone. Text that
// is no number gives 0.
double numberAfter(const QString& text, const QString& prefix)
{
    return text.mid(prefix.size()).trimmed().toDouble();
}

}  // namespace

TEST(StatLegend, TextsFollowTypeDegreesOfFreedomAndRandomEffects)
{
    RecordingFeedback feedback;
    struct Case {
        const char* name;
        LegendInput in;
        QString label;       // the statistic's label; empty: none expected
        bool pText;
        bool bonferroni;
    };
    // With random effects the subjects decide the degrees of freedom and df1 drops out: 12
    // subjects give t(11) in one group and t(10) in two, although the map carries 50.
    auto rfx = [](LegendInput in, int subjects, bool twoGroups) {
        in.rfxGLM = 1, in.nrOfSubjects = subjects, in.rfxTwoGroups = twoGroups;
        return in;
    };
    auto bonf = [](LegendInput in) {
        in.bonferroni = 100;
        return in;
    };
    // The map type stays 1, yet the current F degrees of freedom turn the label into F(3,40).
    LegendInput currentF = map(1, 3, 40);
    currentF.currentDF1 = 3, currentF.currentDF2 = 40;
    LegendInput lag = map(3, 20);
    // With showPvals off, a type 3 map is coloured by lag: the label becomes the correlation
    // threshold and the plain p text goes, while the Bonferroni text stays as long as df1 is above
    // 0.
    lag.showPvals = false;
    lag.threshMin = 0.3f;
    LegendInput noDfLag = lag;
    noDfLag.df1 = 0;
    const Case cases[] = {
        {"t with df", bonf(map(1, 22)), "t(22)", true, true},
        {"t without df", bonf(map(1, 0)), "t", false, false},
        {"t random effects", rfx(map(1, 50), 12, false), "t(11)", true, false},
        {"t random effects two groups", rfx(map(1, 50), 12, true), "t(10)", true, false},
        {"t random effects of one subject", bonf(rfx(map(1, 50), 1, false)), "t(0)", false, false},
        {"t random effects of two subjects", bonf(rfx(map(1, 50), 2, false)), "t(1)", false, false},
        {"F", bonf(map(4, 3, 40)), "F(3,40)", true, true},
        {"t with current F df", currentF, "F(3,40)", true, false},
        {"F random effects", rfx(map(4, 3, 40), 9, false), "F(1,8)", true, false},
        {"F random effects of one subject", bonf(rfx(map(4, 3, 40), 1, false)), "F(1,0)", false, false},
        {"F without df", map(4, 0, 0), "F", false, false},
        {"r", bonf(map(2, 30)), "r(30)", true, true},
        {"z", bonf(map(5, 0)), "z", true, true},
        {"lag-coloured cross-correlation", bonf(lag), "r > 0.30", false, true},
        {"cross-correlation without df", bonf(noDfLag), "r > 0.30", false, false},
        {"percent signal change", map(11, 0), "%", false, false},
        {"probability", map(16, 0), "PM [%]", false, false},
        {"unknown type", map(30, 5), "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LegendInput in = c.in;
        // Replaces whatever threshold the case carried with one that suits the statistic; the
        // correlation types need a value below 1.
        in.threshMin = in.mapType == 2 ? 0.4f : in.mapType == 3 ? 0.3f : in.mapType == 5 ? 3.1f : 4.0f;
        const StatLegend l = layoutVmrLegend(in, kFull, width6, 10);
        const QStringList t = textsOf(l);
        // contains() compares whole strings, so a bare "t" is not satisfied by "t(22)".
        if (!c.label.isEmpty()) {
            EXPECT_TRUE(t.contains(c.label)) << t.join(" | ").toStdString();
        }
        EXPECT_EQ(find(l, "p < ") != nullptr, c.pText) << t.join(" | ").toStdString();
        EXPECT_EQ(find(l, "p(Bonf) < ") != nullptr, c.bonferroni) << t.join(" | ").toStdString();
    }
    // No p asked outside the distributions' range: nothing in the log.
    EXPECT_TRUE(feedback.logLines.isEmpty()) << feedback.logLines.join("\n").toStdString();
}

TEST(StatLegend, PValuesMatchScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    struct Case {
        LegendInput in;
        const char* scipy;   // two-tailed p of the minimum threshold
    };
    // The factor 10 makes the corrected text appear for each case, where it is compared with ten
    // times the reference p, capped at 1.
    auto withMin = [](LegendInput in, float lo) {
        in.threshMin = lo;
        in.bonferroni = 10;
        return in;
    };
    // A correlation is tested through its t value: r = 0.4 with 30 degrees of freedom gives 0.4 *
    // sqrt(30 / 0.84), about 2.39. The thresholds with 475 degrees of freedom go through
    // np.float32 because threshMin is a float, and so far out in the tail its rounding shifts p
    // noticeably.
    const Case cases[] = {
        {withMin(map(1, 22), 4.0f), "2*st.t.sf(4.0, 22)"},
        {withMin(map(1, 9), 2.5f), "2*st.t.sf(2.5, 9)"},
        {withMin(map(4, 3, 40), 5.0f), "st.f.sf(5.0, 3, 40)"},
        {withMin(map(2, 30), 0.4f), "2*st.t.sf(0.4*np.sqrt(30/(1-0.16)), 30)"},
        {withMin(map(5, 0), 3.1f), "2*st.norm.sf(3.1)"},
        {withMin(map(5, 0), 5.5f), "2*st.norm.sf(5.5)"},
        // Below the float range: a strong fixed-effects map's FDR threshold.
        {withMin(map(1, 475), 17.0028f), "2*st.t.sf(np.float32(17.0028), 475)"},
        {withMin(map(4, 1, 475), 289.1f), "st.f.sf(np.float32(289.1), 1, 475)"},
    };
    // The script prints one number per case in table order, which is what pairs want[i] with
    // cases[i] below.
    QString script = QStringLiteral("import numpy as np, scipy.stats as st\n");
    for (const Case& c : cases)
        script += QStringLiteral("print(%1)\n").arg(QLatin1String(c.scipy));
    const std::vector<double> want = referenceNumbers(script);
    ASSERT_EQ(want.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].scipy);
        const StatLegend l = layoutVmrLegend(cases[i].in, kFull, width6, 10);
        const LegendText* p = find(l, "p < ");
        ASSERT_NE(p, nullptr);
        const double got = numberAfter(p->text, "p < ");
        // Six printed decimals can be off by 5e-7, hence the absolute floor of 2e-6; the relative
        // part takes over above p = 0.02. Values of 1e-6 and less are held to 0.1 percent, as an
        // absolute tolerance would accept 0 for them.
        EXPECT_NEAR(got, want[i], want[i] > 1e-6 ? std::max(2e-6, 1e-4 * want[i]) : 1e-3 * want[i]);
        if (want[i] <= 0.000001) {
            EXPECT_TRUE(p->text.contains('e'));
        } else {
            // Formatting the parsed number again must give the same text, which pins the fixed
            // notation with six decimals.
            EXPECT_EQ(p->text, QString::asprintf("p < %8.6f", got));
        }
        const LegendText* b = find(l, "p(Bonf) < ");
        ASSERT_NE(b, nullptr);
        // The tolerance is just over half a unit in the third decimal.
        EXPECT_NEAR(numberAfter(b->text, "p(Bonf) < "), std::min(1.0, 10 * want[i]), 6e-4);
        // Works out to (522, 493): right of the picture's middle, whereas the p text is aligned to
        // the right edge with a gap of 7 pixels.
        EXPECT_EQ(b->position, QPoint(1024 / 2 + 10, int(244 * 2.0f + 5.0f + 0.5f)));
        EXPECT_EQ(p->position.x(), 1024 - 6 * int(p->text.size()) - 7);
    }
}

TEST(StatLegend, NumbersAndBarFollowTheShownSides)
{
    const float s = 2.0f;
    // Baseline of a text at unscaled height k, rounded as a whole: Y(212) = int(424 + 5.5) = 429
    // and Y(26) = 57.
    auto Y = [s](int k) { return int(float(k) * s + 5.0f + 0.5f); };
    // Both sides: 20 boxes, entries 19 down to 0; four numbers.
    LegendInput in = map(1, 10);
    StatLegend l = layoutVmrLegend(in, kFull, width6, 10);
    ASSERT_EQ(l.boxes.size(), 20u);
    EXPECT_EQ(l.boxes[0].colour, qRgb(19, 119, 219));
    EXPECT_EQ(l.boxes[19].colour, qRgb(0, 100, 200));
    // In numbers: x = 1024 - 48 = 976, y = 20 + 48 = 68, 32 wide and 12 high. Boxes step by 20
    // pixels, which leaves 8 between them.
    EXPECT_EQ(l.boxes[1].rect, QRect(int(2 * s * 256) - int(24 * s + 0.5f), int(10 * 1 * s + 24 * s + 0.5f),
                                     int(16 * s + 0.5f), int(6 * s + 0.5f)));
    // Numbers are right-aligned to end 8 pixels before the bar: "4.00" starts at 944 and "-4.00"
    // at 938, and both end at 968.
    for (const auto& [text, k] : {std::pair{"4.00", 212}, {"8.00", 127}, {"-4.00", 114}, {"-8.00", 26}}) {
        const LegendText* t = find(l, text);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_EQ(t->position, QPoint(int(float(1024 - 6 * int(strlen(text))) - 28 * s), Y(k))) << text;
    }
    // Negative side only: 10 boxes from entry 19, -min at the bottom.
    in.showPositive = false;
    l = layoutVmrLegend(in, kFull, width6, 10);
    ASSERT_EQ(l.boxes.size(), 10u);
    EXPECT_EQ(l.boxes[0].colour, qRgb(19, 119, 219));
    EXPECT_EQ(l.boxes[9].colour, qRgb(10, 110, 210));
    // Half as many boxes, each 30 pixels high instead of 12.
    EXPECT_EQ(l.boxes[1].rect.height(), int(15 * s + 0.5f));
    EXPECT_EQ(find(l, "-4.00")->position.y(), Y(212));
    EXPECT_EQ(find(l, "-8.00")->position.y(), Y(26));
    // Without the map's colour table: no bar.
    in.hasColourTable = false;
    EXPECT_TRUE(layoutVmrLegend(in, kFull, width6, 10).boxes.empty());
    // A small window: numbers and bar, no texts.
    in = map(1, 22);
    in.width = 300;
    l = layoutVmrLegend(in, kFull, width6, 10);
    EXPECT_EQ(l.boxes.size(), 20u);
    EXPECT_EQ(find(l, "t("), nullptr);
    EXPECT_NE(find(l, "4.00"), nullptr);
    // A lag-coloured cross-correlation map: 20 boxes, lag texts, no numbers.
    in = map(3, 0);
    // Lag colouring uses the full table even with the negative side hidden, so 20 boxes remain.
    // The lag range takes the places of the thresholds, the minimum at the bottom and the maximum
    // at the top.
    in.showPvals = false;
    in.showNegative = false;
    in.lagMin = 0, in.lagMax = 6;
    l = layoutVmrLegend(in, kFull, width6, 10);
    EXPECT_EQ(l.boxes.size(), 20u);
    ASSERT_NE(find(l, "lag = "), nullptr);
    EXPECT_EQ(find(l, "lag = ")->position.y(), Y(212));
    // The leading space belongs to the text: a lag of one digit is padded.
    EXPECT_EQ(find(l, " 6")->position.y(), Y(26));
    EXPECT_EQ(find(l, "4.00"), nullptr);
    // A single plane doubles the scale and moves the Bonferroni text to the left.
    in = map(1, 22);
    in.bonferroni = 5;
    // At scale 4 the bar starts at 1024 - 96 = 928, and the Bonferroni text at 10 instead of 522.
    l = layoutVmrLegend(in, VmrLegendGeometry{256, false, true}, width6, 10);
    EXPECT_EQ(find(l, "p(Bonf)")->position.x(), 10);
    EXPECT_EQ(l.boxes[0].rect.x(), int(1 * 4.0f * 256) - int(24 * 4.0f + 0.5f));
}

TEST(StatLegend, SliceProjectLegendNeedsRoomAndImages)
{
    RecordingFeedback feedback;
    LegendInput in = map(1, 40);
    in.width = 512;
    FmrLegendGeometry g{4, 64, 64, true};
    // Four slices of 64 pixels share the width: 512 / 256 = 2. The legend scale is a quarter of
    // that, and at this size the layout stays empty.
    EXPECT_FLOAT_EQ(fmrSlicePixelSize(512, g), 2.0f);
    EXPECT_FLOAT_EQ(fmrLegendScale(512, g), 0.5f);
    StatLegend l = layoutFmrLegend(in, g, width6, 10);
    EXPECT_TRUE(l.texts.empty());
    EXPECT_TRUE(l.boxes.empty());

    in.width = 1100;
    l = layoutFmrLegend(in, g, width6, 10);
    EXPECT_TRUE(textsOf(l).contains("t(40)"));
    EXPECT_EQ(l.textColour, QColor(255, 255, 255));
    // s0 is about 4.30 and s about 1.07, so the bar starts at 1100 - 26 = 1074.
    const float s0 = 1100.0f / 256.0f, s = s0 * 0.25f;
    EXPECT_EQ(l.boxes.at(0).rect.x(), int(4 * s0 * 64) - int(24 * s + 0.5f));
    // Without the slice images: numbers and bar only.
    g.imagesShown = false;
    l = layoutFmrLegend(in, g, width6, 10);
    EXPECT_EQ(find(l, "t("), nullptr);
    EXPECT_NE(find(l, "4.00"), nullptr);
    EXPECT_FALSE(l.boxes.empty());
    // A z map on a slice project: no label.
    g.imagesShown = true;
    in = map(5, 0);
    in.width = 1100;
    l = layoutFmrLegend(in, g, width6, 10);
    EXPECT_EQ(find(l, "z"), nullptr);
    EXPECT_EQ(find(l, "p <"), nullptr);
    EXPECT_NE(find(l, "4.00"), nullptr);
    // Cross-correlation by lag without degrees of freedom: lag texts, no p asked.
    in = map(3, 0, 0);
    in.width = 1100;
    in.showPvals = false;
    in.bonferroni = 10;
    in.lagMin = 1, in.lagMax = 5;
    l = layoutFmrLegend(in, g, width6, 10);
    ASSERT_NE(find(l, "lag =  1"), nullptr);
    // The lower text sits at height 206 here, not at 212 as in the volume legend.
    EXPECT_EQ(find(l, "lag =  1")->position.y(), int(206 * s + 5.0f + 0.5f));
    EXPECT_EQ(find(l, "p(Bonf)"), nullptr);
    EXPECT_EQ(l.boxes.size(), 20u);
    EXPECT_TRUE(feedback.logLines.isEmpty());
}
