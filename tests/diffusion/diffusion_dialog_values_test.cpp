// What the diffusion dialogs decide from plain values: the VDW analysis
// dialog's enabling, proposed DDT names, the masking threshold, gradient
// cells and their default texts, the b-value range, resolution texts.
#include "diffusion/dialogs/diffusion_dialog_values.h"
#include "diffusion/diffusion_state.h"

#include <gtest/gtest.h>

TEST(DiffusionDialogValues, VDWAnalysisEnablingTable)
{
    struct Case
    {
        bool byReference, inMemory, linked, tensors;
        bool referenceOn, estimate, tensorActions;
    };
    const Case cases[] = {
        {false, false, false, false, true, false, false},   // nothing: reference on, all off
        {true, false, true, false, true, true, false},
        {false, true, true, false, false, true, false},     // data in memory
        {true, true, true, true, true, true, true},         // the flag wins
        {false, false, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        const VDWAnalysisEnabling e = vdwAnalysisEnabling(c.byReference, c.inMemory, c.linked, c.tensors);
        EXPECT_EQ(e.referenceOn, c.referenceOn);
        EXPECT_EQ(e.inMemoryOn, !c.referenceOn);
        EXPECT_EQ(e.estimate, c.estimate);
        EXPECT_EQ(e.tensorActions, c.tensorActions);
    }
}

TEST(DiffusionDialogValues, NamesThresholdsAndCells)
{
    const QString dir = QStringLiteral("/data/s1/");
    EXPECT_EQ(proposedDDTName(QString(), dir), dir);
    EXPECT_EQ(proposedDDTName(QStringLiteral("untitled.ddt"), dir), QStringLiteral("/data/s1/untitled.ddt"));
    EXPECT_EQ(proposedDDTName(QStringLiteral("/x/t.ddt"), dir), QStringLiteral("/x/t.ddt"));
    // New tensors are named after their project (or VDW file); a placeholder name keeps the fallback.
    EXPECT_EQ(tensorFileNameFor(QStringLiteral("/data/s1/dwi.run1.dmr"), "untitled_dmr.ddt"), "/data/s1/dwi.run1.ddt");
    EXPECT_EQ(tensorFileNameFor(QStringLiteral("dwi.dmr"), "untitled_dmr.ddt"), "dwi.ddt");
    EXPECT_EQ(tensorFileNameFor(QString(), "untitled_dmr.ddt"), "untitled_dmr.ddt");
    EXPECT_EQ(tensorFileNameFor(QStringLiteral("/data/untitled.dmr"), "untitled_dmr.ddt"), "untitled_dmr.ddt");
    EXPECT_EQ(withFileExtension(QStringLiteral("/a/t.DDT"), QStringLiteral("ddt")), QStringLiteral("/a/t.DDT"));
    EXPECT_EQ(withFileExtension(QStringLiteral("/a.b/t"), QStringLiteral("ddt")), QStringLiteral("/a.b/t.ddt"));
    EXPECT_EQ(estimationThreshold(false, 250), -1);
    EXPECT_EQ(estimationThreshold(true, 250), 250);

    for (const auto& [text, value] : std::vector<std::pair<const char*, float>>{
             {"0.5", 0.5f}, {" -1e-3 ", -0.001f}, {"abc", 0.0f}, {"", 0.0f}, {"1.5x", 0.0f}, {"inf", 0.0f}})
        EXPECT_FLOAT_EQ(gradientCellValue(QLatin1String(text)), value) << text;

    const auto defaults = gradientTableTexts({}, {}, 2);
    ASSERT_EQ(defaults.size(), 2u);
    EXPECT_EQ(defaults[1], (QStringList{"0", "0", "0", "1000"}));
    const auto table = gradientTableTexts({{0.70710678f, 0, -1}, {1e-5f, 1, 0}}, {0, 1234567}, 2);
    EXPECT_EQ(table[0], (QStringList{"0.707107", "0", "-1", "0"}));
    EXPECT_EQ(table[1], (QStringList{"1e-05", "1", "0", "1.23457e+06"}));

    EXPECT_EQ(vdwResolutionText(2), QStringLiteral("2x2x2"));
    EXPECT_EQ(vdwResolutionText(4), QString());
}

TEST(DiffusionDialogValues, BValueRangeRows)
{
    struct Case
    {
        int from, to, rows;
        std::vector<int> out;
    };
    const Case cases[] = {
        {3, 5, 6, {2, 3, 4}},
        {3, 9, 4, {2, 3}},     // To above N stops at row N
        {0, 2, 4, {0, 1}},     // From 0 acts like From 1
        {4, 2, 6, {}},
        {1, 1, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bValueRangeRows(c.from, c.to, c.rows), c.out) << c.from << ".." << c.to;
}
