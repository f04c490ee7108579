// The head phantom in the main window: Volumes > Segregate Brain From Head
// Tissue leaves the brain alone in the slice view; with its white matter
// marked, Volumes > Intensity Histogram shows the two-curve plot, placed
// and labelled; the smoothed axial-plane plot becomes the guarded plot the
// volume tools draw into, and closing it clears the guard.

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "plots/plot2d_curve_sink.h"
#include "plots/plot2d_dlg.h"
#include "tests/anatomy/segmentation/head_phantom.h"
#include "tests/support/main_window_suite.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>

#include <gtest/gtest.h>

namespace {

class TissueSegmentationCommands : public MainWindowSuite
{
protected:
    void TearDown() override
    {
        g_DocumentHooks.segmentationColourValue = nullptr;
        MainWindowSuite::TearDown();
    }

    std::vector<Plot2DDlg*> shownPlots()
    {
        std::vector<Plot2DDlg*> plots;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<Plot2DDlg*>(w); p && p->isVisible())
                plots.push_back(p);
        return plots;
    }
};

TEST_F(TissueSegmentationCommands, PeelThenHistogramOfTheMarkedWhiteMatter)
{
    const Head head = headPhantom();
    const QString name = dir.filePath("head.vmr");
    ASSERT_TRUE(gSaveVMR(name, kDim, kDim, kDim, head.volume.data.data()));
    Plot2DCurveSink sink;
    RecordingFeedback feedback;
    CerebrixZnDoc* doc = window->openFile(name, false);
    ASSERT_NE(doc, nullptr);

    QAction* peel = window->findChild<QAction*>(QStringLiteral("peelBrainAction"));
    ASSERT_NE(peel, nullptr);
    ASSERT_TRUE(peel->isEnabled());
    peel->trigger();
    size_t scalpLeft = 0;
    std::vector<unsigned char> kept(doc->VMRData.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        kept[i] = doc->VMRData[i] != 0;
        scalpLeft += kept[i] && head.scalp[i];
    }
    EXPECT_EQ(scalpLeft, 0u);
    EXPECT_GT(dice(kept, head.brain), 0.9);   // one border layer more than the peeling
    // The averaged histogram stays open at the workspace's bottom-left corner.
    std::vector<Plot2DDlg*> plots = shownPlots();
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0]->plotWindowTitle, QStringLiteral("Averaged histogram"));
    const QPoint corner = window->workspace()->mapToGlobal(QPoint(0, window->workspace()->height()));
    EXPECT_EQ(plots[0]->frameGeometry().left(), corner.x());
    plots[0]->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Mark the white matter as the user would with the volume tools' colour.
    for (size_t i = 0; i < kept.size(); ++i)
        if (head.white[i])
            doc->VMRData[i] = 240;
    const std::vector<unsigned char> marked = doc->VMRData;
    g_DocumentHooks.segmentationColourValue = [] { return 240; };
    QAction* histogram = window->findChild<QAction*>(QStringLiteral("intensityHistogramAction"));
    ASSERT_NE(histogram, nullptr);
    histogram->trigger();
    EXPECT_EQ(doc->VMRData, marked);
    plots = shownPlots();
    ASSERT_EQ(plots.size(), 1u) << feedback.lastMessageText().toStdString();
    EXPECT_EQ(plots[0]->NrOfCurves, 2);
    EXPECT_EQ(plots[0]->plotWindowTitle, QStringLiteral("Intensity histogramm for marked voxels (value = 240)"));
    EXPECT_EQ(plots[0]->xAxisLabel, QStringLiteral("Intensity"));
    EXPECT_EQ(plots[0]->size(), QSize(600, 600));
    // The raw curve peaks in the white matter's intensities.
    const std::vector<float>& raw = plots[0]->curveValues[0];
    const auto top = std::max_element(raw.begin(), raw.end()) - raw.begin();
    EXPECT_GE(top, 130);
    EXPECT_LE(top, 150);
    plots[0]->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The axial-plane plot is the guarded one; closing it clears the guard.
    doc->computeIntensityHistogrammInAxialSlices();
    ASSERT_TRUE(g_pHistoSmoothedPlot);
    EXPECT_EQ(g_pHistoSmoothedPlot->NrOfCurves, 10);
    g_pHistoSmoothedPlot->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(g_pHistoSmoothedPlot);
}

} // namespace
