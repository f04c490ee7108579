// The curve plots a slice view owns: the beta plot of the voxel under the
// mouse, the HRF plot of the GLM options and the IC fingerprints.

#include "views/slice/cerebrix_zn_view.h"

#include "document/cerebrix_zn_doc.h"
#include "plots/plot2d_dlg.h"
#include "views/slice/voxel_plots.h"

#include <algorithm>

void CerebrixZnView::createBetaPlotDlg(bool recreate)
{
    if (!m_doc)
        return;
    if (betaPlot && !recreate)
        return;
    BetaPlotShape shape;
    if (!betaPlotShape(*m_doc, shape)) {
        if (betaPlot)
            betaPlot->close();   // the plot of the previous model has nothing left to show
        return;
    }
    // An open plot takes the new model where the user left it: one window per view.
    const bool fresh = !betaPlot;
    Plot2DDlg* plot = fresh ? new Plot2DDlg(this) : betaPlot.data();
    if (fresh)
        plot->setAttribute(Qt::WA_DeleteOnClose);
    plot->NrOfCurves = shape.curves;
    plot->init();
    configureVoxelPlot(*plot, VoxelPlotKind::Beta, shape.curves, shape.points, shape.subjects, m_doc);
    plot->setWindowTitle(plot->plotWindowTitle);
    betaPlot = plot;
    if (!fresh) {
        plot->show();
        plot->update();
        return;
    }

    // A square of half the view's smaller side, its client area's top-left
    // corner at the view's position in its parent mapped to the screen, lowered by the side.
    const int side = std::min(width() / 2, height() / 2);
    plot->resize(side, side);
    const QPoint p = mapToGlobal(pos());
    const QRect frame = plot->frameGeometry(), client = plot->geometry();
    plot->move(p.x() - (client.x() - frame.x()), p.y() + side - (client.y() - frame.y()));
    plot->show();
}

void CerebrixZnView::createHRFPlotDlg()
{
    if (!m_doc)
        return;
    if (hrfPlot) {
        computeHRFAndUpdateHRFPlotDlg();
        hrfPlot->update();
        return;
    }
    auto* plot = new Plot2DDlg(this);
    plot->setAttribute(Qt::WA_DeleteOnClose);
    plot->setObjectName(QStringLiteral("HRFPlot"));
    plot->NrOfCurves = 1;
    plot->init();
    configureVoxelPlot(*plot, VoxelPlotKind::HRF, 1, 32, false);
    plot->setWindowTitle(plot->plotWindowTitle);
    hrfPlot = plot;
    computeHRFAndUpdateHRFPlotDlg();
}

void CerebrixZnView::computeHRFAndUpdateHRFPlotDlg()
{
    if (!hrfPlot || !m_doc || hrfPlot->curveValues.empty())
        return;
    const std::vector<float> values = hrfPlotValues(m_doc->HRFValues);
    std::vector<float>& curve = hrfPlot->curveValues[0];
    std::copy_n(values.begin(), std::min(values.size(), curve.size()), curve.begin());
}

void CerebrixZnView::createICFingerprintPlot(int nrOfFeatures)
{
    auto* plot = new Plot2DDlg(this);
    plot->setAttribute(Qt::WA_DeleteOnClose);
    plot->setObjectName(QStringLiteral("ICFingerprintPlot"));
    plot->NrOfCurves = 1;
    plot->init();
    configureVoxelPlot(*plot, VoxelPlotKind::ICFingerprint, 1, std::max(nrOfFeatures, 0), false);
    plot->setWindowTitle(plot->plotWindowTitle);
    icFingerprintPlot = plot;
}

void CerebrixZnView::updateICFingerprintPlot(int curve, int nrOfValues, float* values)
{
    if (!icFingerprintPlot || curve != 0 || !values || icFingerprintPlot->curveValues.empty())
        return;
    std::vector<float>& target = icFingerprintPlot->curveValues[0];
    if (nrOfValues != icFingerprintPlot->NrOfCurveDataPoints[0] || size_t(nrOfValues) != target.size())
        return;
    std::copy_n(values, nrOfValues, target.begin());
}

void CerebrixZnView::updateBetaPlotForVoxel(int x, int y, int z)
{
    if (!betaPlot || !m_doc)
        return;
    std::vector<std::vector<float>> betas;
    if (!voxelBetaValues(*m_doc, x, y, z, betas))
        return;
    copyBetaValues(betas, *betaPlot);
    betaPlot->update();
}

void CerebrixZnView::updateBetaPlotForPixel(int slice, int x, int y)
{
    if (!betaPlot || !m_doc)
        return;
    std::vector<std::vector<float>> betas;
    if (!pixelBetaValues(*m_doc, m_doc->ResolutionX, m_doc->ResolutionY, m_doc->NrOfSlices, slice, x, y, betas))
        return;
    copyBetaValues(betas, *betaPlot);
    betaPlot->update();
}
