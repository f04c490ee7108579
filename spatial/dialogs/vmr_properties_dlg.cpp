/*
 * Fills the volume properties dialog from its document, writes the edited values back on request,
 * and runs the operations that flip, crop, reframe or replay the volume. Values change between the
 * dialog's axes and the internal ones in setDocValues, writeBack and invokeOptionsDlg, so all
 * three must keep the same permutation. A change of grid first drops the maps, GLM and time course
 * that fit the old one, then refills the fields and offers Save As. The document can vanish while
 * a nested dialog or pending events run, so the pointer is tested again before further use.
 */
#include "spatial/dialogs/vmr_properties_dlg.h"

#include "anatomy/vmr_cropping.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "document/vmr_framing.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/dialogs/positioning_info_dlg.h"
#include "spatial/dialogs/re_apply_trfs_dlg.h"
#include "spatial/past_transformations.h"
#include "foundation/dialog_watch.h"

#include <QFileInfo>

namespace {

// Six significant digits without trailing zeros: 1.0 shows as 1, a third as 0.333333.
QString number(float v)
{
    return QString::number(double(v), 'g', 6);
}

}   // namespace

VMRPropertiesOptionsDlg::VMRPropertiesOptionsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : VMRPropertiesOptionsDlgBase(parent, name, modal, flags)
{
    // The form leaves the spin boxes at 0 to 99.
    MinDimsIntensityMinSpBx->setRange(0, 255);
    MinDimsIntensityMinSpBx->setValue(1);
    // The range has to come before the value, because a spin box clamps to its current range: 255
    // would be cut to 99 under the form's limits.
    MinDimsIntensityMaxSpBx->setRange(0, 255);
    MinDimsIntensityMaxSpBx->setValue(255);
    FringeSpBx->setRange(0, 99);
    FringeSpBx->setValue(5);
    // A minimum of 1 keeps an empty axis out of makeNewDimensions. The 256 is only a start value;
    // invokeOptionsDlg puts the volume's own dimensions over it.
    for (QSpinBox* box : {NewDimXSpBx, NewDimYSpBx, NewDimZSpBx}) {
        box->setRange(1, 2048);
        box->setValue(256);
    }
    // These two buttons close the dialog with their own result codes, by which invokeOptionsDlg
    // tells cropping from framing.
    connect(MinimizeDimsBtn, &QPushButton::clicked, this, &VMRPropertiesOptionsDlg::slotMinimizeDimensions);
    connect(MakeNewDimsBtn, &QPushButton::clicked, this, &VMRPropertiesOptionsDlg::slotMakeNewDims);
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

VMRPropertiesDlg::VMRPropertiesDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : VMRPropertiesDlgBase(parent, name, modal, flags)
{
    using D = VMRPropertiesDlg;
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(FlipXAxisBtn, &QPushButton::clicked, this, &D::flipXAxis);
    connect(m_SelectPastSpTRF, &QSpinBox::valueChanged, this, &D::changedNrOfSpatialTransfromation);
    connect(m_ResolutionVerified, &QCheckBox::clicked, this, &D::clickedVoxelResolutionVerifiedOption);
    connect(POSInfoBtn, &QPushButton::clicked, this, &D::invokePositioningInfoDlg);
    connect(ReApplyTRFsBtn, &QPushButton::clicked, this, &D::invokeReApplyTRFsDlg);
    connect(OptionsBtn, &QPushButton::clicked, this, &D::invokeOptionsDlg);
    m_TransformationValues->setTabStopDistance(65);
}

// Shows the internal axes in dialog order: a volume of internal x 200, y 220, z 180 reads X 180, Y
// 200, Z 220. Offsets and voxel sizes follow the same order.
void VMRPropertiesDlg::setDocValues()
{
    if (!m_doc)
        return;
    const CerebrixZnDoc& d = *m_doc;
    m_DimX->setText(QString::number(d.DimZ));
    m_DimY->setText(QString::number(d.ResolutionX));
    m_DimZ->setText(QString::number(d.ResolutionY));
    OffsetXEd->setText(QString::number(d.OffsetZ));
    OffsetYEd->setText(QString::number(d.OffsetX));
    OffsetZEd->setText(QString::number(d.OffsetY));
    FramingCubeDimEd->setText(QString::number(d.FramingCubeDim));
    m_ResX->setText(number(d.VoxelSizeZ));
    m_ResY->setText(number(d.VoxelSizeX));
    m_ResZ->setText(number(d.VoxelSizeY));
    m_ResolutionInTALmm->setChecked(d.VoxelResolutionInTALmm);
    m_ResolutionVerified->setChecked(d.VoxelResolutionVerified);
    (d.RadiologicalConvention ? m_RadiologicalConvention : m_NeurologicalConvention)->setChecked(true);
    // The smaller of the two counts wins, so a picked number has an entry in the type list: a
    // counter of 4 with 3 types offers 1 to 3.
    const int count = std::min<int>(d.NrOfPastSpatialTransformations, int(d.TypeOfSpatialTransformation.size()));
    if (count > 0) {
        m_SelectPastSpTRF->setEnabled(true);
        ReApplyTRFsBtn->setEnabled(true);
        m_SelectPastSpTRF->setRange(1, count);
        m_SelectPastSpTRF->setValue(count);
        // Called directly because the spin box emits nothing when the range and value were already
        // these, as on a second fill.
        changedNrOfSpatialTransfromation();
    } else {
        // Zero stands for no past transformation; changedNrOfSpatialTransfromation returns on it.
        m_SelectPastSpTRF->setRange(0, 0);
        m_SelectPastSpTRF->setValue(0);
        m_SelectPastSpTRF->setEnabled(false);
        ReApplyTRFsBtn->setEnabled(false);
    }
}

// The inverse of setDocValues for the editable values. Dimensions and offsets are left out, since
// they describe the stored voxels and change only with them. Text that is not a number reads as 0.
void VMRPropertiesDlg::writeBack()
{
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    d.RadiologicalConvention = !m_NeurologicalConvention->isChecked();
    d.VoxelSizeZ = m_ResX->text().toFloat();
    d.VoxelSizeX = m_ResY->text().toFloat();
    d.VoxelSizeY = m_ResZ->text().toFloat();
    d.VoxelResolutionInTALmm = m_ResolutionInTALmm->isChecked();
    d.VoxelResolutionVerified = m_ResolutionVerified->isChecked();
    d.FramingCubeDim = FramingCubeDimEd->text().toInt();
}

// Shows the picked transformation. The spin box counts from 1 and the lists from 0, so 3 reads
// index 2; an index past the end of a list gives an empty text.
void VMRPropertiesDlg::changedNrOfSpatialTransfromation()
{
    if (!m_doc || m_SelectPastSpTRF->value() == 0)
        return;
    const int i = m_SelectPastSpTRF->value() - 1;
    const CerebrixZnDoc& d = *m_doc;
    m_NameOfPastSpTRF->setText(d.NameOfSpatialTransformation.value(i));
    m_TypeOfSpTRF->setText(size_t(i) < d.TypeOfSpatialTransformation.size()
                               ? pastTransformationTypeText(d.TypeOfSpatialTransformation[size_t(i)])
                               : QString());
    m_AppliedToVMR->setText(d.AppliedToFileName.value(i));
    m_TransformationValues->setPlainText(pastTransformationValuesText(d, i));
}

// Only binds the document; setDocValues has to follow to fill the fields. Null is accepted, as the
// methods that work on the document return at once without one.
void VMRPropertiesDlg::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
}

void VMRPropertiesDlg::flipXAxis()
{
    if (!m_doc)
        return;
    showBusyCursor();
    m_doc->flipLeftRightVMR();
    // Sent before the cursor is restored, so directly connected views redraw under the busy
    // cursor.
    emit m_doc->documentChanged();
    hideBusyCursor();
}

void VMRPropertiesDlg::invokePositioningInfoDlg()
{
    if (!m_doc)
        return;
    if (m_doc->AnatomicalPosition.PosInfosVerified == 0) {
        showInfoMessageBox(QStringLiteral("INFO: This VMR document does not contain header-based positioning information."),
                           this);
        return;
    }
    runPositioningInfoDlg(this, *m_doc, false);
}

void VMRPropertiesDlg::saveAs()
{
    if (CerebrixZn* wnd = cxznMainWnd())
        wnd->slotFileSaveAs();
}

// Crops without asking about maps that fit the old grid: a caller settles that first through
// discardDataOfTheOldGrid, as invokeOptionsDlg does.
void VMRPropertiesDlg::minimizeDimensions(int min, int max, int fringe)
{
    if (!m_doc)
        return;
    showBusyCursor();
    m_doc->minimizeVMRDims(min, max, fringe);
    hideBusyCursor();
    setDocValues();
    saveAs();
}

// Builds the framed volume in a separate buffer and commits it last, so a failed allocation or a
// refused question leaves the document's volume and geometry as they were.
void VMRPropertiesDlg::makeNewDimensions(int x, int y, int z)
{
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    const int ox = d.ResolutionX, oy = d.ResolutionY, oz = d.DimZ;
    // The buffer must hold the whole old grid before it is read. The first factor is widened so
    // the product is 64-bit: 2048 cubed is 8589934592, beyond an int.
    if (qint64(d.VMRData.size()) < qint64(ox) * oy * oz)
        return;
    std::vector<unsigned char> framed;
    showBusyCursor();
    const bool made = frameVolumeInDims(d.VMRData.data(), ox, oy, oz, x, y, z, framed);
    hideBusyCursor();
    if (!made) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR - Insufficient memory!"), this);
        return;
    }
    // Asked only once the new volume exists, so no maps are dropped for a frame that could not be
    // made.
    if (!discardDataOfTheOldGrid())
        return;   // the user kept the maps: the grid stays
    d.VMRData = std::move(framed);
    d.ResolutionX = x;
    d.ResolutionY = y;
    d.DimZ = z;
    // The frame is centred, so each offset moves by half the difference: 256 to 200 adds 28, 200
    // to 256 subtracts 28. An odd difference is cut toward zero.
    d.OffsetX += (ox - x) / 2;
    d.OffsetY += (oy - y) / 2;
    d.OffsetZ += (oz - z) / 2;
    d.FramingCubeDim = std::max({x, y, z});
    // The integer division comes before the conversion, so the cross lands on a whole voxel: 255
    // gives 127, not 127.5.
    d.CrossX = float(x / 2);
    d.CrossY = float(y / 2);
    d.CrossZ = float(z / 2);
    d.setModifiedFlag(true);   // the volume has a new grid
    emit d.documentChanged();
    setDocValues();
    saveAs();
}

void VMRPropertiesDlg::invokeOptionsDlg()
{
    if (!m_doc)
        return;
    VMRPropertiesOptionsDlg options(this, "VMRPropertiesOptionsDlg", true);
    options.NewDimXSpBx->setValue(m_doc->DimZ);
    options.NewDimYSpBx->setValue(m_doc->ResolutionX);
    options.NewDimZSpBx->setValue(m_doc->ResolutionY);
    const DialogRun run = runDialogOver(options, m_doc.data());
    if (run.holderGone || !m_doc)
        return;
    const int result = run.result;
    // OK and Cancel both end here with the volume unchanged.
    if (result != VMRPropertiesOptionsDlg::Minimize && result != VMRPropertiesOptionsDlg::Frame)
        return;
    // Lets the closed options dialog disappear from the screen before the long work. The events
    // handled here can also close the document, hence the second test.
    repaint();
    processPendingEvents();
    if (!m_doc)   // the document went meanwhile
        return;
    if (result == VMRPropertiesOptionsDlg::Minimize) {
        const int low = options.MinDimsIntensityMinSpBx->value(), high = options.MinDimsIntensityMaxSpBx->value();
        const int fringe = options.FringeSpBx->value();
        // Maps, GLM and time course no longer fit a cropped volume; they go only
        // when the crop will happen (no values in range leaves everything).
        VolumeBoxRange box;
        // The order of the conditions matters: the size is tested before getMinDims reads the
        // buffer, and the questions come only once a box was found.
        const CerebrixZnDoc& d = *m_doc;
        if (qint64(d.VMRData.size()) >= qint64(d.ResolutionX) * d.ResolutionY * d.DimZ &&
            getMinDims(d.VMRData.data(), low, high, d.ResolutionX, d.ResolutionY, d.DimZ, fringe, box) &&
            !discardDataOfTheOldGrid())
            return;   // the user kept the maps: the grid stays
        minimizeDimensions(low, high, fringe);
    } else {
        // Back to internal order: dialog X 180, Y 200, Z 220 is passed as x 200, y 220, z 180.
        makeNewDimensions(options.NewDimYSpBx->value(), options.NewDimZSpBx->value(), options.NewDimXSpBx->value());
    }
}

bool VMRPropertiesDlg::discardDataOfTheOldGrid()
{
    if (!m_doc)
        return false;
    // Both stores' questions come before anything goes.
    if (!mayReplaceDocumentMaps(m_doc, DocumentMaps::Volume) ||
        !mayReplaceDocumentMaps(m_doc, DocumentMaps::NativeResolution))
        return false;
    // As named locals, both grants last until the return and so cover the removals below.
    const MapsReplaceGranted volume(m_doc, DocumentMaps::Volume), native(m_doc, DocumentMaps::NativeResolution);
    m_doc->removeGLM(true, true);
    // The second store is freed only when the first was; a false result makes the callers leave
    // the grid alone.
    const bool dropped = m_doc->freeVMPMemory() && m_doc->freeCMPsMemory();
    m_doc->detachVTC();
    return dropped;
}

// Plans the replay first and stops with the plan's message when there is none, then presets the
// dialog, finds the source file and hands everything to the main window.
void VMRPropertiesDlg::invokeReApplyTRFsDlg()
{
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    const TransformationReplay plan =
        planTransformationReplay(d, [](const C3dMatrix& m, const QString& title) { m.log(title); });
    if (!plan.ok) {
        showInfoMessageBox(plan.message, this);
        return;
    }
    ReApplyTRFsDlg dlg(this, "ReApplyTRFsDlg", true);
    // click() rather than setChecked(), so slots connected to the clicked signal run too. A later
    // preset is applied over an earlier one.
    if (d.sincInterpolation != 0)
        dlg.m_SincInterpolation->click();
    dlg.m_SincInterpolR->setValue(d.sincKernelSize);
    if (d.cubicSplineInterpolation)
        dlg.m_CubicSplineInterpolation->click();
    if (d.trilinearInterpolation)
        dlg.m_TrilinearInterpolation->click();
    // Cubic spline is not offered for a Talairach replay, so a preset of it moves to sinc before
    // the button is disabled.
    if (plan.talairach) {
        if (dlg.m_CubicSplineInterpolation->isChecked())
            dlg.m_SincInterpolation->click();
        dlg.m_CubicSplineInterpolation->setChecked(false);
        dlg.m_CubicSplineInterpolation->setEnabled(false);
    }
    dlg.m_SourceFile->setText(plan.sourceFile);
    dlg.m_OutputFolder->setText(getCurrentDir());
    dlg.m_OutputFileName->setText(QFileInfo(d.FileName).fileName());
    dlg.GoBtn->setFocus();
    if (!runDialogOver(dlg, m_doc.data()).accepted() || !m_doc)
        return;
    const bool trilinear = dlg.m_TrilinearInterpolation->isChecked();
    const bool cubic = dlg.m_CubicSplineInterpolation->isChecked();
    const bool sinc = dlg.m_SincInterpolation->isChecked();
    const int halfWidth = dlg.m_SincInterpolR->value();
    QString source = dlg.m_SourceFile->text();
    // When the recorded path cannot be opened, a file of the same name in the current folder is
    // tried, which covers data that was moved.
    if (!tryOpen(source)) {
        const QString here = combinePathAndFileName(getCurrentDir(), QFileInfo(source).fileName());
        if (!tryOpen(here)) {
            showInfoMessageBox(
                QStringLiteral("ERROR: Can not open source file name, neither in original nor current folder"), this);
            return;
        }
        source = here;
    }
    const QString output = combinePathAndFileName(dlg.m_OutputFolder->text(), dlg.m_OutputFileName->text());
    // Closed as rejected, so an opener that calls writeBack after OK does not put the shown values
    // over the result. The plan and the names are locals and outlast the closing.
    reject();
    if (CerebrixZn* wnd = cxznMainWnd())
        wnd->applySpatialTransformation(source, output, plan.compound, trilinear, cubic, sinc, halfWidth,
                                        plan.talairach, plan.talairachText, &d);
}
