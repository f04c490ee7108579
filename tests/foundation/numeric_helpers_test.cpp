/*
 * Tests small numeric functions, the sine and cosine tables, matrix logging and the cursor and
 * waiting helpers against fixed values and tolerances. The log tests read their lines back from a
 * RecordingFeedback. Both the tables and the installed feedback sink are global: the tables stay
 * built between calls, and a sink that is taken out has to be put back.
 */
#include "foundation/numeric_helpers.h"
#include "foundation/recording_feedback.h"
#include "foundation/wait_helpers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <limits>

TEST(NumericHelpers, SignAndRounding)
{
    EXPECT_EQ(signOf(3.5), 1);
    EXPECT_EQ(signOf(-0.1f), -1);
    EXPECT_EQ(signOf(0), 0);
    // NaN is neither above nor below zero and counts as 0.
    EXPECT_EQ(signOf(std::numeric_limits<double>::quiet_NaN()), 0);

    struct Case
    {
        float v;
        int expected;
    };
    // Halves go away from zero: 2.5 gives 3, -2.5 gives -3. Near 1e6 a float has steps of 1/16, so
    // 1000000.5 is held exactly and must give 1000001.
    const Case cases[] = {{2.5f, 3}, {-2.5f, -3}, {0.49f, 0}, {-0.49f, 0}, {0.0f, 0},
                          {1.4999f, 1}, {-7.6f, -8}, {1e6f + 0.5f, 1000001}};
    for (const Case& c : cases) {
        EXPECT_EQ(roundFloatToInt(c.v), c.expected) << c.v;
        EXPECT_EQ(roundFloat(c.v), c.expected) << c.v;
    }
}

TEST(NumericHelpers, GreatestCommonDivisor)
{
    struct Case
    {
        int a, b, expected;
    };
    // With 0 or a negative number the expected result is 1, not the other number's divisor: (0, 5)
    // gives 1, and so does (-4, 8). The last pair runs through the remainders 147, 21 and 0, which
    // leaves 21.
    const Case cases[] = {{12, 18, 6}, {18, 12, 6}, {7, 7, 7}, {0, 5, 1}, {1, 9, 1}, {9, 1, 1},
                          {-4, 8, 1}, {17, 5, 1}, {256, 96, 32}, {1071, 462, 21}};
    for (const Case& c : cases)
        EXPECT_EQ(GCD(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

TEST(NumericHelpers, RandomNumbersStayInRange)
{
    for (int i = 0; i < 100; ++i) {
        const int r = my_random(7);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
    }
    // no division by zero
    EXPECT_EQ(my_random(0), 0);
    EXPECT_EQ(my_random(-3), 0);
}

TEST(NumericHelpers, SineAndCosineTables)
{
    ASSERT_TRUE(createSinCosTable());
    ASSERT_NE(g_sin, nullptr);
    ASSERT_NE(g_cos, nullptr);
    const float* firstSin = g_sin;
    ASSERT_TRUE(createSinCosTable());
    EXPECT_EQ(g_sin, firstSin);  // built once
    // Index i stands for i / 100000 radians, so 157080 lies next to pi/2 and 314159 next to pi;
    // the last index checks that the table is filled to its end.
    for (int i : {0, 1, 157080, 314159, 500000, kSinCosTableSize - 1}) {
        const double x = static_cast<float>(i) / 100000.0f;
        EXPECT_NEAR(g_sin[i], std::sin(x), 1e-6) << i;
        EXPECT_NEAR(g_cos[i], std::cos(x), 1e-6) << i;
    }
}

TEST(NumericHelpers, MatricesInTheLog)
{
    RecordingFeedback rec;
    const double values[] = {1.5, -2, 1e-7, 123456789.0};
    // The last argument silences the call: true logs nothing, false logs a blank line, the title
    // and one line per row.
    printMatrixD(values, 2, 2, "Betas", true);
    EXPECT_TRUE(rec.logLines.isEmpty());
    printMatrixD(values, 2, 2, "Betas", false);
    const QString gap(12, ' ');
    // Each value has six significant digits, right-justified to 12 characters, and 12 blanks after
    // it, even in the last column.
    EXPECT_EQ(rec.logLines, QStringList({" ", "Betas", "         1.5" + gap + "          -2" + gap,
                                         "       1e-07" + gap + " 1.23457e+08" + gap}));

    rec.clear();
    const float row0[] = {0.25f, 3.0f, 10.0f};
    // printMatrix takes an array of row pointers, printMatrixD one block with its rows in
    // sequence.
    const float* rows[] = {row0};
    printMatrix(rows, 1, 3, "F", false);
    ASSERT_EQ(rec.logLines.size(), 3);
    EXPECT_EQ(rec.logLines[2], "        0.25" + gap + "           3" + gap + "          10" + gap);
}

TEST(NumericHelpers, LongMatricesKeepTheirRowOrderAndAreDroppedWithoutASink)
{
    // More rows than one formatting block: every row in order, the last one short.
    const int rows = 10000;
    std::vector<double> values(size_t(rows) * 2);
    for (int r = 0; r < rows; ++r) {
        // The first column is the row number, so a row out of place shows up in the text.
        values[size_t(r) * 2] = r;
        values[size_t(r) * 2 + 1] = -0.5 * r;
    }
    {
        RecordingFeedback rec;
        EXPECT_TRUE(logIsKept());
        printMatrixD(values.data(), rows, 2, "X", false);
        ASSERT_EQ(rec.logLines.size(), rows + 2);
        const QString gap(12, ' ');
        // Samples both ends and both sides of 4096 and 8192; the + 2 skips the blank line and the
        // title.
        for (int r : {0, 4095, 4096, 8191, 8192, rows - 1})
            EXPECT_EQ(rec.logLines[r + 2], QString::number(r).rightJustified(12) + gap +
                                               QString::number(-0.5 * r, 'g', 6).rightJustified(12) + gap);
    }
    // No sink installed: nothing is kept.
    FeedbackSink* previous = installFeedbackSink(nullptr);
    EXPECT_FALSE(logIsKept());
    // Nothing can be read back without a sink; the call only has to return.
    printMatrixD(values.data(), rows, 2, "X", false);
    installFeedbackSink(previous);
}

TEST(NumericHelpers, CursorPathAndWaiting)
{
    EXPECT_TRUE(mouseCursorPath(0, 0, 100, 50, 0).isEmpty());
    const QList<QPoint> path = mouseCursorPath(10, 20, 13, 10, 3);
    // Three steps over (3, -10), start left out and end included: y passes 16.67, 13.33 and 10,
    // and dropping the fractions gives 16, 13 and 10.
    EXPECT_EQ(path, QList<QPoint>({QPoint(11, 16), QPoint(12, 13), QPoint(13, 10)}));

    QElapsedTimer clock;
    clock.start();
    MySleep(30);
    EXPECT_GE(clock.elapsed(), 30);
    // No steps: no waiting, so the 1000 ms per step never applies. A loaded
    // machine may take a while; only a wait for the step time shows up here.
    clock.restart();
    moveMouseCursor(0, 0, 5, 5, 0, 100000);
    EXPECT_LT(clock.elapsed(), 100000);
}
