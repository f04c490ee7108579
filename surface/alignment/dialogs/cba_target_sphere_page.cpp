// The "Target Sphere" page: the target's maps in spherical coordinates, the
// target map chosen, and the patch the alignment may be restricted to.
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/cortex_alignment_view.h"

#include <QSignalBlocker>

namespace {
const QString kSmpFilter = QStringLiteral("Surface map files (*.smp)");
}

void CortexBasedAlignmentDlg::connectTargetSpherePage()
{
    using D = CortexBasedAlignmentDlg;
    connect(LoadTargetCurvatureSMPBtn, &QPushButton::clicked, this, &D::loadTargetCurvatureSMPFile);
    connect(CreatePMPBtn, &QPushButton::clicked, this, &D::createCurvaturePMP);
    connect(LoadTargetCurvaturePMPBtn, &QPushButton::clicked, this, &D::loadTargetCurvaturePMPFile);
    // valueChanged also fires when code sets the value, so checkSpinPMP and selectTargetPMP block
    // the spin box's signals where they write to it themselves.
    connect(SpinTargetPMP, &QSpinBox::valueChanged, this, &D::selectTargetPMP);
    // highlighted comes from the user moving through the popup list, not from setCurrentIndex, so
    // selectTargetPMP can set the combo box without being called back.
    connect(m_TargetPMPCbBx, &QComboBox::highlighted, this, &D::selectTargetPMPInComboBox);
    connect(BrowsePOIFileBtn, &QPushButton::clicked, this, &D::browsePOIFile);
    connect(RestrictToPOIOption, &QCheckBox::clicked, this, &D::clickedRestrictToPOIOption);
}

// A new standard target sphere in parallel projection with the coordinate circles.
static bool showTargetSphere(CortexBasedAlignmentDlg& d, CortexAlignmentView& view)
{
    if (!view.createSphere(kStandardSphereTriangles, 80))
        return false;
    view.setParallelProjection();
    // setChecked does not emit clicked, so the slot is called directly to bring the view in line
    // with the box.
    d.m_ShowSphericalCoordinateSystem->setChecked(true);
    d.clickedShowSphericalCoordinateSystem();
    view.redraw();
    return true;
}

void CortexBasedAlignmentDlg::loadTargetCurvatureSMPFile()
{
    const QString file = askOpenName(QStringLiteral("Open SMP File"), kSmpFilter);
    if (file.isEmpty())
        return;
    // The sphere is created before the maps are read. If reading fails, the new sphere stays in
    // the scene while the file name and its field keep their former values.
    if (!showTargetSphere(*this, *openGLView) || !openGLView->loadSMPs(file))
        return;
    targetSMPFileName = file;
    showFileName(m_TargetCurvatureSMPFile, file);
}

void CortexBasedAlignmentDlg::createCurvaturePMP()
{
    if (targetSMPFileName.isEmpty()) {
        showInfoMessageBox(QStringLiteral("ERROR: Can not create curvature map in spherical coordinates - no SMP "
                                          "available.\n\nFirst create or load curvature SMP."),
                           this);
        return;
    }
    // The file is read again so that the sphere map is filled from targetSMPFileName and not from
    // maps loaded since.
    if (!openGLView->loadSMPs(targetSMPFileName))
        return;
    showBusyCursor();
    const bool filled = openGLView->fillSphereMapFromSMPs();
    // Restored before the result is looked at, so a failed fill does not leave the busy cursor on.
    hideBusyCursor();
    // The new file goes beside the SMP: "dir/a.smp" gives "dir/a.pmp".
    const QString name = removeExtension(targetSMPFileName) + QStringLiteral(".pmp");
    // Nothing is saved when the fill failed, and in either failure the previous PMP name stays in
    // the dialog and the view.
    if (!filled || !openGLView->saveSphericalCoordinateMaps(name))
        return;
    targetPMPFileName = name;
    openGLView->setTargetPMPFileName(name);
    showFileName(m_TargetCurvaturePMPFile, name);
    checkSpinPMP();
}

void CortexBasedAlignmentDlg::loadTargetCurvaturePMPFile()
{
    // The scene is replaced only once a file was chosen, so Cancel keeps it.
    const QString file =
        askOpenName(QStringLiteral("Open PMP File"), QStringLiteral("Surface maps in spherical coordinates (*.pmp)"));
    if (file.isEmpty() || !showTargetSphere(*this, *openGLView))
        return;
    if (openGLView->loadSphericalCoordinateMaps(file)) {
        targetPMPFileName = file;
        openGLView->setTargetPMPFileName(file);
        showFileName(m_TargetCurvaturePMPFile, file);
    }
    // Runs after a failed load too, because the controls must match the maps the view holds now,
    // not the file that was asked for.
    checkSpinPMP();
}

// Rebuilds the spin box and the combo box from the view's target maps. Map numbers count from 1 in
// the spin box and in the scene, but from 0 as combo box indexes.
void CortexBasedAlignmentDlg::checkSpinPMP()
{
    const int count = openGLView->targetMapCount();
    // Without the blockers, setRange and setValue could call selectTargetPMP, which would
    // overwrite the force and step values with a preset and change the map on show.
    const QSignalBlocker spinBlock(SpinTargetPMP), comboBlock(m_TargetPMPCbBx);
    if (count < 1) {
        SpinTargetPMP->setEnabled(false);
        m_TargetPMPCbBx->clear();
        m_TargetPMPCbBx->setEnabled(false);
        return;
    }
    m_TargetPMPCbBx->clear();
    for (int i = 1; i <= count; ++i)
        m_TargetPMPCbBx->addItem(targetMapComboText(i));
    m_TargetPMPCbBx->setEnabled(true);
    // The range reaches one past each end. With 4 maps it is 0 to 5, so a step down from 1 or up
    // from 4 still arrives in selectTargetPMP, where wrapTargetMap supplies the number to use.
    SpinTargetPMP->setRange(0, count + 1);
    // A reference, so a correction is stored in the scene as well: a selection of 7 left from a
    // larger set becomes 1 when only 4 maps exist.
    int& selected = openGLView->scene().morphing.selectedTargetMap;
    if (selected < 1 || selected > count)
        selected = 1;
    SpinTargetPMP->setValue(selected);
    SpinTargetPMP->setEnabled(true);
    m_TargetPMPCbBx->setCurrentIndex(selected - 1);
}

void CortexBasedAlignmentDlg::selectTargetPMP(int value)
{
    // Value changes made while the spin box is not on show, for example with another page in
    // front, must not change the selection or the run values.
    if (!SpinTargetPMP->isVisible())
        return;
    const int count = openGLView->targetMapCount();
    const int wrapped = wrapTargetMap(value, count);
    if (wrapped != value) {
        // Blocked so that writing the wrapped number does not enter this method a second time; the
        // rest of this call already works with it.
        const QSignalBlocker block(SpinTargetPMP);
        SpinTargetPMP->setValue(wrapped);
    }
    m_TargetPMPCbBx->setCurrentIndex(wrapped - 1);
    openGLView->scene().morphing.selectedTargetMap = wrapped;
    // A map that has a preset replaces whatever force and steps were entered; one without a preset
    // leaves them alone.
    if (const auto preset = targetMapPreset(wrapped)) {
        AlignmentForceDSpBx->setValue(preset->force);
        m_NrOfAlignmentSteps->setValue(preset->steps);
    }
    // The mesh's own map is shown together with the target map only if both sets have the same
    // number of maps, since one index is used for both. Without a mesh the count is 0.
    const int maps = mesh() ? openGLView->mapCount() : 0;
    if (maps == count && SpinTargetPMP->value() - 1 < maps)
        openGLView->showMapWithSphereMaps(SpinTargetPMP->value() - 1);
}

void CortexBasedAlignmentDlg::selectTargetPMPInComboBox(int index)
{
    // Only the spin box is set; its valueChanged signal makes selectTargetPMP do the work. If it
    // already holds this number, no signal comes and nothing is repeated.
    SpinTargetPMP->setValue(index + 1);
}

void CortexBasedAlignmentDlg::browsePOIFile()
{
    const QString file = askOpenName(QStringLiteral("Open POI File"), QStringLiteral("POI definition files (*.poi)"));
    if (file.isEmpty())
        return;
    if (openGLView->loadPOIFile(file)) {
        poiFileName = file;
        // Reads poiFileName, so the name has to be stored first.
        setPOIFields();
    } else {
        showFileName(POIFileEd, QString());
        RestrictToPOIOption->setChecked(false);
    }
}

void CortexBasedAlignmentDlg::setPOIFields()
{
    showFileName(POIFileEd, poiFileName);
    RestrictToPOIOption->setChecked(true);
    // Cleared first, so that the patches of an earlier file do not stay in the list.
    POINameCmBx->clear();
    POINameCmBx->addItems(openGLView->patchNames());
}

void CortexBasedAlignmentDlg::clickedRestrictToPOIOption()
{
    if (POIFileEd->text().isEmpty() || POINameCmBx->count() == 0)
        RestrictToPOIOption->setEnabled(false);
}

void CortexBasedAlignmentDlg::setParamatersFromDialogForAlignMorphing()
{
    const MorphRunValues v = runValues(AlignmentRun::Align);
    writeRunParameters(AlignmentRun::Align, v, openGLView->scene().morphing);
    // An empty patch list has the current index -1, so no mask is prepared then, even with the
    // option checked.
    if (RestrictToPOIOption->isChecked() && v.maskSelector >= 0)
        openGLView->prepareSphereMapMaskFromPOI();
}
