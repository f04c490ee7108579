// Two-volume display and live transformation: the transformation modes, the
// target display options, primary and secondary volume, the translation,
// rotation and field-of-view boxes, interpolation, the TRF loading rule, the
// map overlay and the volumes of a linked VTC.

#include "volumetools/volume_tools_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "views/slice/cerebrix_zn_view.h"
#include "volumetools/volume_tools_rules.h"

#include <QSignalBlocker>

// Keeps the three mode flags of the document in step with the button: checking it sets the
// single-volume flag and clears both alignment flags, unchecking it clears all three. The controls
// are refreshed before the settings are applied, and the title is updated last.
void VolumeToolsDlg::slotSingleVMRTransformationMode()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    if (m_SingleVMRTransformationMode->isChecked()) {
        // Called before the flags are written, so the assignments below have the last word on
        // anything it changes in them.
        slotVMRArrangement3();
        d->ShowSecondaryVMR = false;
        d->showTargetVolume = false;
        d->singleVMRTransformationMode = true;
        d->fmrVmrAlignmentMode = false;
        d->vmrVmrAlignmentMode = false;
    } else {
        d->singleVMRTransformationMode = d->fmrVmrAlignmentMode = d->vmrVmrAlignmentMode = false;
    }
    updateVolumeTools(false);
    applySettings(false);
    if (CerebrixZnView* v = view())
        v->updateTitle();
}

// Enters FMR-VMR alignment only if a source name and a secondary volume exist. An unchecked button
// returns at once and leaves the document's flags as they are.
void VolumeToolsDlg::slotFMRVMRAlignmentMode()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d || !m_FMRVMRAlignmentMode->isChecked())
        return;
    // The probe file's extension decides where the source name comes from: the document for a DMR,
    // this dialog's own FMR name otherwise.
    const bool dmrSource = getExtension(d->headerProbe.probeFileName) == QLatin1String("dmr");
    const QString source = dmrSource ? d->dmrAlignFileName : m_FMRFileName;
    if (source.isEmpty() || d->SecondaryVMRData.empty()) {
        d->fmrVmrAlignmentMode = false;
        // With signals blocked, taking the check mark back does not notify slots connected to the
        // button.
        const QSignalBlocker block(m_FMRVMRAlignmentMode);
        m_FMRVMRAlignmentMode->setChecked(false);
    } else {
        d->fmrVmrAlignmentMode = true;
        d->vmrVmrAlignmentMode = false;
        d->singleVMRTransformationMode = false;
        // Alignment starts in the transparent overlay; updateTwoRowsDisplayOptions checks the
        // matching button from this flag.
        d->transparentDisplay = true;
    }
    updateVolumeTools(false);
}

// Rebuilds the five target display buttons from the mode buttons and the document's flags. It also
// writes to the document: blendEdgesDisplay is dropped when edges cannot be shown, so callers
// should run it before applying settings.
void VolumeToolsDlg::updateTwoRowsDisplayOptions()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    QRadioButton* const all[5] = {m_ShowTransformedVMR, m_ShowTargetVMR, m_TransparentOverlay, m_MosaicDisplay,
                                  m_BlendEdgesDisplay};
    auto uncheckAll = [&] {
        // Exclusive radio buttons cannot all be unchecked one by one.
        m_ShowTransformedVMR->setAutoExclusive(false);
        for (QRadioButton* b : all) {
            b->setAutoExclusive(false);
            b->setChecked(false);
        }
        // Exclusivity returns only after all five are clear, so that the setChecked(true) calls
        // that follow uncheck one another again.
        for (QRadioButton* b : all)
            b->setAutoExclusive(true);
    };
    const bool alignment = m_FMRVMRAlignmentMode->isChecked() || m_VMRVMRAlignmentMode->isChecked();
    const bool edges = !d->GradientVolume.empty();
    if (d->SecondaryVMRData.empty() || !alignment) {
        for (QRadioButton* b : all)
            b->setEnabled(false);
        d->blendEdgesDisplay = false;
    }
    // This follows the block above, which disables all five buttons outside alignment; the
    // transformed volume's button is then enabled again as the single choice.
    if (m_SingleVMRTransformationMode->isChecked()) {
        m_ShowTransformedVMR->setEnabled(true);
        uncheckAll();
        m_ShowTransformedVMR->setChecked(true);
    }
    if (!edges) {
        m_BlendEdgesDisplay->setEnabled(false);
        d->blendEdgesDisplay = false;
    }
    if (alignment) {
        // The first four buttons need only an alignment mode; the fifth also needs a gradient
        // volume.
        for (int i = 0; i < 4; ++i)
            all[i]->setEnabled(true);
        m_BlendEdgesDisplay->setEnabled(edges);
        if (!edges)
            d->blendEdgesDisplay = false;
        // The order below sets the priority, since each later check clears the earlier one: edges
        // win over mosaic, mosaic over transparent, transparent over the plain target or
        // transformed view.
        uncheckAll();
        (d->showTargetVolume ? m_ShowTargetVMR : m_ShowTransformedVMR)->setChecked(true);
        if (d->transparentDisplay)
            m_TransparentOverlay->setChecked(true);
        if (d->mosaicDisplay)
            m_MosaicDisplay->setChecked(true);
        if (d->blendEdgesDisplay)
            m_BlendEdgesDisplay->setChecked(true);
    }
}

namespace {

// This enum is visible only in this source file, so chooseTarget carries its values as int and
// casts them back.
enum class TargetChoice { Transformed, Target, Transparent, Mosaic, Edges };

// One of the five target display buttons: the others of the group are
// cleared, its own flag toggled.
void chooseTargetDisplay(CerebrixZnDoc& d, TargetChoice c)
{
    // The old values are saved because the overlay flags are cleared next. With transparent on,
    // choosing mosaic gives transparent off and mosaic = !false = on; choosing transparent again
    // gives !true, so no overlay remains.
    const bool wasTarget = d.showTargetVolume;
    const bool wasTransparent = d.transparentDisplay;
    const bool wasMosaic = d.mosaicDisplay;
    const bool wasEdges = d.blendEdgesDisplay;
    d.transparentDisplay = d.mosaicDisplay = d.blendEdgesDisplay = false;
    switch (c) {
    case TargetChoice::Transformed:
    case TargetChoice::Target:
        d.showTargetVolume = !wasTarget;
        break;
    case TargetChoice::Transparent:
        d.showTargetVolume = false;
        d.transparentDisplay = !wasTransparent;
        break;
    case TargetChoice::Mosaic:
        d.showTargetVolume = false;
        d.mosaicDisplay = !wasMosaic;
        break;
    case TargetChoice::Edges:
        d.showTargetVolume = false;
        d.blendEdgesDisplay = !wasEdges;
        break;
    }
}

}  // namespace

// Common path of the five target buttons: change the flags, rebuild the buttons from them, then
// apply. The rebuild comes before applying because it may still clear blendEdgesDisplay. With
// alwaysApply the settings are applied directly instead of through applyByRule.
void VolumeToolsDlg::chooseTarget(int choice, bool alwaysApply)
{
    if (!m_pDoc)
        return;
    chooseTargetDisplay(*m_pDoc, TargetChoice(choice));
    updateTwoRowsDisplayOptions();
    if (alwaysApply)
        applySettings(false);
    else
        applyByRule();
}

void VolumeToolsDlg::slotShowTransformedVMR()
{
    chooseTarget(int(TargetChoice::Transformed), false);
}

void VolumeToolsDlg::slotShowTargetVMR()
{
    chooseTarget(int(TargetChoice::Target), false);
}

void VolumeToolsDlg::slotTransparentDisplay()
{
    // The one target choice that passes true and so skips applyByRule.
    chooseTarget(int(TargetChoice::Transparent), true);
}

void VolumeToolsDlg::slotMosaicDisplay()
{
    chooseTarget(int(TargetChoice::Mosaic), false);
}

void VolumeToolsDlg::slotBlendEdgesDisplay()
{
    chooseTarget(int(TargetChoice::Edges), false);
}

// Checks the button that matches ShowSecondaryVMR and SecondaryBlendMode. Without a secondary
// volume the buttons are only disabled and their check marks stay as they were.
void VolumeToolsDlg::updatePrimarySecondaryVMROptions()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    QRadioButton* const all[4] = {m_ShowPrimaryVMR, m_ShowSecondaryVMR, m_BlendPrimarySecondaryVMR1,
                                  m_BlendPrimarySecondaryVMR2};
    if (d->SecondaryVMRData.empty()) {
        for (QRadioButton* b : all)
            b->setEnabled(false);
        return;
    }
    for (QRadioButton* b : all) {
        b->setEnabled(true);
        // Exclusivity is lifted for each button while it is cleared, as a checked exclusive radio
        // button refuses to be unchecked.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    // ShowSecondaryVMR is tested first, so a blend mode of 1 or 2 left in the document has no
    // effect on the buttons while it is false.
    if (!d->ShowSecondaryVMR)
        m_ShowPrimaryVMR->setChecked(true);
    else if (d->SecondaryBlendMode == 1)
        m_BlendPrimarySecondaryVMR1->setChecked(true);
    else if (d->SecondaryBlendMode == 2)
        m_BlendPrimarySecondaryVMR2->setChecked(true);
    else
        m_ShowSecondaryVMR->setChecked(true);
}

namespace {
void setSecondaryDisplay(CerebrixZnDoc& d, SecondaryDisplay s)
{
    d.ShowSecondaryVMR = s.showSecondary;
    d.SecondaryBlendMode = s.blendMode;
}
SecondaryDisplay secondaryDisplayOf(const CerebrixZnDoc& d)
{
    return {d.ShowSecondaryVMR, d.SecondaryBlendMode};
}
}  // namespace

// Reads the two display fields as one value, lets next compute the following state, and writes it
// back before the buttons are rebuilt from the document. The rule functions therefore need neither
// document nor dialog.
void VolumeToolsDlg::chooseSecondary(SecondaryDisplay (*next)(SecondaryDisplay))
{
    if (!m_pDoc)
        return;
    setSecondaryDisplay(*m_pDoc, next(secondaryDisplayOf(*m_pDoc)));
    updatePrimarySecondaryVMROptions();
    applyByRule();
}

void VolumeToolsDlg::slotShowPrimaryVMR()
{
    chooseSecondary(afterShowPrimary);
}

void VolumeToolsDlg::slotShowSecondaryVMR()
{
    chooseSecondary(afterShowSecondary);
}

void VolumeToolsDlg::slotShowBlendPrimarySecondaryVMR1()
{
    // next is a plain function pointer, so the lambda may not capture anything; the blend number
    // is written into its body.
    chooseSecondary([](SecondaryDisplay d) { return afterBlend(d, 1); });
}

void VolumeToolsDlg::slotShowBlendPrimarySecondaryVMR2()
{
    chooseSecondary([](SecondaryDisplay d) { return afterBlend(d, 2); });
}

// The nine live transformation boxes: applySettings stores them and the view
// shows the transformed volume at once.
void VolumeToolsDlg::slotChangeXTranslation() { applyByRule(); }
void VolumeToolsDlg::slotChangeYTranslation() { applyByRule(); }
void VolumeToolsDlg::slotChangeZTranslation() { applyByRule(); }
void VolumeToolsDlg::slotChangeXRotation() { applyByRule(); }
void VolumeToolsDlg::slotChangeYRotation() { applyByRule(); }
void VolumeToolsDlg::slotChangeZRotation() { applyByRule(); }
void VolumeToolsDlg::slotChangeXFOV() { applyByRule(); }
void VolumeToolsDlg::slotChangeYFOV() { applyByRule(); }
void VolumeToolsDlg::slotChangeZFOV() { applyByRule(); }

void VolumeToolsDlg::slotCenterCrosses()
{
    if (!m_pDoc)
        return;
    // Blocking the three boxes keeps each setValue from signalling, so the new position is applied
    // once, by the call at the end, and not with one or two axes still old.
    const QSignalBlocker bx(m_XCoord), by(m_YCoord), bz(m_ZCoord);
    m_XCoord->setValue(m_pDoc->ResolutionX / 2);
    m_YCoord->setValue(m_pDoc->ResolutionY / 2);
    m_ZCoord->setValue(m_pDoc->DimZ / 2);
    applyByRule();
}

// Turns the cross position into the translation that brings this point to the volume's centre,
// then moves the cross there. With ResolutionX 256 and the cross at 100, the X translation becomes
// 128 - 100 = 28 and the cross goes to 128.
void VolumeToolsDlg::slotSetTranslationFromPoint()
{
    if (!m_pDoc)
        return;
    {
        const QSignalBlocker bx(m_XTransl), by(m_YTransl), bz(m_ZTransl);
        m_XTransl->setValue(m_pDoc->ResolutionX / 2 - m_XCoord->value());
        m_YTransl->setValue(m_pDoc->ResolutionY / 2 - m_YCoord->value());
        m_ZTransl->setValue(m_pDoc->DimZ / 2 - m_ZCoord->value());
    }
    // Must come after the translations are computed, since it overwrites the coordinates they are
    // read from. It also does the applying for both steps.
    slotCenterCrosses();
}

// A pair of exclusive choices: `chosen` (checked first when `force`) clears `other`.
void VolumeToolsDlg::settlePair(QAbstractButton* chosen, QAbstractButton* other, bool force, bool alwaysApply)
{
    if (!m_pDoc)
        return;
    // With force, clicking the choice that is already on cannot switch it off, so one of the pair
    // stays chosen.
    if (force)
        chosen->setChecked(true);
    if (chosen->isChecked())
        other->setChecked(false);
    if (alwaysApply)
        applySettings(false);
    else
        applyByRule();
}

void VolumeToolsDlg::slotTrilinearInterpolation()
{
    // Without force, a click that unchecks this button leaves the other one alone, so both can be
    // off.
    settlePair(m_TrilinearInterpolation, m_NearestNeighborInterpolation, false, false);
}

void VolumeToolsDlg::slotNearestNeighborInterpolation()
{
    settlePair(m_NearestNeighborInterpolation, m_TrilinearInterpolation, false, false);
}

void VolumeToolsDlg::slotReplaceTRFMode()
{
    // Forced, so a loading rule remains selected, and applied directly without applyByRule.
    settlePair(m_ReplaceWhenLoadingTRF, m_AppendWhenLoadingTRF, true, true);
}

void VolumeToolsDlg::slotAppendTRFMode()
{
    settlePair(m_AppendWhenLoadingTRF, m_ReplaceWhenLoadingTRF, true, true);
}

void VolumeToolsDlg::slotOverlayVMP()
{
    if (!m_pDoc)
        return;
    // Without maps the check mark is taken back and nothing is applied.
    if (m_pDoc->VMPs.empty()) {
        m_OverlayVMP->setChecked(false);
        return;
    }
    // Overlaying a map and showing it as a volume exclude each other here; switching the overlay
    // off does not bring the other option back.
    if (m_OverlayVMP->isChecked())
        m_ShowVMPAsVMR->setChecked(false);
    applyByRule();
}

void VolumeToolsDlg::slotShowVTC()
{
    if (!m_pDoc)
        return;
    // The box value is converted to a volume index using the number of volumes; a negative result
    // means there is nothing to show.
    const int index = vtcVolumeIndex(m_ShowVTCVolSpinBox->value(), m_pDoc->VTCNrOfVolumes);
    if (index >= 0)
        m_pDoc->showVolumeOfVTC(index, m_InterpolateShowVolume->isChecked());
}

void VolumeToolsDlg::slotChangeShowVTCVolume()
{
    if (!m_pDoc)
        return;
    const int value = m_ShowVTCVolSpinBox->value();
    const int kept = clampedVTCVolumeBox(value, m_pDoc->VTCNrOfVolumes);
    // The box is written only if the clamp changed the number, so a value in range causes no
    // further change signal.
    if (kept != value)
        m_ShowVTCVolSpinBox->setValue(kept);
}

void VolumeToolsDlg::slotCreateVTC()
{
    // The work is handed to the main window; if there is none, the button does nothing.
    if (CerebrixZn* main = cxznMainWnd())
        main->slotCreateVTCFile();
}
