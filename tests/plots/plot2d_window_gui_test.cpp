// The curve plot window: drawing, context menu, lifetime, snapshot, data
// table, options dialog and the plot file through the window.
#include "foundation/recording_feedback.h"
#include "plots/data_table_dlg.h"
#include "plots/plot2d_dlg.h"
#include "plots/plot2d_drawing.h"
#include "plots/plot2d_options_dlg.h"
#include "plots/plot_file.h"
#include "plots/render_area.h"
#include "tests/support/when_modal_shows.h"
#include "tests/support/test_paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sets counts and values but no names, flags or styles, so initCurves or the window's init has to
// follow. It accepts a window as well as plain data, because Plot2DDlg can be passed as a
// Plot2DData.
void fill(Plot2DData& d, const std::vector<std::vector<float>>& curves)
{
    d.NrOfCurves = static_cast<int>(curves.size());
    d.totalNrOfDataPoints = 0;
    for (size_t c = 0; c < curves.size(); ++c) {
        d.NrOfCurveDataPoints[c] = static_cast<int>(curves[c].size());
        d.totalNrOfDataPoints += static_cast<int>(curves[c].size());
    }
    d.curveValues = curves;
}

Plot2DData plotData(const std::vector<std::vector<float>>& curves)
{
    Plot2DData d;
    fill(d, curves);
    d.initCurves();
    return d;
}

// The data is taken by non-const reference because drawing writes the fitted y range back into it;
// the row tests read yAxisMin and yAxisMax after this call.
QImage render(Plot2DData& d, int w = 400, int h = 300)
{
    QImage image;
    drawPlot2D(image, QSize(w, h), d, QApplication::font());
    return image;
}

// Counts exact colour matches, so a pixel blended with its background does not count.
int countInRow(const QImage& img, int y, QRgb color)
{
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        n += img.pixel(x, y) == color;
    return n;
}

// Everything a user sees of the curves and settings, as text.
QString fingerprint(const Plot2DDlg& p)
{
    // The numbers are joined without separators. The text is good for comparing a window with
    // itself before and after an action, not for reading back.
    return plotFileText(p) + QStringList{p.title, p.xAxisLabel, p.yAxisLabel}.join('|') +
           QString::number(p.yAxisMin) + QString::number(p.yAxisMax) + QString::number(p.xAxisSepSteps) +
           QString::number(p.overPlotMode) + QString::number(p.backgroundColorR) + QString::number(p.titleFontSize) +
           QString::number(p.lockYAxisRange) + QString::number(p.showHorizontalLines);
}

TEST(Plot2DDrawing, WithoutDataOnlyTheBackgroundShows)
{
    Plot2DData d;
    const QImage img = render(d);
    for (int y = 0; y < img.height(); y += 7)
        ASSERT_EQ(countInRow(img, y, qRgb(0, 0, 0)), img.width()) << y;
}

TEST(Plot2DDrawing, CurveLiesOnItsRowInItsColour)
{
    Plot2DData d = plotData({std::vector<float>(20, 5.0f)});
    d.overPlotMode = true;
    d.horizontalPlotMode = false;
    // With red and blue at zero the curve is pure green, which the grid, frame and labels do not
    // use, so counting green pixels finds the curve alone.
    d.TimeCourseColorR[0] = 0;
    d.TimeCourseColorB[0] = 0;
    d.TimeCourseThick[0] = 1;
    d.showHorizontalLines = false;
    const QImage img = render(d);
    // 400 x 300: top 23, axis row 270; range 4 .. 6 fitted, 5 lies 124 rows up.
    EXPECT_FLOAT_EQ(d.yAxisMin, 4.0f);
    EXPECT_FLOAT_EQ(d.yAxisMax, 6.0f);
    // Value 5 is halfway between 4 and 6, and half of the 247 rows between 23 and 270 is 123.5,
    // hence 124. A second row, six pixels higher, must hold no green, which shows that the line is
    // thin and in the right place.
    EXPECT_GT(countInRow(img, 270 - 124, qRgb(0, 255, 0)), 200);
    EXPECT_EQ(countInRow(img, 270 - 130, qRgb(0, 255, 0)), 0);
}

TEST(Plot2DDrawing, ReferenceLineTakesItsColour)
{
    // The value 0.9 keeps the curve near the top of the locked range -1..1, away from the row of
    // value 0 where the reference line is looked for.
    Plot2DData d = plotData({std::vector<float>(20, 0.9f)});
    d.overPlotMode = true;
    d.horizontalPlotMode = false;
    d.lockYAxisRange = true;
    d.yAxisMin = -1;
    d.yAxisMax = 1;
    const QRgb yellow = qRgb(255, 255, 0);
    const int middleRow = 23 + 124;  // row(1) of three rows from 23 to 270
    EXPECT_EQ(countInRow(render(d), middleRow, yellow), 0);
    d.highlightReferenceLine = true;
    const QImage img = render(d);
    EXPECT_GT(countInRow(img, middleRow, yellow), 200);
    // The highlighted line must replace the ordinary grey line on this row, not be drawn beside or
    // partly over it.
    EXPECT_EQ(countInRow(img, middleRow, qRgb(180, 180, 180)), 0);
}

TEST(Plot2DDrawing, HorizontalArrangementGivesEachCurveItsAxisPiece)
{
    // No arrangement is set here, so the test also depends on the horizontal mode being the
    // default.
    Plot2DData d = plotData({std::vector<float>(50, 1.0f), std::vector<float>(50, 2.0f)});
    const QImage img = render(d);
    // Long white runs on the row just below the axis: one per curve (the
    // y labels' pixels there are short).
    std::vector<int> runs;
    int length = 0;
    // The loop runs one step past the last column so that a run touching the right edge is still
    // stored. At that step the width check fails first, and pixel is not called with a column
    // outside the image.
    for (int x = 0; x <= img.width(); ++x) {
        if (x < img.width() && img.pixel(x, 271) == qRgb(255, 255, 255)) {
            ++length;
            continue;
        }
        if (length >= 20)
            runs.push_back(length);
        length = 0;
    }
    // A fatal check, because the comparison below indexes both runs.
    ASSERT_EQ(runs.size(), 2u);
    // The gaps are part of the scale: the second piece is not cut at the right edge.
    EXPECT_NEAR(runs[0], runs[1], 1);
}

TEST(Plot2DDrawing, PolarProfileIsFilledFromTheTop)
{
    Plot2DData d = plotData({std::vector<float>(8, 1.0f)});
    d.plotType = 3;
    d.TimeCourseColorG[0] = 0;  // magenta fill
    const QImage img = render(d);
    const int cx = 200, cy = 150;
    // For a 300 pixel high image this is 0.95 * 150 = 142.5, cut to 142. The outline check then
    // looks at row 150 - 142 + 1 = 9, and the check for plain background at row 150 - 142 - 4 = 4.
    const int radius = static_cast<int>(0.95 * 300 / 2);
    EXPECT_EQ(img.pixel(cx + 5, cy + 15), qRgb(255, 0, 255));
    EXPECT_EQ(img.pixel(cx, cy - radius - 4), qRgb(0, 0, 0));
    EXPECT_NE(img.pixel(cx, cy - radius + 1), qRgb(0, 0, 0));  // outline reaches the top
}

TEST(Plot2DDrawing, HugeAndBrokenValuesDrawWithoutCrashing)
{
    Plot2DData d = plotData({{1.0f, 3.0e38f, -3.0e38f, std::numeric_limits<float>::quiet_NaN()}, {}});
    // The second curve has an empty value array, so any loop that trusted this count would read
    // outside it.
    d.NrOfCurveDataPoints[1] = 1000;  // more than the array holds
    d.ShowCurveSymbol[0] = 1;
    d.m_SymbolSize[0] = 1000000;
    d.TimeCourseThick[0] = 1000000;
    // Curve 0 is left out of the list and 5 names no curve, which leaves curve 1 as the one to
    // draw. The huge symbol and line sizes belong to curve 0.
    d.ShowSelectedCurves = {1, 5};
    d.curveErrors = {{1, 2, 3, 4}};  // fewer arrays than curves
    d.ShowErrorBars = {1, 1};
    // Curve 1, the only one shown, claims 1000 points but holds none: neither
    // its line nor its error bars are drawn, and its polar profile is empty.
    d.TimeCourseColorR[1] = d.TimeCourseColorB[1] = 0;
    // Line and error bars have different greens, so the two loops of checks can tell which of them
    // was drawn by mistake.
    const QRgb green = qRgb(0, 255, 0);
    const QRgb barGreen = qRgb(30, 200, 30);
    QImage img = render(d, 200, 120);
    for (int y = 0; y < img.height(); ++y) {
        ASSERT_EQ(countInRow(img, y, green), 0) << y;
        ASSERT_EQ(countInRow(img, y, barGreen), 0) << y;
    }
    // The same data is drawn again as a polar profile. With no points there is no outline either,
    // so each row must be background across its full width.
    d.plotType = 3;
    img = render(d, 200, 120);
    for (int y = 0; y < img.height(); ++y)
        ASSERT_EQ(countInRow(img, y, qRgb(0, 0, 0)), img.width()) << y;

    // Shown with a thin line, the huge values are drawn to the frame's top
    // and to its axis, and nothing of the curve leaves the frame (400 x 300:
    // top 23, axis row 270, a right margin of 10).
    Plot2DData e = plotData({{1.0f, 3.0e38f, -3.0e38f, std::numeric_limits<float>::quiet_NaN(), 2.0f}});
    e.overPlotMode = true;
    e.horizontalPlotMode = false;
    e.showHorizontalLines = false;
    // A one pixel line is needed for the frame checks: a thicker pen would reach beyond the
    // clipped end points by half its width.
    e.TimeCourseThick[0] = 1;
    e.TimeCourseColorR[0] = e.TimeCourseColorB[0] = 0;
    img = render(e);
    // Columns from 390 on are the right margin of 10 in a 400 pixel wide image.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 390; x < img.width(); ++x)
            ASSERT_NE(img.pixel(x, y), green) << x << ", " << y;
    for (int y = 0; y < 23; ++y)
        ASSERT_EQ(countInRow(img, y, green), 0) << y;
    // Starts at 271 because the axis row 270 itself may hold curve pixels; the last check even
    // requires some there.
    for (int y = 271; y < img.height(); ++y)
        ASSERT_EQ(countInRow(img, y, green), 0) << y;
    EXPECT_GT(countInRow(img, 23, green), 0);
    EXPECT_GT(countInRow(img, 270, green), 0);
}

// Each test gets a shown window with two curves of three points and a recorder that supplies the
// answers to file and question dialogs. Tests that close the window rely on the QPointer becoming
// null.
class Plot2DWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        plot = new Plot2DDlg(nullptr);
        // The data goes in before init, which builds names and flags for the number of curves it
        // finds.
        fill(*plot, {{1.0f, 2.0f, 4.0f}, {3.0f, 2.5f, 2.0f}});
        plot->init();
        plot->resize(420, 320);
        plot->show();
        // Waits until the window system has shown the window, since the tests read what was
        // painted and send mouse and key events to it. A failure here is fatal, and the test body
        // is then not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));
    }
    // If the test has already closed the window, the pointer is null and deleting it does nothing.
    void TearDown() override { delete plot.data(); }

    // Answers are queued in fileAnswers and answers before the action that asks for them, and are
    // used up in order. Messages stay in the list until they are cleared.
    RecordingFeedback rec;
    QTemporaryDir dir;
    QPointer<Plot2DDlg> plot;
};

TEST_F(Plot2DWindow, InitResetsFlagsAndNames)
{
    plot->ShowCurveSymbol[1] = 1;
    // Reversed on purpose, so that the check for {0, 1} after init shows that the display order is
    // rebuilt and not just kept.
    plot->ShowSelectedCurves = {1, 0};
    plot->curveNames[0] = "x";
    plot->TimeCourseThick[0] = 7;
    plot->init();
    EXPECT_EQ(plot->curveNames, (QStringList{"Curve: 1", "Curve: 2"}));
    EXPECT_EQ(plot->ShowCurveSymbol, (std::vector<unsigned char>{0, 0}));
    EXPECT_EQ(plot->ShowErrorBars, (std::vector<unsigned char>{0, 0}));
    EXPECT_EQ(plot->ShowSelectedCurves, (std::vector<int>{0, 1}));
    EXPECT_EQ(plot->TimeCourseThick[0], 7);  // styles stay
    EXPECT_EQ(plot->windowTitle(), QString());
    EXPECT_TRUE(plot->PlotReplacementLbl->isHidden());
    EXPECT_TRUE(plot->windowFlags() & Qt::Tool);
}

TEST_F(Plot2DWindow, ContextMenuOffersOptionsAndSnapshot)
{
    plot->createContextMenu();
    const QList<QAction*> actions = plot->currentContextMenu()->actions();
    // The separator is an action too, so two entries and a separator make three. The check is
    // fatal because the lines below index the list.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Show options dialog...");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "Save snapshot of plot");
    plot->init();  // drops the menu
    EXPECT_EQ(plot->currentContextMenu(), nullptr);
}

TEST_F(Plot2DWindow, ClosingSignalsBeforeTheValuesAreReleased)
{
    float seen = 0.0f;
    // The handler uses a plain pointer so that it does not depend on when the QPointer is cleared
    // while the window goes away.
    Plot2DDlg* raw = plot;
    QObject::connect(plot, &Plot2DDlg::Plot2DDestroyed, [&seen, raw] { seen = raw->curveValues[0][2]; });
    plot->close();
    // Closing only schedules the deletion. No event loop is running in the test, so the deferred
    // delete event has to be sent by hand before the pointer can become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(plot.isNull());
    // 4 is the third value of the first curve. Had the signal come after the release of the
    // values, or not at all, seen would not hold it.
    EXPECT_EQ(seen, 4.0f);
}

TEST_F(Plot2DWindow, EscapeClosesTheWindow)
{
    QTest::keyClick(plot, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(plot.isNull());
}

TEST_F(Plot2DWindow, SnapshotTakesThePreferredFormatsExtension)
{
    plot->drawCurves();
    struct
    {
        const char* given;
        const char* written;
    } cases[] = {{"graph", "graph.png"}, {"shot.PNG", "shot.PNG"}, {"plot.jpg", "plot.jpg.png"}};
    // A missing extension is added, an existing one is kept whatever its case, and a foreign one
    // is not replaced: plot.jpg becomes plot.jpg.png.
    for (const auto& c : cases) {
        plot->savePlotSnapshot(dir.filePath(c.given));
        const QString written = dir.filePath(c.written);
        EXPECT_TRUE(QFile::exists(written)) << c.written;
        EXPECT_EQ(QImageReader(written).format(), "png") << c.written;
    }
    // Through the save dialog.
    rec.fileAnswers.push_back(dir.filePath("chosen"));
    plot->slotSavePlotSnapshot();
    EXPECT_TRUE(QFile::exists(dir.filePath("chosen.png")));
    // A refused overwrite writes nothing.
    QFile::resize(dir.filePath("graph.png"), 0);
    // Queues a "no" to the overwrite question. The file was cut to zero bytes just before, so a
    // size still at zero proves that nothing was written.
    rec.answers.push_back(false);
    plot->savePlotSnapshot(dir.filePath("graph"));
    EXPECT_EQ(QFileInfo(dir.filePath("graph.png")).size(), 0);
    EXPECT_TRUE(rec.messages.empty() || rec.messages.back().kind == MessageKind::Question);
}

TEST_F(Plot2DWindow, FailedSnapshotIsReported)
{
    plot->savePlotSnapshot(QStringLiteral("/nonexistent/folder/graph"));
    // The reported path already ends in .png, so the extension is added before the write is tried
    // and the user sees the name that was really used.
    EXPECT_TRUE(rec.hasMessageContaining("/nonexistent/folder/graph.png"));
}

TEST_F(Plot2DWindow, DataTableShowsValuesAndErrors)
{
    fill(*plot, {{1, 2}, {3, 4}, {5, 6}});
    plot->curveErrors = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    // Run again because the number of curves changed from two to three. The names must be set
    // after it, since init replaces them with "Curve: 1" and so on.
    plot->init();
    plot->curveNames = {"A", "B ", "C"};
    QPointer<DataTableDlg> table = plot->showDataTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->objectName(), "DataTableDlg");
    // Three value columns come first, then three error columns, one per curve.
    ASSERT_EQ(table->TableWdg->columnCount(), 6);
    QStringList titles;
    for (int c = 0; c < 6; ++c)
        titles << table->TableWdg->horizontalHeaderItem(c)->text();
    // The name "B " loses its trailing space in the header, also where " SE" is added to it.
    EXPECT_EQ(titles, (QStringList{"A", "B", "C", "A SE", "B SE", "C SE"}));
    // Row 1, column 5 is the second point of the third curve's errors: curveErrors[2][1] = 0.6.
    EXPECT_EQ(table->TableWdg->item(1, 5)->text(), "0.6");
    EXPECT_FALSE(table->hasRowLabels);
    EXPECT_TRUE(table->SpecialBtn->isHidden());
    // The test deletes the table itself; showDataTable leaves it open and returns at once.
    delete table.data();

    // Without data there is nothing to list, and callers must be ready for a null table.
    plot->freeDataMemory();
    EXPECT_EQ(plot->showDataTable(), nullptr);
}

TEST(DataTableWindow, SavesTheGoldenTextAndAppendsTheExtension)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    DataTableDlg table;
    table.TableWdg->setRowCount(2);
    table.TableWdg->setColumnCount(3);
    table.setDlgsTableHeaderLabels({"Tal X", "Voxels", "Peak t"});
    table.TableWdg->setVerticalHeaderLabels({"abc", "Right"});
    const char* cells[2][3] = {{"-12", "40", "5.25"}, {"38", "1022", "11.0071"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            table.TableWdg->setItem(r, c, new QTableWidgetItem(QString::fromLatin1(cells[r][c])));
    table.hasRowLabels = true;

    // One answer per click: the first gets .txt added, the second keeps its upper case extension.
    rec.fileAnswers = {dir.filePath("peaks"), dir.filePath("second.TXT")};
    table.SaveTableBtn->click();
    table.SaveTableBtn->click();
    QFile golden(QDir(testDataDir()).filePath("table_row_labels.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray want = golden.readAll();
    // Both saved files must match the golden file byte for byte, so the kind of name chosen has no
    // effect on the contents.
    for (const char* name : {"peaks.txt", "second.TXT"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(f.readAll(), want) << name;
    }

    rec.fileAnswers = {QStringLiteral("/nonexistent/folder/t.txt")};
    table.clickedSaveBtn();
    EXPECT_TRUE(rec.hasMessageContaining("ERROR: Could not write to TXT file"));
    EXPECT_EQ(table.windowTitle(), "General Data Table");
}

TEST_F(Plot2DWindow, OptionsCancelChangesNothing)
{
    plot->segmentationInfosAvailable = true;
    // Taken before the dialog opens; each change made below touches either the dialog's own fields
    // or its working copies, and must not reach the window before OK.
    const QString before = fingerprint(*plot);
    bool seen = false;
    // The check has to be registered before the click that opens the dialog, because a modal
    // dialog holds up the test until it is closed. The closing click on Cancel is therefore part
    // of the check.
    const ModalCheck dialog = whenModalShows([&seen](QWidget* w) {
        auto* dlg = qobject_cast<Plot2DOptionsDlg*>(w);
        ASSERT_TRUE(dlg);
        seen = true;
        EXPECT_EQ(dlg->windowTitle(), " Plot Options");
        EXPECT_EQ(dlg->objectName(), "Plot2DOptionsDlg");
        EXPECT_TRUE(dlg->m_ShowSegmentationInfos->isEnabled());
        dlg->m_Title->setText("Changed");
        dlg->m_XAxisSepSteps->setText("3");
        dlg->m_OverPlotMode->click();
        dlg->m_BgndColorR->setValue(200);
        dlg->m_LockMinMaxValue->setChecked(true);
        dlg->m_CurvePropertyList->setCurrentRow(1);
        dlg->m_ShowCurve->click();
        dlg->m_LineColorR->setValue(12);
        dlg->curveNameList[0] = "Renamed";
        dlg->CancelBtn->click();
    });
    // A left click on the plot opens the dialog.
    QTest::mouseClick(plot->renderArea, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_TRUE(dialog.ran());
    // A failed ASSERT inside the lambda leaves only the lambda, so this flag confirms that the
    // dialog was of the expected type.
    EXPECT_TRUE(seen);
    EXPECT_EQ(fingerprint(*plot), before);
}

TEST_F(Plot2DWindow, OptionsOkWritesSettingsAndCurvesBack)
{
    // With the range locked, the limits are the user's and drawing does not replace them with
    // fitted ones. The spin boxes hold whole numbers: -0.4 is shown as 0 and 5.6 as 6, and OK
    // writes these rounded values back.
    plot->lockYAxisRange = true;
    plot->yAxisMin = -0.4f;
    plot->yAxisMax = 5.6f;
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* dlg = qobject_cast<Plot2DOptionsDlg*>(w);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->m_MinValueSpBx->value(), 0);
        EXPECT_EQ(dlg->m_MaxValueSpBx->value(), 6);
        dlg->m_OverPlotMode->click();
        // The two arrangements exclude each other, so clicking the one that is already on must not
        // switch it off.
        dlg->m_OverPlotMode->click();  // stays on
        dlg->m_XAxisSepSteps->setText("");
        dlg->m_TitleFontSize->setText("12.5");
        dlg->m_AxesFontSize->setText("12.5");
        // The curve controls act on the current row of the list, so the row has to be chosen
        // before each group of changes.
        dlg->m_CurvePropertyList->setCurrentRow(0);
        dlg->m_ShowCurve->click();  // hide curve 0
        dlg->m_CurvePropertyList->setCurrentRow(1);
        dlg->m_LineColorG->setValue(17);
        dlg->m_EnableSymbol->click();
        dlg->OkBtn->click();
    });
    plot->slotShowOptionsDlg();
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(plot->overPlotMode);
    EXPECT_FALSE(plot->horizontalPlotMode);
    // An emptied field is read as 0.
    EXPECT_EQ(plot->xAxisSepSteps, 0);
    EXPECT_EQ(plot->titleFontSize, 0.0f);
    EXPECT_EQ(plot->axesFontSize, 12.5f);
    EXPECT_EQ(plot->yAxisMin, 0.0f);
    EXPECT_EQ(plot->yAxisMax, 6.0f);
    EXPECT_EQ(plot->ShowCurveProperty, (std::vector<unsigned char>{0, 1}));
    EXPECT_EQ(plot->shownCurves(), (std::vector<int>{1}));
    EXPECT_EQ(plot->TimeCourseColorG[1], 17);
    // Curve 0 keeps its green of 255, which shows that the edit made with row 1 current did not
    // leak into the other curve.
    EXPECT_EQ(plot->TimeCourseColorG[0], 255);
    EXPECT_EQ(plot->ShowCurveSymbol[1], 1);
}

TEST_F(Plot2DWindow, ColourChangesWithoutCurrentCurveChangeNothing)
{
    Plot2DOptionsDlg dlg;
    // The dialog needs its window before init, which copies the curve settings from it.
    dlg.plotDlg = plot;
    dlg.init();
    // Row -1 means that no curve is current. The handlers must then leave the per-curve lists
    // alone instead of using -1 as an index.
    dlg.m_CurvePropertyList->setCurrentRow(-1);
    const QVector<int> before = dlg.lineColors;
    dlg.m_LineColorR->setValue(3);
    dlg.m_ShowCurve->click();
    EXPECT_EQ(dlg.lineColors, before);
    EXPECT_EQ(dlg.showCurveFlags, (QVector<int>{1, 1}));
}

TEST_F(Plot2DWindow, SaveDataFromTheOptionsAddsTheExtension)
{
    Plot2DOptionsDlg dlg;
    dlg.plotDlg = plot;
    dlg.init();
    // The extension check ignores case, so plot.DAT is kept, while plot.txt becomes plot.txt.dat.
    rec.fileAnswers = {dir.filePath("plot.DAT"), dir.filePath("plot.txt")};
    dlg.SaveDataBtn->click();
    dlg.SaveDataBtn->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("plot.DAT")));
    EXPECT_TRUE(QFile::exists(dir.filePath("plot.txt.dat")));
}

TEST_F(Plot2DWindow, LoadThatIsCancelledOrFailsKeepsTheCurves)
{
    const QString before = fingerprint(*plot);
    QFile bad(dir.filePath("bad.dat"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The header announces 99 points but the text ends right after it, so reading fails when the
    // curve has already been started.
    bad.write("FileVersion: 2\n\nNrOfCurves: 1\n\nStdDevErrs: 0\nCurveName: \"x\"\nNrOfCurveDataPoints: 99\n");
    bad.close();
    // The empty entry stands for a cancelled file dialog: nothing is queued for it, and the
    // recorder then has no file to give. The second entry names the broken file.
    for (const QString& answer : {QString(), bad.fileName()}) {
        if (!answer.isEmpty())
            rec.fileAnswers.push_back(answer);
        const ModalCheck dialog =
            whenModalShows([](QWidget* w) { qobject_cast<Plot2DOptionsDlg*>(w)->LoadDataBtn->click(); });
        plot->slotShowOptionsDlg();
        EXPECT_TRUE(dialog.ran());
        EXPECT_EQ(fingerprint(*plot), before);
    }
    EXPECT_TRUE(rec.hasMessageContaining("ERROR - Can not read plot file"));
}

// A window made from a list of values is drawn, exported as text and as an
// image, saved, and loaded back into a new window that draws the same picture.
TEST_F(Plot2DWindow, ValuesSurviveEveryExportAndAFileRoundTrip)
{
    // The curves have seven and three points, so the export must also cope with columns of
    // different length. The values are short decimals that survive being written as text.
    const std::vector<float> values = {0.5f, 2.25f, -1.0f, 3.75f, 1.5f, 0.0f, 2.0f};
    fill(*plot, {values, {1.0f, 1.5f, 1.25f}});
    plot->curveErrors = {{0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f}, {0.1f, 0.1f, 0.1f}};
    plot->overPlotMode = true;
    plot->horizontalPlotMode = false;
    plot->title = "Fit of run 1";
    plot->showTitle = true;
    // Title and arrangement are set before init and survive it. Names, error bar flags and symbol
    // flags come after, because init resets them.
    plot->init();
    plot->curveNames = {"Signal \"raw\"", "Model"};
    plot->ShowErrorBars = {1, 0};
    plot->ShowCurveSymbol = {0, 1};
    plot->segmentIntervals[0].NrOfSegIntervals = 2;
    plot->segmentIntervals[0].segIntervalStart = {1, 4};
    plot->segmentIntervals[0].segIntervalEnd = {3, 7};
    plot->showSegmentationInfos = true;
    // repaint draws at once, whereas update would only schedule the drawing, and the next line
    // needs the finished picture.
    plot->repaint();
    const QImage first = plot->renderArea->pixmap.copy();

    plot->savePlotSnapshot(dir.filePath("picture"));
    // Both images are brought to the same pixel format first, since the format of an image read
    // from a file can differ from that of the one drawn.
    EXPECT_EQ(QImage(dir.filePath("picture.png")).convertToFormat(QImage::Format_RGB32),
              first.convertToFormat(QImage::Format_RGB32));

    QPointer<DataTableDlg> table = plot->showDataTable();
    ASSERT_TRUE(table);
    rec.fileAnswers.push_back(dir.filePath("values"));
    table->clickedSaveBtn();
    QFile text(dir.filePath("values.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly | QIODevice::Text));
    // Quotes inside a name are written as they are, without a backslash, unlike in the plot file.
    EXPECT_EQ(QString::fromUtf8(text.readLine()).trimmed(), "\"Signal \"raw\"\" \"Model\"    \"Signal \"raw\" SE\" \"Model SE\"");
    // Empty parts are skipped because the columns are padded with spaces. The order is values
    // first, then errors: 0.5 and 1, then 0.25 and 0.1.
    EXPECT_EQ(QString::fromUtf8(text.readLine()).trimmed().split(' ', Qt::SkipEmptyParts),
              (QStringList{"0.5", "1", "0.25", "0.1"}));
    delete table.data();

    ASSERT_TRUE(plot->savePlotData(dir.filePath("curves.dat")));
    QPointer<Plot2DDlg> copy = new Plot2DDlg(nullptr);
    // The curves come from the file, while the arrangement, title and interval display are set by
    // hand, so that both windows draw with the same settings.
    copy->overPlotMode = true;
    copy->horizontalPlotMode = false;
    copy->title = plot->title;
    copy->showTitle = true;
    copy->showSegmentationInfos = true;
    // Margins, rows and font sizes follow the canvas size, so the pictures can be equal only at
    // the same size.
    copy->resize(plot->size());
    copy->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(copy));
    rec.fileAnswers.push_back(dir.filePath("curves.dat"));
    ASSERT_TRUE(copy->loadPlotData());
    EXPECT_EQ(copy->curveNames, plot->curveNames);
    EXPECT_EQ(copy->curveValues, plot->curveValues);
    EXPECT_EQ(copy->curveErrors, plot->curveErrors);
    copy->yAxisMin = 0.0f;  // the fitted range is written back by each drawing
    plot->yAxisMin = 0.0f;
    copy->repaint();
    plot->repaint();
    EXPECT_EQ(copy->renderArea->pixmap, plot->renderArea->pixmap);
    // The fixture knows only its own window, so the second one is deleted here.
    delete copy.data();
}

}  // namespace
