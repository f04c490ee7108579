// Curve plot widget, matrix plot widget and canvas, driven offscreen.
#include "app/shell_globals.h"
#include "plots/matrix_plotter.h"
#include "plots/plotter.h"
#include "plots/render_area.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A plot widget of a fixed size, shown so that events reach it.
template <typename W>
std::unique_ptr<W> shownWidget(int w = 400, int h = 300)
{
    // The caller owns the widget. The size is set before it is shown, so pixel positions in the
    // tests refer to a known plot rectangle.
    auto widget = std::make_unique<W>();
    widget->resize(w, h);
    widget->show();
    // Not an ASSERT, since fatal assertions return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    return widget;
}

// Positions are in widget coordinates. The release happens where the move ended, so the band spans
// from and to with both end pixels included.
void drag(QWidget* w, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(w, button, Qt::NoModifier, from);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, button, Qt::NoModifier, to);
}

TEST(Plotter, SizeHintsFollowTheMargins)
{
    // Never shown: the icons and both size hints must be available right after construction.
    Plotter p;
    EXPECT_FALSE(p.zoomInTool()->icon().isNull());
    EXPECT_FALSE(p.zoomOutTool()->icon().isNull());
    EXPECT_EQ(p.minimumSizeHint(), QSize(240, 120));
    EXPECT_EQ(p.sizeHint(), QSize(600, 300));
}

TEST(Plotter, RubberBandOfFourPixelsZoomsAndOfThreeDoesNot)
{
    auto p = shownWidget<Plotter>();
    // With a single level there is nowhere to zoom to, so both buttons start hidden.
    EXPECT_TRUE(p->zoomInTool()->isHidden());
    EXPECT_TRUE(p->zoomOutTool()->isHidden());

    // Columns 100, 101 and 102 make a width of 3. The height of 51 is ample, so the width alone
    // rejects this band.
    drag(p.get(), QPoint(100, 100), QPoint(102, 150));  // 3 pixels wide, edges counted
    EXPECT_FALSE(p->isRubberBandShown());
    EXPECT_EQ(p->getCurrentZoomLevel(), 0);

    drag(p.get(), QPoint(100, 100), QPoint(103, 150));  // 4 pixels
    EXPECT_EQ(p->getCurrentZoomLevel(), 1);
    // The count includes level 0, so after one zoom the current index 1 is the last one and the
    // zoom-in button stays hidden.
    EXPECT_EQ(p->zoomLevelCount(), 2);
    EXPECT_TRUE(p->zoomInTool()->isHidden());
    EXPECT_FALSE(p->zoomOutTool()->isHidden());
    EXPECT_LT(p->getCurrentSettings().spanX(), 10.0);

    p->zoomIn();  // already at the top
    EXPECT_EQ(p->getCurrentZoomLevel(), 1);
    // Stepping back only moves the index; the zoomed level is kept, which is why the zoom-in
    // button appears and the plus key below can return to level 1.
    QTest::keyClick(p.get(), Qt::Key_Minus);
    EXPECT_EQ(p->getCurrentZoomLevel(), 0);
    EXPECT_FALSE(p->zoomInTool()->isHidden());
    // At level 0 the zoom-out button is disabled rather than required to be hidden.
    EXPECT_FALSE(p->zoomOutTool()->isEnabled());
    p->zoomOut();  // already at level 0
    EXPECT_EQ(p->getCurrentZoomLevel(), 0);
    QTest::keyClick(p.get(), Qt::Key_Plus);
    EXPECT_EQ(p->getCurrentZoomLevel(), 1);
}

TEST(Plotter, PressInMarginOrWithRightButtonStartsNoBand)
{
    auto p = shownWidget<Plotter>();
    // x = 10 lies left of the plot rectangle, which starts at 40.
    QTest::mousePress(p.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 100));  // left margin
    EXPECT_FALSE(p->isRubberBandShown());
    // Ends this gesture before the next one begins with another button.
    QTest::mouseRelease(p.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 100));
    // The drag is 101 pixels each way, big enough to zoom, so only the button can be what prevents
    // it.
    drag(p.get(), QPoint(100, 100), QPoint(200, 200), Qt::RightButton);
    EXPECT_EQ(p->zoomLevelCount(), 1);
    EXPECT_DOUBLE_EQ(p->getCurrentSettings().maxX, 10.0);
}

TEST(Plotter, ArrowKeysScrollByTickSteps)
{
    auto p = shownWidget<Plotter>();
    // The default axis runs 0 .. 10 in 5 intervals, so each key press moves it by 2. Up raises the
    // y values, against the direction of screen coordinates.
    QTest::keyClick(p.get(), Qt::Key_Right);
    QTest::keyClick(p.get(), Qt::Key_Up);
    const PlotSettings s = p->getCurrentSettings();
    EXPECT_DOUBLE_EQ(s.minX, 2.0);
    EXPECT_DOUBLE_EQ(s.minY, 2.0);
}

TEST(Plotter, CurveSettingsOfAnUnknownIdStartFromDefaults)
{
    Plotter p;
    // Curve 4 has no data yet. The setter creates its style entry from the defaults and changes
    // the one field, so the colour is still white.
    p.setCurveLineThickness(4, 3);
    ASSERT_EQ(p.curveStyles().count(4), 1u);
    EXPECT_EQ(p.curveStyles().at(4).lineThickness, 3);
    EXPECT_EQ(p.curveStyles().at(4).color, QColor(Qt::white));
    p.setCurveDrawDisk(4, 2);
    EXPECT_TRUE(p.curveStyles().at(4).drawDisk);
    // Removes the style as well as the curve, so a later setter for this id would start from
    // defaults again.
    p.clearCurve(4);
    EXPECT_EQ(p.curveStyles().count(4), 0u);
}

TEST(Plotter, FitsTheDataAndDrawsTheCurveInItsColour)
{
    auto p = shownWidget<Plotter>(440, 250);  // plot rectangle 380 x 200 at (40, 20)
    // A flat curve has no height of its own; the widening by 1.5 each way turns y = 2 into 0.5 ..
    // 3.5.
    p->setCurveData(1, {{0, 2}, {10, 2}});
    QColor red(255, 0, 0);
    p->setCurveColor(1, red);
    p->setCurveLineThickness(1, 3);
    // Fits the axes to the data. It has to precede the redraw below, because the pixel checks rely
    // on the fitted range.
    p->calculateMinMaxValues();
    const PlotSettings s = p->getCurrentSettings();
    EXPECT_DOUBLE_EQ(s.minX, -2.0);
    EXPECT_DOUBLE_EQ(s.maxX, 12.0);
    EXPECT_EQ(s.numXTicks, 7);
    p->setCurveDrawLine(1, true);  // redraws
    // y = 2 within 0.5 .. 3.5 (already on steps of 0.5): the middle row of the rectangle.
    ASSERT_DOUBLE_EQ(s.minY, 0.5);
    ASSERT_DOUBLE_EQ(s.maxY, 3.5);
    // 200 rows have 199 steps between first and last, so the middle is 20 + 99 = 119. The
    // thickness of 3 leaves a row of tolerance on each side.
    const int y = 20 + 199 / 2;
    // On -2 .. 12 the data from x = 0 to 10 covers roughly columns 94 to 365, so column 220 is
    // well inside the line.
    EXPECT_EQ(p->pixmap.pixelColor(220, y), red);
    EXPECT_NE(p->pixmap.pixelColor(220, y - 10), red);
}

TEST(Plotter, GridLinesOnlyWithTheirFlags)
{
    auto p = shownWidget<Plotter>(440, 250);
    // Must equal the grid pen colour exactly, since the count below compares whole RGB values.
    const QColor dark = p->palette().dark().color().lighter(150);
    // x tick 1 of 5 on 0 .. 10 lies at 40 + 379 / 5 = 115
    const auto darkInColumn = [&] {
        int n = 0;
        // 170 rows, all within the plot rectangle of 20 .. 219 and clear of its frame. The limit
        // of 150 used below leaves room for other drawing that crosses the line.
        for (int y = 30; y < 200; ++y)
            n += p->pixmap.pixelColor(115, y).rgb() == dark.rgb();
        return n;
    };
    p->setCurveData(0, {});
    EXPECT_EQ(darkInColumn(), 0);
    // Assigning the flag does not repaint; setting the empty curve again is what refreshes the
    // pixmap.
    p->showVerticalGrid = true;
    p->setCurveData(0, {});
    EXPECT_GT(darkInColumn(), 150);
}

TEST(Plotter, CorrelationLabelsOnlyBelowOneThousand)
{
    auto p = shownWidget<Plotter>(440, 250);
    // Counts clearly green pixels in the upper left corner. The thresholds accept the blended
    // edges of antialiased text.
    const auto greenPixels = [&] {
        int n = 0;
        for (int y = 30; y < 100; ++y)
            for (int x = 30; x < 130; ++x)
                n += p->pixmap.pixelColor(x, y).green() > 200 && p->pixmap.pixelColor(x, y).red() < 50;
        return n;
    };
    // Colours without values draw nothing, as the first count shows.
    p->corrColors = {QColor(0, 255, 0), QColor(0, 255, 0), QColor(0, 255, 0), QColor(0, 255, 0)};
    p->setCurveData(0, {});
    EXPECT_EQ(greenPixels(), 0);
    // Only the first value is below one thousand, so the green pixels come from that label.
    p->corrValues = {0.5f, 1001.0f, 1001.0f, 1001.0f};
    p->setCurveData(0, {});
    EXPECT_GT(greenPixels(), 20);
}

// Values are given row by row and must number exactly rows * cols: more would be copied past the
// matrix storage, fewer would leave elements unassigned.
NRmatrix<double> matrixOf(int rows, int cols, std::initializer_list<double> values)
{
    NRmatrix<double> m(rows, cols);
    std::copy(values.begin(), values.end(), m.data());
    return m;
}

TEST(MatrixPlotter, AxesFollowTheMatrixShape)
{
    MatrixPlotter p;
    // 3 rows by 4 columns: columns set the x axis and rows the y axis.
    auto m = matrixOf(3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    p.setMatrix(m);
    MatrixPlotSettings s = p.getCurrentSettings();
    EXPECT_EQ(s.numXTicks, 4);
    EXPECT_EQ(s.numYTicks, 3);
    EXPECT_DOUBLE_EQ(s.maxX, 4);
    EXPECT_DOUBLE_EQ(s.maxY, 3);
    EXPECT_DOUBLE_EQ(p.absoluteMaximum(), 12);
    NRmatrix<double> wide(2, 41);
    // 82 = 2 * 41, the whole storage. Forty-one columns fall to a single x tick while the two rows
    // keep theirs.
    std::fill(wide.data(), wide.data() + 82, 1.0);
    p.setMatrix(wide);
    EXPECT_EQ(p.getCurrentSettings().numXTicks, 1);
    EXPECT_EQ(p.getCurrentSettings().numYTicks, 2);
}

TEST(MatrixPlotter, CellsTakeTheTableEntryOfTheirValue)
{
    auto p = shownWidget<MatrixPlotter>(440, 250);  // plot rectangle 380 x 200 at (40, 20)
    auto m = matrixOf(2, 2, {4.0, 2.0, 0.0, -4.0});
    p->setMatrix(m);
    // Centre of cell (i, j): a 2 x 2 matrix makes cells of 190 x 100 pixels, so cell (1, 0) is
    // sampled at (135, 170).
    const auto cell = [&](int i, int j) { return p->pixmap.pixelColor(40 + 95 + 190 * j, 20 + 50 + 100 * i); };
    // The largest magnitude is 4, so the cells scale to 1, 0.5, 0 and -1 and take entries 9, 4, 10
    // and 19.
    EXPECT_EQ(cell(0, 0), p->lutColor(9));
    EXPECT_EQ(cell(0, 1), p->lutColor(4));
    EXPECT_EQ(cell(1, 0), p->lutColor(10));
    EXPECT_EQ(cell(1, 1), p->lutColor(19));
    EXPECT_EQ(p->lutColor(9), QColor(255, 255, 0));  // built-in table without a colour-table file

    // With a maximum of 0 there is nothing to scale by, and the cells show the background instead
    // of entry 10.
    auto zeros = matrixOf(2, 2, {0, 0, 0, 0});
    p->setMatrix(zeros);
    EXPECT_EQ(cell(0, 0), p->palette().color(QPalette::Shadow));
}

TEST(MatrixPlotter, ColourTableFileReplacesTheColoursOnlyWhenPresent)
{
    QTemporaryDir dir;
    // The folder is a global shared with other tests, so it is kept here and put back at the end.
    const QString saved = PathToCerebrix;
    PathToCerebrix = dir.path();
    QDir(dir.path()).mkpath("MapLUTs");
    // The plotter is given a bare file name and finds it in the MapLUTs folder below the global
    // path.
    QFile f(dir.filePath("MapLUTs/grey.olt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int k = 0; k < 20; ++k)
        f.write(QStringLiteral("Color%1: %2 %2 %2\n").arg(k + 1).arg(10 * k).toLatin1());
    // Closing flushes the text to disk before the plotter reads it.
    f.close();

    MatrixPlotter p;
    const QColor before = p.lutColor(3);
    p.setLUTFile(QStringLiteral("missing.olt"));
    EXPECT_EQ(p.lutColor(3), before);
    p.setLUTFile(QStringLiteral("grey.olt"));
    // File entries count from 1, so index 3 is the line "Color4: 30 30 30".
    EXPECT_EQ(p.lutColor(3), QColor(30, 30, 30));
    PathToCerebrix = saved;
}

TEST(MatrixPlotter, SeparatorLinesUpToTheRowCount)
{
    auto p = shownWidget<MatrixPlotter>(440, 250);
    auto m = matrixOf(4, 1, {1, 1, 1, 1});
    p->setMatrix(m);
    p->extraLineColor = QColor(255, 0, 255);
    NRvector<int> lines(2);
    lines[0] = 2;
    lines[1] = 9;  // beyond the rows: nothing
    p->setExtraHorzLines(lines);
    p->setMatrix(m);  // redraws
    // Boundary 2 of 4 rows lies at 20 + 398 / 4 = 119.
    const int y = 20 + (2 * 199) / 4;
    EXPECT_EQ(p->pixmap.pixelColor(200, y), QColor(255, 0, 255));
    int magenta = 0;
    // Scans the full widget height: exactly one hit means the line is one pixel thick and that the
    // entry 9 left no trace elsewhere.
    for (int row = 0; row < 250; ++row)
        magenta += p->pixmap.pixelColor(200, row) == QColor(255, 0, 255);
    EXPECT_EQ(magenta, 1);
}

TEST(RenderArea, CopiesItsImageAndIgnoresTheStyleSlots)
{
    RenderArea area;
    area.resize(120, 110);
    area.pixmap = QImage(300, 300, QImage::Format_RGB32);  // larger than the widget: cut at its edges
    area.pixmap.fill(QColor(10, 20, 30));
    area.setShape(RenderArea::Ellipse);
    area.setPen(QPen(Qt::red));
    area.setAntialiased(true);
    // grab() renders the widget without it being shown, at the widget's size and not the image's.
    const QImage shown = area.grab().toImage();
    EXPECT_EQ(shown.size(), QSize(120, 110));
    EXPECT_EQ(shown.pixelColor(60, 60), QColor(10, 20, 30));
    EXPECT_EQ(area.sizeHint(), QSize(400, 200));
    EXPECT_EQ(area.minimumSizeHint(), QSize(100, 100));
}

}  // namespace
