// Talairach reference points and grids, volume rendering, the slice-project
// export and the cluster spread range of the volume tools window.

#include "volumetools/volume_tools_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "maps/dialogs/max_cluster_range_dlg.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/multi_slice_view_from_vmr_dlg.h"
#include "volumetools/volume_tools_rules.h"

#include <QSignalBlocker>

#include <algorithm>

// ---- Reference points ----

void VolumeToolsDlg::slotNewTALPointSelected(int)
{
    slotShowTALPoint();
}

void VolumeToolsDlg::slotShowTALPoint()
{
    if (!m_pDoc)
        return;
    if (const TalairachPoint* p = landmarkNamed(m_pDoc->landmarks(), m_TALPoints->currentText(), false,
                                                m_pDoc->RadiologicalConvention)) {
        const TalairachPoint point = *p;
        // Each change runs its coordinate slot.
        m_XCoord->setValue(point.x);
        m_YCoord->setValue(point.y);
        m_ZCoord->setValue(point.z);
    }
    applySettings(true);
}

void VolumeToolsDlg::slotSetTALPoint()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    TalairachPoint* p = landmarkNamed(d->landmarks(), m_TALPoints->currentText(), true, d->RadiologicalConvention);
    if (!p)
        return;
    p->x = std::clamp(m_XCoord->value(), 0, std::max(d->ResolutionX - 1, 0));
    p->y = std::clamp(m_YCoord->value(), 0, std::max(d->ResolutionY - 1, 0));
    p->z = std::clamp(m_ZCoord->value(), 0, std::max(d->DimZ - 1, 0));
}

// A landmark set was chosen: the Talairach displays come on with a grid.
void VolumeToolsDlg::setLandmarkSetShown()
{
    if (!m_ShowFullTALGrid->isChecked() && !m_ShowPartialTALGrid->isChecked())
        m_ShowPartialTALGrid->setChecked(true);
    enableTalCoordValues();
    m_pDoc->talairachCoordsShown = true;
    applySettings(false);
}

void VolumeToolsDlg::slotOriginalTALPoints()
{
    if (!m_pDoc)
        return;
    if (m_UseTALReferencePoints->isChecked()) {
        m_pDoc->landmarks() = TalairachLandmarks{};
        m_UseSubjectTALPoints->setChecked(false);
    }
    setLandmarkSetShown();
}

void VolumeToolsDlg::slotSubjectTALPoints()
{
    if (!m_pDoc)
        return;
    if (m_UseSubjectTALPoints->isChecked()) {
        if (m_TALFileName.isEmpty()) {
            m_UseSubjectTALPoints->setChecked(false);
            m_UseTALReferencePoints->setChecked(true);
        } else if (!m_pDoc->loadTalairachLandmarks(m_TALFileName)) {
            // Old landmarks must not pass for the subject's: back to the standard set.
            m_pDoc->landmarks() = TalairachLandmarks{};
            m_UseSubjectTALPoints->setChecked(false);
            m_UseTALReferencePoints->setChecked(true);
        }
    }
    setLandmarkSetShown();
}

// One grid box clicked: on, it clears the other box and turns the Talairach
// displays on; off, it turns them off (unless the voxels are Talairach mm).
void VolumeToolsDlg::showTALGrid(QCheckBox* box, QCheckBox* other)
{
    if (!m_pDoc)
        return;
    if (box->isChecked()) {
        other->setChecked(false);
        m_pDoc->talairachCoordsShown = true;
        enableTalCoordValues();
    } else {
        m_pDoc->talairachCoordsShown = false;
        disableTalCoordValues();
    }
    applySettings(false);
}

void VolumeToolsDlg::slotShowFullTALGrid()
{
    showTALGrid(m_ShowFullTALGrid, m_ShowPartialTALGrid);
}

void VolumeToolsDlg::slotShowPartialTALGrid()
{
    showTALGrid(m_ShowPartialTALGrid, m_ShowFullTALGrid);
}

// ---- Rendering, export, cluster range ----

void VolumeToolsDlg::renderVolume()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    // Text that is no number reads as 0.
    auto whole = [](const QLineEdit* e) { return e->text().trimmed().toInt(); };
    auto decimal = [](const QLineEdit* e) { return e->text().trimmed().toFloat(); };
    const int depth = whole(VolRendSamplingDepth);
    d->renderToPointX = whole(VolRendToPointX);
    d->renderToPointY = whole(VolRendToPointY);
    d->renderToPointZ = whole(VolRendToPointZ);
    d->renderSmoothGradients = m_VolRendSmoothGradients->isChecked();
    d->renderVolume(depth, 1, 1, 1, whole(VolRendIntensityThreshMin), whole(VolRendIntensityThreshMax), false,
                    whole(VolRendLuminanceRangeMin), whole(VolRendLuminanceRangeMax), decimal(VolRendLightDirX),
                    decimal(VolRendLightDirY), decimal(VolRendLightDirZ), whole(VolRendGradientPatchSize),
                    whole(VolRendAmbientLightIntensity), 1.0f, m_VolRendFunctionalData->isChecked(),
                    whole(VolRendDepthFunc));
    if (CerebrixZnView* v = view())
        v->repaint();
}

void VolumeToolsDlg::slotExportAMR()
{
    if (!m_pDoc)
        return;
    const QPointer<CerebrixZnDoc> doc = m_pDoc;
    const std::optional<MultiSliceAMRRequest> r = askMultiSliceAMR(this, doc->ProjectFolder, doc);
    if (!r || !doc || doc != m_pDoc)
        return;
    showBusyCursor();
    const bool made = m_pDoc->createAMRFromReslicedVMR(r->fileName, r->nrOfSlices, r->sliceDistance, r->orientation,
                                                       m_pDoc->ResolutionX, m_pDoc->ResolutionY);
    hideBusyCursor();
    processPendingEvents();
    // A failed reslicing must not open an older file of that name.
    if (made)
        if (CerebrixZn* main = cxznMainWnd())
            main->openFile(r->fileName, false);
}

void VolumeToolsDlg::slotChangeClusterRange()
{
    applyByRule();
}

// VMR or VTC averaging through the main window (the VMP choice is hidden there).
void VolumeToolsDlg::slotCombineDataSets()
{
    if (CerebrixZn* main = cxznMainWnd())
        main->runCombine3DDataSetsDlg(this);
}

void VolumeToolsDlg::slotClusterRangeOptions()
{
    if (!m_pDoc || !callMaxClusterRangeDlg(this, *m_pDoc))
        return;
    m_ClusterRange->setValue(m_pDoc->SpreadAllDims);   // its change applies by the rule
    m_ClusterRange->setEnabled(m_pDoc->funcSpreadSameForAllDims);
}
