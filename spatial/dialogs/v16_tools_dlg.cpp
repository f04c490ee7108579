/*
 * Works on the 16-bit volume of a document: loading, saving, converting, resampling into new
 * files, shifting, mirroring and correcting inhomogeneities. The window holds no voxels itself;
 * its actions check that the document has a complete volume and then work on the document's data.
 * Shifts and flips go through replaceV16, which swaps in a finished copy and remakes the 8-bit
 * volume with convert16to8Bit. The actions that write files share askV16SaveName for the name.
 * checkEnabledState has to follow whenever the 16-bit volume appears or goes, since the buttons do
 * not track it themselves.
 */
#include "spatial/dialogs/v16_tools_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/modified_document_question.h"
#include "document/v16_file.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/dialogs/anatomical_option_dlgs.h"
#include "spatial/dialogs/option_buttons.h"
#include "spatial/spatial_hooks.h"
#include "views/slice/contrast_brightness_v16_vmr_dlg.h"
#include "foundation/dialog_watch.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const QString kV16Filter = QStringLiteral("Anatomical 16 bit 3D MRI files (*.v16)");

}   // namespace

V16ToolsDlg::V16ToolsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : V16ToolsDlgBase(parent, name, modal, flags)
{
    using D = V16ToolsDlg;
    connect(LoadV16Btn, &QPushButton::clicked, this, &D::loadV16);
    connect(SaveV16Btn, &QPushButton::clicked, this, &D::saveV16);
    connect(VMRToV16Btn, &QPushButton::clicked, this, &D::convertVMRToV16);
    connect(ClearV16MemBtn, &QPushButton::clicked, this, &D::clearV16Mem);
    connect(ContrastBrightnessBtn, &QPushButton::clicked, this, &D::callContrastBrightnessDlg);
    // Closing counts as accept, because the actions have already changed the document by then and
    // there is nothing left to apply.
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ExportV16Btn, &QPushButton::clicked, this, &D::exportV16);
    connect(TalScaleV16Btn, &QPushButton::clicked, this, &D::TalScaleV16);
    connect(IsoVoxelBtn, &QPushButton::clicked, this, &D::makeIsoVoxel);
    connect(ToSAGBtn, &QPushButton::clicked, this, &D::rotateToSAG);
    connect(ShiftXBtn, &QPushButton::clicked, this, &D::shiftX);
    connect(ShiftYBtn, &QPushButton::clicked, this, &D::shiftY);
    connect(ShiftZBtn, &QPushButton::clicked, this, &D::shiftZ);
    connect(FlipXAxisBtn, &QPushButton::clicked, this, &D::flipXAxis);
    connect(FlipYAxisBtn, &QPushButton::clicked, this, &D::flipYAxis);
    connect(FlipZAxisBtn, &QPushButton::clicked, this, &D::flipZAxis);
    connect(PreSegInhomoCorrectionBtn, &QPushButton::clicked, this, &D::correctInhomogeneitiesPresegBased);
    connect(m_MultiplicativeModel, &QCheckBox::clicked, this, &D::clickedMultiplicativeModel);
    connect(m_AdditiveModel, &QCheckBox::clicked, this, &D::clickedAdditiveModel);
    connect(m_TriLinearInterpolation, &QRadioButton::clicked, this, &D::clickedTrilinearInterpolation);
    connect(m_CubicSplineInterpolation, &QRadioButton::clicked, this, &D::clickedCubicSplineInterpolation);
    connect(m_SincInterpolation, &QRadioButton::clicked, this, &D::clickedSincInterpolation);
    connect(TalairachAxesConventionOp, &QRadioButton::clicked, this, &D::clickedTALAxesConvention);
    connect(CXAxesConventionOp, &QRadioButton::clicked, this, &D::clickedCXAxesConvention);
    // The window starts with a cubic fit in the multiplicative model.
    m_OrderOfFittingPolynom->setValue(3);
    // One of the two model boxes is checked from the start, and the click slots keep it that way.
    m_MultiplicativeModel->setChecked(true);
    m_AdditiveModel->setChecked(false);
}

// Only the pointer changes here; the buttons follow at the next call of checkEnabledState.
void V16ToolsDlg::setDocument(CerebrixZnDoc* doc) { m_doc = doc; }
CerebrixZnDoc* V16ToolsDlg::document() const { return m_doc.data(); }

bool V16ToolsDlg::hasV16() const
{
    if (!m_doc)
        return false;
    // The first factor is widened so that the whole product is computed in 64 bits: 2048 x 2048 x
    // 1024 voxels are 4294967296, too many for a 32-bit int. A zero or negative product counts as
    // no volume, and so does a buffer shorter than the dimensions require.
    const qint64 n = qint64(m_doc->ResolutionX) * m_doc->ResolutionY * m_doc->DimZ;
    return n > 0 && qint64(m_doc->V16Data.size()) >= n;
}

void V16ToolsDlg::checkEnabledState()
{
    const bool v16 = hasV16();
    // The cubic spline button is missing from this list because it is disabled below in every
    // state.
    const QList<QWidget*> controls{
        FlipXAxisBtn, FlipYAxisBtn, FlipZAxisBtn, TalairachAxesConventionOp, CXAxesConventionOp,
        ShiftXBtn, ShiftYBtn, ShiftZBtn, m_StepSize, StepLbl, m_ApplyCyclic,
        m_OrderOfFittingPolynom, OrderOfFittingPolynomLbl, m_MultiplicativeModel, m_AdditiveModel, m_VisualizeFit,
        PreSegInhomoCorrectionBtn, ExportV16Btn, TalScaleV16Btn, IsoVoxelBtn, ToSAGBtn,
        m_TriLinearInterpolation, m_SincInterpolation, m_SincR, SincRLbl,
        SaveV16Btn, ClearV16MemBtn, ContrastBrightnessBtn};
    for (QWidget* w : controls)
        w->setEnabled(v16);
    // Conversion from the 8-bit volume is offered only for a document without a complete 16-bit
    // one, so the button cannot replace voxels already there.
    VMRToV16Btn->setEnabled(!v16 && m_doc);
    m_CubicSplineInterpolation->setAutoExclusive(false);   // a checked exclusive button would not clear
    m_CubicSplineInterpolation->setChecked(false);
    m_CubicSplineInterpolation->setAutoExclusive(true);
    m_CubicSplineInterpolation->setEnabled(false);
}

void V16ToolsDlg::getV16Dims(const QString& fileName, int& dimX, int& dimY, int& dimZ)
{
    // The values are read into locals first, so after a failure the caller's variables are
    // untouched. loadV16 depends on this to recognise a failed read.
    int x = 0, y = 0, z = 0;
    QString why;
    if (!readV16Dimensions(fileName, x, y, z, why)) {
        showWarningMessageBox(why);
        return;
    }
    dimX = x, dimY = y, dimZ = z;
}

void V16ToolsDlg::convert16to8Bit()
{
    if (!hasV16())
        return;
    showBusyCursor();
    // Remakes the 8-bit volume with the default contrast and brightness, not with values set
    // earlier for this document.
    m_doc->convert16To8Bit(g_DefaultContrast, g_DefaultBrightness, true, true, false);
    hideBusyCursor();
    // Emitted after the conversion, so that listeners find the new 8-bit voxels.
    emit m_doc->documentChanged();
}

void V16ToolsDlg::clearV16Mem()
{
    // Tests for an empty buffer and not with hasV16, so a buffer too short for the dimensions is
    // released as well.
    if (!m_doc || m_doc->V16Data.empty())
        return;
    // The swap hands the old storage to an empty temporary, which is destroyed at the end of the
    // statement and takes the voxels with it.
    GrowingVolume<std::uint16_t>().swap(m_doc->V16Data);
    checkEnabledState();
}

void V16ToolsDlg::callContrastBrightnessDlg()
{
    if (hasV16())
        (void)runContrastBrightnessV16Dlg(this, *m_doc);
}

void V16ToolsDlg::convertVMRToV16()
{
    if (!m_doc)
        return;
    const qint64 n = qint64(m_doc->ResolutionX) * m_doc->ResolutionY * m_doc->DimZ;
    // v16FromVmr is told to read n voxels, so a shorter 8-bit buffer has to be turned away before
    // the call.
    if (n <= 0 || qint64(m_doc->VMRData.size()) < n) {
        showWarningMessageBox(QStringLiteral("ERROR: No anatomical volume to convert!"), this);
        return;
    }
    GrowingVolume<std::uint16_t> made;
    showBusyCursor();
    const bool ok = v16FromVmr(m_doc->VMRData.data(), size_t(n), made);
    hideBusyCursor();
    if (!ok) {
        // The volume held before stays.
        showWarningMessageBox(QStringLiteral("ERROR: No memory available to create V16 data set."), this);
        return;
    }
    // The new volume replaces the old one only after a successful conversion. The statistics are
    // computed after the swap because they have to describe the new voxels, and both file flags
    // are cleared because these voxels were made in memory.
    m_doc->V16Data.swap(made);
    m_doc->setV16Modified();
    m_fromFile = false;
    m_doc->V16FromFile = false;
    m_doc->computeV16MinMaxMedian();
    checkEnabledState();
}

void V16ToolsDlg::clickedCubicSplineInterpolation()
{
    checkOnlyInGroup({m_TriLinearInterpolation, m_CubicSplineInterpolation, m_SincInterpolation},
              m_CubicSplineInterpolation);
}

void V16ToolsDlg::clickedTrilinearInterpolation()
{
    checkOnlyInGroup({m_TriLinearInterpolation, m_CubicSplineInterpolation, m_SincInterpolation}, m_TriLinearInterpolation);
}

void V16ToolsDlg::clickedSincInterpolation()
{
    checkOnlyInGroup({m_TriLinearInterpolation, m_CubicSplineInterpolation, m_SincInterpolation}, m_SincInterpolation);
}

void V16ToolsDlg::clickedTALAxesConvention()
{
    // The convention decides which internal axis a flip button mirrors; the shift buttons do not
    // look at it.
    checkOnlyInGroup({TalairachAxesConventionOp, CXAxesConventionOp}, TalairachAxesConventionOp);
}

void V16ToolsDlg::clickedCXAxesConvention()
{
    checkOnlyInGroup({TalairachAxesConventionOp, CXAxesConventionOp}, CXAxesConventionOp);
}

void V16ToolsDlg::clickedMultiplicativeModel()
{
    // These are check boxes, so the exclusion is made by hand: the other box takes the opposite
    // state. Clearing the multiplicative model therefore selects the additive one, and the two are
    // never both off after a click.
    m_AdditiveModel->setChecked(!m_MultiplicativeModel->isChecked());
}

void V16ToolsDlg::clickedAdditiveModel()
{
    m_MultiplicativeModel->setChecked(!m_AdditiveModel->isChecked());
}

// ---- Files ----

QString V16ToolsDlg::askV16SaveName()
{
    // An empty result tells the caller not to write, either because no name was given or because
    // checkOverwrite refused it.
    QString name = chooseSaveFileName(this, QStringLiteral("Save V16 File"), getCurrentDir(), kV16Filter);
    if (name.isEmpty())
        return {};
    // The extension is completed before the overwrite question, so the question is about the file
    // that will really be written: "scan" is checked as "scan.v16".
    if (getExtension(name) != QLatin1String("v16"))
        name += QStringLiteral(".v16");
    return checkOverwrite(name) ? name : QString();
}

void V16ToolsDlg::loadV16()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Select V16 File"), getCurrentDir(), kV16Filter);
    if (name.isEmpty())
        return;
    // The file's volume goes over the document's voxels: edits no file holds are asked about first.
    const bool hadDocument = m_doc;
    if (m_doc && !mayReplaceModifiedDocument(*m_doc, QStringLiteral("replacing it"),
                                             QStringLiteral(" Saving \"%1\" failed - nothing was replaced.")))
        return;
    // Without this test, the pointer left null by the closed document would look like a window
    // opened without one, and a new document would be created below.
    if (hadDocument && !m_doc)
        return;   // it closed while the question was up
    if (!m_doc) {
        // -1 marks dimensions that were not read. getV16Dims leaves it in place on failure and has
        // already shown the reason.
        int dimX = -1, dimY = -1, dimZ = -1;
        getV16Dims(name, dimX, dimY, dimZ);
        if (dimX == -1)
            return;
        // Without a document, an empty one is created with the dimensions of the file and a name
        // derived from it: "head.v16" gives "head.vmr".
        CerebrixZn* wnd = cxznMainWnd();
        CerebrixZnDoc* made =
            wnd ? wnd->createEmptyVMR(removeExtension(name) + QStringLiteral(".vmr"), dimX, dimY, dimZ, false) : nullptr;
        if (!made)
            return;
        m_doc = made;
    }
    showBusyCursor();
    const bool read = m_doc->readV16(name);
    hideBusyCursor();
    // Called before the result is tested, so the buttons fit the document after a refused file
    // too, for instance when an empty document was just created for it.
    checkEnabledState();
    if (!read)
        return;   // refused: the document keeps its volumes as they were
    // The volume counts as coming from a file only after a complete read; the 8-bit volume is then
    // derived from it.
    m_fromFile = true;
    m_doc->V16FromFile = true;
    convert16to8Bit();
}

void V16ToolsDlg::writeUnderAskedName(bool modalMarkers, const std::function<void(const QString&)>& write)
{
    // The volume is checked before the name is asked for, so nobody picks a file name for nothing.
    if (!hasV16())
        return;
    if (modalMarkers)
        enteringModalDlg();
    const QString name = askV16SaveName();
    // The markers enclose only the name question and are closed before the name is tested, so they
    // are balanced when no name is given.
    if (modalMarkers)
        leavingModalDlg();
    if (name.isEmpty())
        return;
    showBusyCursor();
    write(name);   // each writer reports its own failure
    hideBusyCursor();
}

void V16ToolsDlg::saveV16()
{
    writeUnderAskedName(false, [this](const QString& name) { (void)m_doc->writeV16(name); });
}

// ---- Resampling into new V16 files ----

void V16ToolsDlg::exportV16()
{
    // The options are read before the name question. The lambda may capture them by reference
    // because writeUnderAskedName calls it before returning and does not keep it.
    const bool trilinear = m_TriLinearInterpolation->isChecked();
    const int sinc = m_SincInterpolation->isChecked() ? 2 : 0;
    const int radius = m_SincR->value();
    writeUnderAskedName(false, [&](const QString& name) {
        (void)m_doc->applyTRFAndExportV16(name, trilinear, sinc, radius, false, false);
    });
}

void V16ToolsDlg::TalScaleV16()
{
    const bool trilinear = m_TriLinearInterpolation->isChecked();
    const int sinc = m_SincInterpolation->isChecked() ? 2 : 0;
    const int radius = m_SincR->value();
    // Takes the same interpolation options as exportV16, but writes through applyTALAndExportV16
    // and sets the modal markers around the name question.
    writeUnderAskedName(true, [&](const QString& name) {
        (void)m_doc->applyTALAndExportV16(name, trilinear, sinc, radius);
    });
}

void V16ToolsDlg::volumeToolsChanged()
{
    // The hook is optional; when none is installed, the change is not announced.
    if (g_SpatialHooks.updateVolumeTools)
        g_SpatialHooks.updateVolumeTools(m_doc);
}

void V16ToolsDlg::makeIsoVoxel()
{
    if (!hasV16())
        return;
    CerebrixZnDoc& d = *m_doc;
    // Declared outside the inner scope because the chosen cube is needed after the option window
    // has been destroyed.
    int cube = 256;
    {
        IsoVoxelDlg iso(this, "IsoVoxelDlg", true);
        // The window starts with the interpolation and radius chosen here. Cubic spline is
        // disabled there as well.
        iso.m_TrilinearInterpolation->setChecked(m_TriLinearInterpolation->isChecked());
        iso.m_CubicSplineInterpolation->setChecked(m_CubicSplineInterpolation->isChecked());
        iso.m_SincInterpolation->setChecked(m_SincInterpolation->isChecked());
        iso.m_CubicSplineInterpolation->setEnabled(false);
        iso.m_SincR->setValue(m_SincR->value());
        // Sizes are filled in only when the document's resolution is verified. With internal sizes
        // x 1, y 1 and z 1.5, the window shows 1.5, 1 and 1.
        if (d.VoxelResolutionVerified) {
            // The window's X, Y, Z are the internal z, x and y axes.
            iso.m_VoxelSizeX->setText(QString::number(d.VoxelSizeZ, 'g', 6));
            iso.m_VoxelSizeY->setText(QString::number(d.VoxelSizeX, 'g', 6));
            iso.m_VoxelSizeZ->setText(QString::number(d.VoxelSizeY, 'g', 6));
        }
        // A framing cube other than 384, 512 or 1024 selects 256.
        QRadioButton* framing = d.FramingCubeDim == 384   ? iso.CubeDim384Op
                                : d.FramingCubeDim == 512  ? iso.CubeDim512Op
                                : d.FramingCubeDim == 1024 ? iso.CubeDim1024Op
                                                           : iso.CubeDim256Op;
        framing->setChecked(true);
        if (!runDialogOver(iso, &d).accepted())
            return;
        // Cancelling, or entries that give no scales, ends the method before any transformation
        // value of the document has been changed.
        const auto scales = iso.scales();
        if (!scales)
            return;
        // Translation and rotation are cleared so that values from an earlier transformation do
        // not mix with the scaling set here.
        d.translationX = d.translationY = d.translationZ = 0.0f;
        d.rotationX = d.rotationY = d.rotationZ = 0.0f;
        d.scaleX = (*scales)[0];
        d.scaleY = (*scales)[1];
        d.scaleZ = (*scales)[2];
        d.trilinearInterpolation = iso.m_TrilinearInterpolation->isChecked();
        d.cubicSplineInterpolation = iso.m_CubicSplineInterpolation->isChecked();
        d.sincInterpolation = iso.m_SincInterpolation->isChecked() ? 1 : 0;
        d.sincKernelSize = iso.m_SincR->value();
        cube = iso.framingCube();
    }
    // Announces the new values before the name is asked for; a second call at the end announces
    // the scales set back.
    volumeToolsChanged();
    enteringModalDlg();
    const QString name = askV16SaveName();
    leavingModalDlg();
    if (!name.isEmpty()) {
        d.ExportTargetName = name;
        showBusyCursor();
        // The cube chosen in the window, as a VMR resampled with the same choice gets.
        (void)d.applyTRFAndExportV16(name, d.trilinearInterpolation, d.sincInterpolation > 0 ? 2 : d.sincInterpolation,
                                     d.sincKernelSize, false, false, cube);
        hideBusyCursor();
    }
    // Also reached when no name was given, so the scales chosen for this one export do not stay in
    // the document.
    d.scaleX = d.scaleY = d.scaleZ = 256.0f;
    volumeToolsChanged();
}

void V16ToolsDlg::rotateToSAG()
{
    if (!hasV16())
        return;
    CerebrixZnDoc& d = *m_doc;
    int cube = 256;
    {
        ToStandardOrientationDlg orient(this, "ToStandardOrientationDlg", true);
        // The document has to be set before initDisplay, which prepares the window for it.
        orient.setDocument(&d);
        orient.initDisplay();
        if (!runDialogOver(orient, &d).accepted())
            return;
        // Matrix and cube are taken while the window still exists; a cancelled window has returned
        // above and leaves the document's matrix alone.
        d.trfMatrix = orient.rotationMatrix();
        cube = orient.framingChoice();
    }
    const QString name = askV16SaveName();
    if (!name.isEmpty()) {
        d.ExportTargetName = name;
        // Trilinear and sinc are both passed as off, whatever this window shows, so the
        // interpolation buttons have no influence on this export.
        showBusyCursor();
        (void)d.applyTRFAndExportV16(name, false, 0, m_SincR->value(), false, true, cube);
        hideBusyCursor();
    }
    volumeToolsChanged();
}

// ---- Shifting and mirroring in place ----

bool V16ToolsDlg::replaceV16(const V16Edit& edit, const QString& noMemory)
{
    if (!hasV16())
        return false;
    CerebrixZnDoc& d = *m_doc;
    // The edit reads the current voxels and fills a separate volume, so a failure cannot leave a
    // half-changed one behind. The price is memory for two volumes at once.
    GrowingVolume<std::uint16_t> edited;
    showBusyCursor();
    const bool ok = edit(d.V16Data.data(), {d.ResolutionX, d.ResolutionY, d.DimZ}, edited);
    hideBusyCursor();
    if (!ok) {
        showWarningMessageBox(noMemory, this);   // the volume stays as it was
        return false;
    }
    // The swap comes first because convert16to8Bit reads the document's volume. The old voxels end
    // up in the local variable and are released on return.
    d.V16Data.swap(edited);
    d.setV16Modified();
    convert16to8Bit();
    return true;
}

void V16ToolsDlg::shift(VolumeAxis axis)
{
    const int step = m_StepSize->value();
    const bool cyclic = m_ApplyCyclic->isChecked();
    // Capturing the locals by reference is fine here, since replaceV16 runs the edit before it
    // returns.
    replaceV16([&](const std::uint16_t* v, VolumeDims16 dims,
                   GrowingVolume<std::uint16_t>& out) { return shiftVolume16(v, dims, axis, step, cyclic, out); },
               QStringLiteral("ERROR: Insufficient memory!"));
}

// "Shift X" moves whole slices, "Shift Y" along x, "Shift Z" along y.
void V16ToolsDlg::shiftX() { shift(VolumeAxis::Z); }
void V16ToolsDlg::shiftY() { shift(VolumeAxis::X); }
void V16ToolsDlg::shiftZ() { shift(VolumeAxis::Y); }

void V16ToolsDlg::flip(VolumeAxis axis)
{
    // The axis is an internal one; turning a button's X, Y or Z into it is the callers' task.
    replaceV16([axis](const std::uint16_t* v, VolumeDims16 dims,
                      GrowingVolume<std::uint16_t>& out) { return flipVolume16(v, dims, axis, out); },
               QStringLiteral("ERROR: Insufficient memory for creation of temporary 3D data set!"));
}

// In the Talairach convention the button names stand for the same internal axes as the shift
// buttons: X for z, Y for x and Z for y.
void V16ToolsDlg::flipTALXAxis() { flip(VolumeAxis::Z); }
void V16ToolsDlg::flipTALYAxis() { flip(VolumeAxis::X); }
void V16ToolsDlg::flipTALZAxis() { flip(VolumeAxis::Y); }

void V16ToolsDlg::flipXAxis()
{
    // One button can mirror two different axes: internal z in the Talairach convention, internal x
    // otherwise. Calling the wrong flip would still give a valid volume, so a mix-up shows only in
    // the image.
    if (TalairachAxesConventionOp->isChecked())
        flipTALXAxis();
    else
        flip(VolumeAxis::X);
}

void V16ToolsDlg::flipYAxis()
{
    if (TalairachAxesConventionOp->isChecked())
        flipTALYAxis();
    else
        flip(VolumeAxis::Y);
}

void V16ToolsDlg::flipZAxis()
{
    if (TalairachAxesConventionOp->isChecked())
        flipTALZAxis();
    else
        flip(VolumeAxis::Z);
}

void V16ToolsDlg::correctInhomogeneitiesPresegBased()
{
    if (!hasV16())
        return;
    showBusyCursor();
    // Reading the multiplicative box alone is enough, because the click slots keep the additive
    // one opposite to it.
    m_doc->fitBiasFieldLegPolyWM16(m_OrderOfFittingPolynom->value(), m_MultiplicativeModel->isChecked(),
                                   m_VisualizeFit->isChecked());
    // The statistics are renewed after the fit and before the 8-bit volume is made again from the
    // result.
    m_doc->computeV16MinMaxMedian();
    hideBusyCursor();
    convert16to8Bit();
}
