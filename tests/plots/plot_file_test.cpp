// The ".dat" plot file: exact layout, round trips, version 1, appending, and
// the refusals that leave the curves shown unchanged.
#include "plots/plot_file.h"

#include "foundation/recording_feedback.h"
#include "tests/support/golden_files_test.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A named array is needed because a string literal cannot be a template argument; the array gives
// the name a fixed address.
inline constexpr char kPlotGoldenScript[] = "plot_golden.py";
using PlotFileGolden = GoldenFilesTest<kPlotGoldenScript>;

// Uses EXPECT because ASSERT returns without a value and does not compile in a function that
// returns one. If the file cannot be opened, the test goes on with an empty text.
QString readText(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// The file is closed when f goes out of scope, so the text is on disk when the function returns. A
// failed ASSERT leaves only this function, not the calling test.
void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QString dataFile(const char* name)
{
    return QDir(testDataDir()).filePath(QString::fromLatin1(name));
}

// The two curves that data/plot_golden.py writes; data/plot_v2.dat is its file.
Plot2DData goldenWindow()
{
    Plot2DData d;
    d.NrOfCurves = 2;
    d.NrOfCurveDataPoints[0] = 3;
    d.NrOfCurveDataPoints[1] = 2;
    d.totalNrOfDataPoints = 5;
    // 0.01234567 has seven significant digits, one more than the file keeps, so the golden text
    // also fixes the rounding to 0.0123457.
    d.curveValues = {{1.5f, 0.01234567f, 1.0e6f}, {-2.0f, 123456.0f}};
    d.curveErrors = {{0.5f, 1.234567e-5f, 0.0f}, {0.25f, 0.001f}};
    // Must come before the names and styles below, which replace the defaults it gives to both
    // curves.
    d.initCurves();
    d.curveNames = {QStringLiteral("Mean signal"), QStringLiteral("Fit, run 2")};
    d.TimeCourseColorG[0] = 128;
    d.TimeCourseColorB[0] = 0;
    d.ShowErrorBars[0] = 1;
    d.segmentIntervals[0].NrOfSegIntervals = 1;
    d.segmentIntervals[0].segIntervalStart[0] = 1;
    d.segmentIntervals[0].segIntervalEnd[0] = 5;
    d.segmentIntervals[0].segIntervalColorR[0] = 255;
    d.TimeCourseThick[1] = 1;
    d.TimeCourseColorR[1] = 0;
    d.TimeCourseColorG[1] = 0;
    d.StdDevErrThick[1] = 4;
    d.StdDevErrColorR[1] = 9;
    d.StdDevErrColorG[1] = 8;
    d.StdDevErrColorB[1] = 7;
    d.ShowCurveLine[1] = 0;
    d.ShowCurveSymbol[1] = 1;
    // Display order and storage order differ, so a reader that ignored the order or mixed it up
    // would be noticed.
    d.ShowSelectedCurves = {1, 0};
    d.m_SymbolColorR[1] = 1;
    d.m_SymbolColorG[1] = 2;
    d.m_SymbolColorB[1] = 3;
    d.m_SymbolSize[1] = 7;
    return d;
}

// Everything the file carries, as text, for before/after comparisons.
QString fingerprint(const Plot2DData& d)
{
    return plotFileText(d) + QString::number(d.NrOfCurves) + QString::number(d.totalNrOfDataPoints);
}

TEST_F(PlotFileGolden, WritesTheVersion2LayoutExactly)
{
    // The expected text comes from the script and not from plotFileText, so a mistake in the
    // writer cannot confirm itself.
    const QString independent = readText(golden("plot_v2.dat"));
    EXPECT_EQ(plotFileText(goldenWindow()), independent);
    // The copy that the reading tests and the fuzz seeds use is the same file.
    EXPECT_EQ(readText(dataFile("plot_v2.dat")), independent);
}

TEST(PlotFile, SavedFileLoadsBackUnchanged)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    const QString path = dir.filePath("curves.dat");
    const Plot2DData original = goldenWindow();
    ASSERT_TRUE(savePlotDataToFile(original, path));

    Plot2DData loaded;
    // Gives the target a curve of its own, so that the counts below tell loading, which ends with
    // 2 curves, from adding, which would end with 3.
    loaded.NrOfCurves = 1;  // replaced by the file's curves
    loaded.curveValues = {{9.0f}};
    ASSERT_TRUE(loadPlotDataFromFile(loaded, path));
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(loaded.NrOfCurves, 2);
    EXPECT_EQ(loaded.totalNrOfDataPoints, 5);
    EXPECT_EQ(loaded.curveNames, original.curveNames);
    // Compared with the rounded number, not with the original: the file holds six significant
    // digits. The other curve's values fit into six digits and come back exactly.
    EXPECT_EQ(loaded.curveValues[0], (std::vector<float>{1.5f, 0.0123457f, 1.0e6f}));
    EXPECT_EQ(loaded.curveValues[1], original.curveValues[1]);
    EXPECT_EQ(loaded.curveErrors[1], original.curveErrors[1]);
    EXPECT_EQ(loaded.ShowSelectedCurves, original.ShowSelectedCurves);
    EXPECT_EQ(loaded.ShowCurveSymbol, original.ShowCurveSymbol);
    EXPECT_EQ(loaded.segmentIntervals[0].segIntervalEnd[0], 5);
    EXPECT_EQ(loaded.m_SymbolSize[1], 7);
    // Written again, the file is the same.
    EXPECT_EQ(plotFileText(loaded), plotFileText(original));
}

TEST(PlotFile, NameWithQuotesAndBackslashSurvives)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    const QString path = dir.filePath("q.dat");
    Plot2DData d = goldenWindow();
    // The name ends in a backslash, which lands directly before the closing quote. Unless it is
    // escaped, the reader would take that quote as part of the name.
    d.curveNames[0] = QStringLiteral("Region \"V1\" C:\\data\\");
    // A line break has to be escaped as well, since the name must stay on one line of the file.
    d.curveNames[1] = QStringLiteral("two\nlines");
    ASSERT_TRUE(savePlotDataToFile(d, path));
    Plot2DData back;
    ASSERT_TRUE(loadPlotDataFromFile(back, path));
    EXPECT_EQ(back.curveNames, d.curveNames);
    EXPECT_EQ(back.curveValues[1], d.curveValues[1]);
}

TEST(PlotFile, RawQuoteOfAnOlderFileReadsToTheLastQuoteOfTheLine)
{
    // Puts an unescaped quote into the name. The name must then run to the last quote of the line,
    // giving Mean "signal, and the values after it must still be read.
    const QString text = readText(dataFile("plot_v2.dat"))
                             .replace(QStringLiteral("\"Mean signal\""), QStringLiteral("\"Mean \"signal\""));
    PlotFileRecord rec;
    QString why;
    ASSERT_EQ(parsePlotFileText(text, rec, why), PlotFileStatus::Ok) << why.toStdString();
    EXPECT_EQ(rec.curves[0].name, QStringLiteral("Mean \"signal"));
    EXPECT_EQ(rec.curves[0].values.size(), 3u);
}

TEST(PlotFile, Version1CurvesAreNumberedOnAndStyledByDefault)
{
    RecordingFeedback rec;
    Plot2DData d = goldenWindow();
    // Without errors of its own the window takes the new curves as they are; the opposite case has
    // its own test below.
    d.curveErrors.clear();
    ASSERT_TRUE(addPlotDataFromFile(d, dataFile("plot_v1.dat")));
    ASSERT_EQ(d.NrOfCurves, 4);
    // Version 1 has no names, so the curves are numbered by their place in the window: the first
    // one added to two existing curves is number 3.
    EXPECT_EQ(d.curveNames[2], QStringLiteral("Curve: 3"));
    EXPECT_EQ(d.curveNames[3], QStringLiteral("Curve: 4"));
    EXPECT_EQ(d.curveValues[2], (std::vector<float>{4.0f, 5.0f}));
    EXPECT_EQ(d.curveValues[3], (std::vector<float>{-1.25f}));
    // The five points of the window plus two and one from the file.
    EXPECT_EQ(d.totalNrOfDataPoints, 8);
    for (int c : {2, 3}) {
        EXPECT_EQ(d.ShowCurveProperty[c], 1);
        EXPECT_EQ(d.ShowCurveLine[c], 1);
        EXPECT_EQ(d.ShowCurveSymbol[c], 0);
        EXPECT_EQ(d.ShowErrorBars[c], 1);
        EXPECT_EQ(d.m_SymbolColorR[c], 255);
        EXPECT_EQ(d.m_SymbolSize[c], 5);
        EXPECT_EQ(d.TimeCourseColorB[c], 30);
    }
    EXPECT_EQ(d.TimeCourseThick[2], 2);
    // Shown curves in order: the window's, then the file's.
    EXPECT_EQ(d.shownCurves(), (std::vector<int>{1, 0, 2, 3}));
}

TEST(PlotFile, ErrorsOfTheFileAreDroppedByAWindowWithoutErrors)
{
    RecordingFeedback rec;
    Plot2DData d = goldenWindow();
    d.curveErrors.clear();
    ASSERT_TRUE(addPlotDataFromFile(d, dataFile("plot_v2.dat")));
    // Errors exist for all curves of a window or for none, so those in the file are left out here
    // instead of being kept for the new curves alone.
    EXPECT_FALSE(d.hasCurveErrors());
    EXPECT_EQ(d.curveValues[3], (std::vector<float>{-2.0f, 123456.0f}));
    EXPECT_EQ(d.curveNames[2], QStringLiteral("Mean signal"));
    // The file's order {1, 0} is moved by the two curves already present and becomes {3, 2}.
    EXPECT_EQ(d.ShowSelectedCurves[2], 3);  // the file's order, moved past the window's curves
}

TEST(PlotFile, AWindowWithErrorsGetsZeroErrorsFromAFileWithout)
{
    RecordingFeedback rec;
    Plot2DData d = goldenWindow();
    ASSERT_TRUE(addPlotDataFromFile(d, dataFile("plot_v1.dat")));
    ASSERT_TRUE(d.hasCurveErrors());
    // The added curve has two points and gets two zeros, so that the error arrays stay as long as
    // the value arrays.
    EXPECT_EQ(d.curveErrors[2], (std::vector<float>{0.0f, 0.0f}));
}

TEST(PlotFile, KeywordsAreNotCompared)
{
    // The reader goes by position, not by keyword, so a misspelt keyword does not stop it. The
    // order of the fields is therefore part of the format.
    const QString text = readText(dataFile("plot_v2.dat")).replace("TimeCourseThick:", "TimeCourseThik:");
    PlotFileRecord rec;
    QString why;
    EXPECT_EQ(parsePlotFileText(text, rec, why), PlotFileStatus::Ok);
}

// Makes the smallest valid window with a given number of curves: one point each, so the total
// number of points equals the number of curves.
Plot2DData windowOf(int curves)
{
    Plot2DData d;
    d.NrOfCurves = curves;
    d.curveValues.assign(curves, std::vector<float>{1.0f});
    for (int c = 0; c < curves; ++c)
        d.NrOfCurveDataPoints[c] = 1;
    d.totalNrOfDataPoints = curves;
    d.initCurves();
    return d;
}

TEST(PlotFile, AppendingStopsAtOneHundredCurves)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    const QString path = dir.filePath("sixty.dat");
    ASSERT_TRUE(savePlotDataToFile(windowOf(60), path));

    // 41 + 60 = 101 is one too many, and the whole file is refused: no curves are added up to the
    // limit. Below, 40 + 60 = 100 just fits.
    Plot2DData full = windowOf(41);
    const QString before = fingerprint(full);
    EXPECT_FALSE(addPlotDataFromFile(full, path));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("INFO - Too many time courses!"));
    EXPECT_EQ(fingerprint(full), before);

    Plot2DData fits = windowOf(40);
    EXPECT_TRUE(addPlotDataFromFile(fits, path));
    EXPECT_EQ(fits.NrOfCurves, 100);
}

struct Refusal
{
    const char* name;
    const char* from;  // replaced in the golden file; empty: cut the file at `to`
    const char* to;
    const char* message;
};

class PlotFileRefusal : public testing::TestWithParam<Refusal>
{
};

TEST_P(PlotFileRefusal, ShowsTheMessageAndKeepsTheCurves)
{
    const Refusal& r = GetParam();
    RecordingFeedback rec;
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.dat");
    QString text = readText(dataFile("plot_v2.dat"));
    // An empty search text selects the second kind of damage, in which the file ends just before
    // the first place where the text in r.to is found.
    if (*r.from)
        text.replace(QString::fromLatin1(r.from), QString::fromLatin1(r.to));
    else
        text.truncate(text.indexOf(QString::fromLatin1(r.to)));
    writeText(path, text);

    // Loading and adding are both tried on the same broken file, each with a new window and a
    // cleared recorder.
    for (const bool load : {false, true}) {
        rec.clear();
        Plot2DData d = goldenWindow();
        const QString before = fingerprint(d);
        EXPECT_FALSE(load ? loadPlotDataFromFile(d, path) : addPlotDataFromFile(d, path));
        // Exactly one message is wanted, so a failure is not reported twice. The check is fatal
        // because the next line reads the first message.
        ASSERT_EQ(rec.messages.size(), 1u);
        // Only the beginning is compared, which leaves room for details after it.
        EXPECT_TRUE(rec.messages[0].text.startsWith(QString::fromLatin1(r.message)))
            << rec.messages[0].text.toStdString();
        EXPECT_EQ(fingerprint(d), before);
    }
}

// Each case breaks one rule of the golden file. A display position of 2 is refused because two
// curves have positions 0 and 1. Cutting at 123456 removes the last value of the second curve, and
// cutting at StdDevErrs ends the file inside the header.
INSTANTIATE_TEST_SUITE_P(
    PlotFile, PlotFileRefusal,
    testing::Values(
        Refusal{"Version3", "FileVersion:         2", "FileVersion:         3", "ERROR - Unknown file version."},
        Refusal{"Version0", "FileVersion:         2", "FileVersion:         0", "ERROR - Unknown file version."},
        Refusal{"TooManyIntervals", "NrOfSegIntervals:    1", "NrOfSegIntervals:    11",
                "ERROR - Can not read plot file"},
        Refusal{"NegativePointCount", "NrOfCurveDataPoints: 3", "NrOfCurveDataPoints: -3",
                "ERROR - Can not read plot file"},
        Refusal{"HugePointCount", "NrOfCurveDataPoints: 3", "NrOfCurveDataPoints: 2000000000",
                "ERROR - Can not read plot file"},
        Refusal{"NegativeCurveCount", "NrOfCurves:          2", "NrOfCurves:          -1",
                "ERROR - Can not read plot file"},
        Refusal{"HugeCurveCount", "NrOfCurves:          2", "NrOfCurves:          900",
                "ERROR - Can not read plot file"},
        Refusal{"DisplayOrderBeyondCount", "ShowSelectedCurves   1", "ShowSelectedCurves   2",
                "ERROR - Can not read plot file"},
        Refusal{"ValueNotANumber", "      1.5", "      abc", "ERROR - Can not read plot file"},
        Refusal{"FlagNotANumber", "ShowCurveLine:       1", "ShowCurveLine:       yes",
                "ERROR - Can not read plot file"},
        Refusal{"TruncatedInValues", "", "123456", "ERROR - Can not read plot file"},
        Refusal{"TruncatedInHeader", "", "StdDevErrs", "ERROR - Can not read plot file"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(PlotFile, MissingFileIsReportedAndChangesNothing)
{
    RecordingFeedback rec;
    Plot2DData d = goldenWindow();
    // The fingerprint is taken before the load, because loading replaces curves and must not clear
    // the old ones before the file has been opened.
    const QString before = fingerprint(d);
    const QString missing = QStringLiteral("/nonexistent/folder/none.dat");
    EXPECT_FALSE(loadPlotDataFromFile(d, missing));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR - Can not open file \"%1\" for reading!").arg(missing));
    EXPECT_EQ(fingerprint(d), before);
}

TEST(PlotFile, FailedSaveIsReported)
{
    RecordingFeedback rec;
    const QString path = QStringLiteral("/nonexistent/folder/out.dat");
    EXPECT_FALSE(savePlotDataToFile(goldenWindow(), path));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR - Can not open file \"%1\" for writing!").arg(path));
}

TEST(PlotFile, EmptyFileOfCurvesAddsNothing)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    const QString path = dir.filePath("none.dat");
    ASSERT_TRUE(savePlotDataToFile(Plot2DData(), path));
    Plot2DData d = goldenWindow();
    const QString before = fingerprint(d);
    // A file without curves is valid, so no error is shown. The result is still false, because the
    // window did not change.
    EXPECT_FALSE(addPlotDataFromFile(d, path));
    EXPECT_EQ(fingerprint(d), before);
    EXPECT_TRUE(rec.messages.empty());
}

}  // namespace
