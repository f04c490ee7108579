// The past-transformation list of a volume: type texts, value texts and the
// replay plan (order of the compound, refusals, Talairach as newest only).
#include "spatial/past_transformations.h"

#include <gtest/gtest.h>

namespace {

// Appends an entry of `type` with values start, start + 1, ...
void add(AnatomicalHeader& h, int type, int count, float start, const char* appliedTo = "a.vmr")
{
    // The current count serves as a running number, giving t0, t1 and so on; it is raised only at
    // the end, once all lists have their new element.
    h.NameOfSpatialTransformation << QStringLiteral("t%1").arg(h.NrOfPastSpatialTransformations);
    h.TypeOfSpatialTransformation.push_back(type);
    h.AppliedToFileName << QLatin1String(appliedTo);
    h.NrOfTransformationValues.push_back(count);
    // All entries share one value vector, so the start must be noted before this entry's values
    // are appended.
    h.TransformationValuesStart.push_back(int(h.TransformationValues.size()));
    for (int i = 0; i < count; ++i)
        h.TransformationValues.push_back(start + float(i));
    ++h.NrOfPastSpatialTransformations;
}

// Stores a matrix as a type 3 entry: add() first appends 16 filler values, which are then
// overwritten in place.
void addMatrix(AnatomicalHeader& h, const C3dMatrix& m, const char* appliedTo = "a.vmr")
{
    add(h, 3, 16, 0.0f, appliedTo);
    // Indexes from the end of the shared vector, so earlier entries are untouched. After a 9-value
    // entry the size is 25, and element (1, 2) lands at 25 - 16 + 6 = 15.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            h.TransformationValues[h.TransformationValues.size() - 16 + size_t(4 * r + c)] = m(r, c);
}

}   // namespace

TEST(PastTransformations, TypeAndValueTexts)
{
    EXPECT_EQ(pastTransformationTypeText(1),
              QStringLiteral("1 -> CX coordinate system, 3 scale, 3 rotation, 3 translation parameters"));
    EXPECT_EQ(pastTransformationTypeText(5), QStringLiteral("5 -> 8 reference points x 3 coords (x, y, z)"));
    // An unknown type yields an empty text, not an error.
    EXPECT_EQ(pastTransformationTypeText(7), QString());
    AnatomicalHeader h;
    add(h, 1, 9, 0.5f);
    // This entry begins at offset 9 of the shared vector; a text starting with 1 shows that the
    // offset is honoured.
    add(h, 6, 40, 1.0f);
    EXPECT_EQ(pastTransformationValuesText(h, 0), QStringLiteral("0.5\t1.5\t2.5\n3.5\t4.5\t5.5\n6.5\t7.5\t8.5\n"));
    const QString six = pastTransformationValuesText(h, 1);
    EXPECT_TRUE(six.startsWith(QStringLiteral("1\t2\t3\t4\n5\t6\t7\t8\n")));
    EXPECT_TRUE(six.contains(QStringLiteral("16\n\n17\t18\t19\n")));
    // The 40 values split into 16 as four rows of four, a blank line, and 24 as eight rows of
    // three: 13 line breaks.
    EXPECT_EQ(six.count(QLatin1Char('\n')), 4 + 1 + 8);
}

TEST(PastTransformations, ReplayCompoundsOldestTimesNewestFromTheFirstSource)
{
    AnatomicalHeader h;
    C3dMatrix first, second;
    first.Translate(10, 0, 0);
    second.Rotate(0, 0, 90);
    // A parameter entry adds nothing to the compound, but as the oldest one it supplies the file
    // from which the replay starts.
    add(h, 1, 9, 0.0f, "source.vmr");
    addMatrix(h, first, "after1.vmr");
    addMatrix(h, second, "after2.vmr");
    int logged = 0;
    const TransformationReplay plan = planTransformationReplay(h, [&](const C3dMatrix&, const QString&) { ++logged; });
    ASSERT_TRUE(plan.ok) << plan.message.toStdString();
    EXPECT_EQ(plan.sourceFile, QStringLiteral("source.vmr"));
    EXPECT_EQ(logged, 3);
    // In this order the shift of 10 stays in the last column as it is; in the reverse order the
    // rotation would turn it.
    const C3dMatrix expected = first * second;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(plan.compound(r, c), expected(r, c), 1e-6f);
    EXPECT_FALSE(plan.talairach);

    // Without any matrix the plan is still valid: the compound stays at the default matrix and the
    // source is again the first entry's file.
    AnatomicalHeader onlyParameters;
    add(onlyParameters, 1, 9, 0.0f, "s.vmr");
    add(onlyParameters, 1, 9, 0.0f, "t.vmr");
    const TransformationReplay identity = planTransformationReplay(onlyParameters);
    ASSERT_TRUE(identity.ok);
    EXPECT_EQ(identity.compound, C3dMatrix());
    EXPECT_EQ(identity.sourceFile, QStringLiteral("s.vmr"));
}

TEST(PastTransformations, TalairachOnlyAsNewestAndRefusals)
{
    AnatomicalHeader h;
    addMatrix(h, C3dMatrix());
    // Values 100 to 123, so the text's first and last numbers show that all 24 are covered.
    add(h, 4, 24, 100.0f);
    const TransformationReplay tal = planTransformationReplay(h);
    ASSERT_TRUE(tal.ok);
    EXPECT_TRUE(tal.talairach);
    EXPECT_TRUE(tal.talairachText.startsWith(QStringLiteral("100 101 102 ")));
    EXPECT_TRUE(tal.talairachText.endsWith(QStringLiteral(" 123")));

    // Each list runs from oldest to newest. Type 6 is refused here even though it has a value
    // text, and type 4 fails as soon as anything follows it.
    struct Case {
        std::vector<int> types;
        const char* message;
    } cases[] = {
        {{1, 5}, "INFO: \"Un-Tal\" transformation not supported."},
        {{4, 1}, "INFO: Talairach transformation only supported as last transformation."},
        {{1, 6}, "ERROR: Unsupported transformation type!"},
        {{9}, "ERROR: Unsupported transformation type!"},
    };
    for (const Case& c : cases) {
        AnatomicalHeader bad;
        // Each entry in these cases gets 24 values, so the lists differ only in their types and
        // order.
        for (int type : c.types)
            add(bad, type, type == 3 || type == 2 ? 16 : 24, 0.0f);
        const TransformationReplay plan = planTransformationReplay(bad);
        EXPECT_FALSE(plan.ok);
        EXPECT_EQ(plan.message, QLatin1String(c.message));
    }
}
