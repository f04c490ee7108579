// Table text export, the curve plot's table and the peak-to-voxel mapping.
#include "plots/data_table_text.h"

#include "plots/plot2d_data.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(DataTableText, TitlesQuotedAndFilledCellsRightAligned)
{
    DataTableContents t;
    t.columnTitles = {QStringLiteral("A"), QStringLiteral("Value2")};
    t.cells = {{QStringLiteral("1"), QStringLiteral("-2.5")}, {QStringLiteral("123456789012"), QString()}};
    // Columns are 10 wide with one blank between them. The 12-digit value is neither cut nor does
    // it widen its column; it just pushes the rest of its row to the right. The empty cell is
    // still written as 10 blanks.
    EXPECT_EQ(dataTableText(t), QStringLiteral("\"A\"        \"Value2\"\n"
                                               "         1       -2.5\n"
                                               "123456789012           \n"));
}

TEST(DataTableText, LongTitleIsFollowedByOneBlank)
{
    DataTableContents t;
    // With its quotes the first title has exactly 10 characters and fills the column, yet the
    // separating blank has to remain. Without cells the text ends after the title line.
    t.columnTitles = {QStringLiteral("Eight888"), QStringLiteral("x")};
    EXPECT_EQ(dataTableText(t), QStringLiteral("\"Eight888\" \"x\"\n"));
}

TEST(DataTableText, RowTitlesMatchTheGoldenFile)
{
    DataTableContents t;
    // Row titles are switched on by this flag.
    t.hasRowLabels = true;
    t.columnTitles = {QStringLiteral("Tal X"), QStringLiteral("Voxels"), QStringLiteral("Peak t")};
    t.rowTitles = {QStringLiteral("abc"), QStringLiteral("Right")};
    t.cells = {{"-12", "40", "5.25"}, {"38", "1022", "11.0071"}};
    QFile golden(QDir(testDataDir()).filePath("table_row_labels.txt"));
    // Opened without text translation, so blanks and line ends must match the stored bytes
    // exactly.
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(dataTableText(t), QString::fromLatin1(golden.readAll()));
}

TEST(DataTableText, PlotTableHasValueAndErrorColumns)
{
    Plot2DData d;
    d.NrOfCurves = 3;
    d.NrOfCurveDataPoints = perCurveFilled(2);
    d.NrOfCurveDataPoints[2] = 1;  // shorter curve leaves empty cells
    d.curveValues = {{1.0f, 2.0f}, {3.5f, 1.0e7f}, {0.25f}};
    d.curveErrors = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f}};
    d.initCurves();
    // The blank at the end of "Left " must not reach the table, or the error column would read
    // "Left  SE" with two blanks.
    d.curveNames = {QStringLiteral("Left "), QStringLiteral("Right"), QStringLiteral("Both")};
    const DataTableContents t = plot2DTableContents(d);
    EXPECT_EQ(t.columnTitles, (QStringList{"Left", "Right", "Both", "Left SE", "Right SE", "Both SE"}));
    // The longest curve sets the number of rows. The third curve has one point, so its value and
    // its error are empty strings in the second row, and the columns stay aligned.
    ASSERT_EQ(t.cells.size(), 2u);
    EXPECT_EQ(t.cells[0], (QStringList{"1", "3.5", "0.25", "0.1", "0.3", "0.5"}));
    EXPECT_EQ(t.cells[1], (QStringList{"2", "1e+07", "", "0.2", "0.4", ""}));
}

TEST(DataTableText, NoCurvesGiveNoTable)
{
    // Data without curves must give no error columns either.
    EXPECT_TRUE(plot2DTableContents(Plot2DData()).columnTitles.isEmpty());
}

TEST(PeakVoxel, TalairachPeakMapsToInternalAxesAndIsClamped)
{
    PeakVoxelFrame f;
    f.talReference = {128, 128, 128};
    // Resolution is taken by the peak's own axis but the offset by the internal one: x uses peak
    // element 1, resolution 2 and offset -200. Using the first resolution for x would give -(1 -
    // 200) = 199 instead of 200.
    f.voxelResolution = {1.0f, 2.0f, -1.0f};  // a negative resolution counts as 1
    f.offset = {-200.0f, -100.0f, -300.0f};
    f.bounds = {256, 256, 256};
    // x: -((t1 - 128) / 2 - 200); y: -((t2 - 128) - 100); z: -((t0 - 128) - 300)
    auto c = peakVoxelToCrossPoint({10, 129, 20}, f);
    EXPECT_FLOAT_EQ(c[0], 200.0f);  // -(0.5 - 200) = 199.5, rounded half up
    EXPECT_FLOAT_EQ(c[1], 208.0f);
    EXPECT_FLOAT_EQ(c[2], 255.0f);  // 418 held at the last slice
    // Here x would be -(872 / 2 - 200) = -236 and y would be -(372 - 100) = -272; both are held at
    // 0.
    c = peakVoxelToCrossPoint({500, 1000, 500}, f);
    EXPECT_FLOAT_EQ(c[0], 0.0f);  // beyond the first border
    EXPECT_FLOAT_EQ(c[1], 0.0f);
}

}  // namespace
