// The GUI curve sink: a live plot of a computation is a curve plot window with
// the requested curves, names, colours and size; after the window is closed,
// writes to the plot are ignored.

#include "plots/plot2d_curve_sink.h"
#include "plots/plot2d_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

TEST(Plot2DCurveSink, MakesACurvePlotWindowPerPlot)
{
    Plot2DCurveSink sink;
    CurvePlotRequest request;
    request.title = QStringLiteral("3D Motion Correction Parameters");
    request.points = 5;
    request.curves = {{QStringLiteral("Translation X"), 255, 50, 50, 2},
                      {QStringLiteral("Translation Y"), 50, 255, 50, 2}};
    request.width = 800;
    request.height = 600;
    const std::shared_ptr<CurvePlot> plot = newCurvePlot(request);
    ASSERT_TRUE(plot);
    QPointer<Plot2DDlg> window;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<Plot2DDlg*>(w); p && p->isVisible())
            window = p;
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), request.title);
    EXPECT_EQ(window->NrOfCurves, 2);
    EXPECT_EQ(window->totalNrOfDataPoints, 10);
    EXPECT_EQ(window->curveNames, (QStringList{QStringLiteral("Translation X"), QStringLiteral("Translation Y")}));
    EXPECT_EQ(window->TimeCourseColorG[1], 255);
    EXPECT_TRUE(window->overPlotMode);
    EXPECT_FALSE(window->horizontalPlotMode);
    EXPECT_EQ(window->xAxisSepSteps, 25);
    EXPECT_EQ(window->size(), QSize(800, 600));

    plot->setValue(1, 3, 2.5f);
    plot->setValue(7, 3, 1.0f); // no such curve: ignored
    plot->refresh();
    EXPECT_EQ(window->curveValues[1][3], 2.5f);
    EXPECT_EQ(plot->value(1, 3), 2.5f);

    window->close(); // deletes itself
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    plot->setValue(1, 3, 9.0f);
    plot->refresh();
    EXPECT_EQ(plot->value(1, 3), 0.0f);
}
