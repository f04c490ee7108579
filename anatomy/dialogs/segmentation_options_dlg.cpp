/*
 * Carries out the choices of the segmentation options dialog on the document in m_Doc. Morphology,
 * marking, peeling and mask tools work on the document directly and mostly refresh its slice view
 * afterwards. Sub-space selection, the Canny filter and bridge removal instead record a request in
 * members and close the dialog, so the flags must be set before closing. Tools that need the
 * document return early when m_Doc is null.
 */
#include "anatomy/dialogs/segmentation_options_dlg.h"

#include "anatomy/dialogs/bridge_removal_dlg.h"
#include "anatomy/segmentation/segmentation_steps.h"
#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "views/slice/cerebrix_zn_view.h"

#include <algorithm>
#include <optional>

namespace {

// Shows the busy cursor for the length of a scope and hides it on each way out, early returns and
// exceptions included. Copying is ruled out so that one show is matched by one hide.
struct BusyCursor {
    BusyCursor() { showBusyCursor(); }
    ~BusyCursor() { hideBusyCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

// Counts the voxels equal to value in a box given as min and max per axis, in the order X, Y, Z,
// both ends included. No volume, a non-positive dimension or a box with min above max gives 0.
long long countVoxelsOfValueInBox(const unsigned char* volume, int dimX, int dimY, int dimZ, int value,
                                  const int box[6])
{
    if (!volume || dimX <= 0 || dimY <= 0 || dimZ <= 0)
        return 0;
    // The box is cut to the volume: with dimX = 256, the range 250 to 300 becomes 250 to 255, six
    // voxels.
    const int x0 = std::max(box[0], 0), x1 = std::min(box[1], dimX - 1);
    const int y0 = std::max(box[2], 0), y1 = std::min(box[3], dimY - 1);
    const int z0 = std::max(box[4], 0), z1 = std::min(box[5], dimZ - 1);
    long long n = 0;
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y) {
            // X runs fastest, then Y, then Z. For 256 x 256 slices, z = 2 and y = 3 start at (2 *
            // 256 + 3) * 256 = 131840. The cast makes the whole product size_t, so large volumes
            // do not overflow int.
            const unsigned char* row = volume + (size_t(z) * dimY + y) * dimX;
            for (int x = x0; x <= x1; ++x)
                n += row[x] == value ? 1 : 0;
        }
    return n;
}

SegmentationOptionsDlg::SegmentationOptionsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : SegmentationOptionsDlgBase(parent, name, modal, flags)
{
    using D = SegmentationOptionsDlg;
    // Takes QAbstractButton so that push buttons, radio buttons and check boxes can be connected
    // through the same helper.
    auto onClick = [this](QAbstractButton* b, void (D::*slot)()) { connect(b, &QAbstractButton::clicked, this, slot); };
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    onClick(m_TALSpace, &D::slotSelectTALSpace);
    onClick(m_FullSpace, &D::slotSelectFullSpace);
    onClick(m_HemiSeparation, &D::slotSelectHemiSeparationWall);
    onClick(ApplySubSpaceBtn, &D::slotApplySubSpaceSelection);
    onClick(m_SegmentationBorderAsForeground, &D::slotSelectBorderAsForeground);
    onClick(m_FullSegmentationResultAsForeground, &D::slotSelectSegmentAsForeground);
    onClick(m_SmoothLagsNormal, &D::slotSelectSmoothLags);
    onClick(m_SmoothLagsCircular, &D::slotSelectSmoothLagsCircular);
    onClick(CannyFilterBtn, &D::slotApplyCannyFilter);
    onClick(DilateBtn, &D::slotDilate);
    onClick(ErodeBtn, &D::slotErode);
    onClick(LabelComponentsBtn, &D::slotFindMaxComponent);
    onClick(FillHolesBtn, &D::slotFillHoles);
    onClick(ErodeByThinningBtn, &D::slotErodeByThinning);
    onClick(LayeredDilateBtn, &D::slotDilateLayered);
    onClick(RemoveMaxDilatedBtn, &D::slotRemoveMaxDilated);
    onClick(CountMarkedVoxelsBtn, &D::slotCountMarkedVoxels);
    onClick(DefineROIBtn, &D::slotDefineROI);
    onClick(BrainPeelingBtn, &D::slotPeelBrain);
    onClick(BrowseMaskFileBtn, &D::slotSelectMaskFile);
    onClick(MaskMergeBtn, &D::slotMergeWithMask);
    onClick(MaskANDBtn, &D::slotIntersectWithMask);
    onClick(RemoveBridgesBtn, &D::slotRemoveBridgesDlg);

    m_MinMaskIntensityValue->setValue(226);
    m_MaxMaskIntensityValue->setValue(245);
    GMInclusionThreshEd->setText(QStringLiteral("0.25"));
    NrOfErodesDilatesSpBx->setRange(1, 10);
    NrOfErodesDilatesSpBx->setValue(3);
    // Zero is allowed here, unlike for the erosions above; slotPeelBrain then skips its final
    // dilation.
    NrOfPostDilatesSpBx->setRange(0, 10);
    NrOfPostDilatesSpBx->setValue(1);
    const QString mask = combinePathAndFileName(PathToCerebrix, QStringLiteral("BrainTalMask.vmr"));
    // The default mask is offered only if its file opens. The field shows the bare file name and
    // the tooltip the full path, while m_MaskFileName is what withMask uses.
    if (tryOpen(mask)) {
        m_MaskFileName = mask;
        m_MaskFile->setToolTip(mask);
        m_MaskFile->setText(getFileNameFromFullFileName(mask));
    }
    selectSpace(m_TALSpace);
}

void SegmentationOptionsDlg::selectSpace(QRadioButton* chosen)
{
    // Each of the three buttons is set explicitly, so exactly one ends up checked whether or not
    // the form groups them.
    for (QRadioButton* b : {m_TALSpace, m_FullSpace, m_HemiSeparation})
        b->setChecked(b == chosen);
}

void SegmentationOptionsDlg::slotSelectTALSpace()
{
    selectSpace(m_TALSpace);
}

void SegmentationOptionsDlg::slotSelectFullSpace()
{
    selectSpace(m_FullSpace);
}

void SegmentationOptionsDlg::slotSelectHemiSeparationWall()
{
    selectSpace(m_HemiSeparation);
}

void SegmentationOptionsDlg::slotApplySubSpaceSelection()
{
    // OkBtn accepts too, so the dialog result alone does not tell the two apart; the flag does.
    // slotApplyCannyFilter works the same way.
    m_ApplySubSpaceSelection = true;
    accept();
}

void SegmentationOptionsDlg::setCheckingModeFromBoxes()
{
    if (!m_Doc)
        return;
    // The border box is tested first and wins if both are checked: border gives 2, full segment 1,
    // neither 0.
    m_Doc->SecondaryBlendMode = m_SegmentationBorderAsForeground->isChecked()       ? 2
                                : m_FullSegmentationResultAsForeground->isChecked() ? 1
                                                                                    : 0;
}

void SegmentationOptionsDlg::slotSelectBorderAsForeground()
{
    // The other box is cleared before the mode is derived, so the mode reflects the final state.
    // setChecked does not emit clicked, so the other slot is not triggered in turn.
    m_FullSegmentationResultAsForeground->setChecked(false);
    setCheckingModeFromBoxes();
}

void SegmentationOptionsDlg::slotSelectSegmentAsForeground()
{
    m_SegmentationBorderAsForeground->setChecked(false);
    setCheckingModeFromBoxes();
}

void SegmentationOptionsDlg::slotSelectSmoothLags()
{
    m_SmoothLagsCircular->setChecked(false);
}

void SegmentationOptionsDlg::slotSelectSmoothLagsCircular()
{
    m_SmoothLagsNormal->setChecked(false);
}

void SegmentationOptionsDlg::slotApplyCannyFilter()
{
    m_ApplyCannyFilter = true;
    accept();
}

// Renders the volume again and repaints, as the voxel tools need after changing data; withMask
// uses updateView instead. Without a slice view nothing happens.
void SegmentationOptionsDlg::renderView()
{
    if (!m_Doc)
        return;
    if (auto* v = qobject_cast<CerebrixZnView*>(m_Doc->getCerebrixView()))
        v->render3DVolumeAndRepaint();
}

void SegmentationOptionsDlg::updateView()
{
    if (!m_Doc)
        return;
    if (auto* v = qobject_cast<CerebrixZnView*>(m_Doc->getCerebrixView()))
        v->slotDocumentChangedUpdate();
}

void SegmentationOptionsDlg::slotDilate()
{
    if (!m_Doc || m_Doc->VMRData.empty())
        return;
    {
        BusyCursor cursor;
        m_Doc->dilateVMR(m_Doc->VMRData.data(), 240, 100, m_Doc->dimX(), m_Doc->dimY(), m_Doc->DimZ,
                         MorphoSphereRadiusSpBx->value());
    }
    renderView();
}

void SegmentationOptionsDlg::slotErode()
{
    if (!m_Doc || m_Doc->VMRData.empty())
        return;
    {
        BusyCursor cursor;
        m_Doc->erodeVMR(m_Doc->VMRData.data(), 0, 100, m_Doc->dimX(), m_Doc->dimY(), m_Doc->DimZ,
                        MorphoSphereRadiusSpBx->value());
    }
    renderView();
}

void SegmentationOptionsDlg::slotFindMaxComponent()
{
    if (!m_Doc || m_Doc->VMRData.empty())
        return;
    {
        BusyCursor cursor;
        m_Doc->labelLargestComponentInVMR(m_Doc->VMRData.data(), 240, m_Doc->dimX(), m_Doc->dimY(), m_Doc->DimZ);
    }
    renderView();
}

void SegmentationOptionsDlg::slotFillHoles()
{
    if (m_Doc)
        m_Doc->fillHolesInSegmentedVMR(240);
}

void SegmentationOptionsDlg::slotErodeByThinning()
{
    if (!m_Doc)
        return;
    m_Doc->erodeByOneStepSkinning(100, 0);
    renderView();
}

// Reads the box from the volume tools dialog at the moment of the call. Without a document or that
// dialog it returns false and leaves box untouched, so callers must test the result.
bool SegmentationOptionsDlg::liveBox(int box[6]) const
{
    if (!m_Doc || !m_VolumeToolsDlg)
        return false;
    const SegmentationBoxBounds& t = *m_VolumeToolsDlg;
    const int dims[3] = {m_Doc->dimX(), m_Doc->dimY(), m_Doc->DimZ};
    const int values[6] = {t.boxMinX(), t.boxMaxX(), t.boxMinY(), t.boxMaxY(), t.boxMinZ(), t.boxMaxZ()};
    for (int i = 0; i < 6; ++i) {
        // i / 2 maps the six values to their axis: i = 3, the maximum of Y, uses dims[1]. Values
        // are limited to 0 to d, so for d = 256 an entry of 300 becomes 256 and -4 becomes 0.
        const int d = dims[i / 2];
        box[i] = values[i] > d ? d : values[i] < 1 ? 0 : values[i];
    }
    return true;
}

void SegmentationOptionsDlg::slotDilateLayered()
{
    int b[6];
    // Success also means that m_Doc is set, so it needs no check of its own below.
    if (!liveBox(b))
        return;
    m_Doc->markVoxelsInIntensityRange(226, 236, 255, b[0], b[1], b[2], b[3], b[4], b[5]);
    {
        BusyCursor cursor;
        // Seven passes, one per value from 236 to 242. The order matters, as each pass works on
        // the volume the previous one left.
        for (int layer = 236; layer <= 242; ++layer)
            m_Doc->dilateBorderAndCheckIntensity(226, 60, layer, nullptr, 1, 225, nullptr, false, false, 3000000);
    }
    renderView();
}

void SegmentationOptionsDlg::slotRemoveMaxDilated()
{
    int b[6];
    if (!liveBox(b))
        return;
    {
        BusyCursor cursor;
        // 236 is also the first layer value used by slotDilateLayered.
        m_Doc->removeMaxDilatedVMR(236, b[0], b[1], b[2], b[3], b[4], b[5]);
    }
    renderView();
}

void SegmentationOptionsDlg::slotCountMarkedVoxels()
{
    if (!m_Doc)
        return;
    BusyCursor cursor;
    // Uses the stored m_Box and m_MarkValue, not the live box of the volume tools. Empty data is
    // passed as null, for which the count is 0.
    const long long n = countVoxelsOfValueInBox(m_Doc->VMRData.empty() ? nullptr : m_Doc->VMRData.data(),
                                                m_Doc->dimX(), m_Doc->dimY(), m_Doc->DimZ, m_MarkValue, m_Box);
    m_NrOfMarkedVoxels->setText(QString::number(n));
}

void SegmentationOptionsDlg::slotDefineROI()
{
    if (!m_Doc)
        return;
    // Stored in the document before defineVOI is called with it, so the chosen value is already in
    // place there.
    m_Doc->voiMarkValue = MarkedColorIndexForVOISpBx->value();
    if (CerebrixZn* main = cxznMainWnd())
        main->defineVOI(m_Doc, QString(), false, -1, false, nullptr, false, -1);
    reject();
}

// Closes the dialog, peels the brain with the values of the form, then marks the result, dilates
// it and reloads the marked segment from the document's file. The widgets can still be read after
// reject, which hides the dialog without deleting it here.
void SegmentationOptionsDlg::slotPeelBrain()
{
    if (!m_Doc)
        return;
    reject();
    if (QWidget* tools = parentWidget())
        tools->repaint();
    // Lets the closed dialog disappear from the screen before the long computation. Handling
    // events can run other code, hence the second check of m_Doc.
    processPendingEvents();
    if (!m_Doc)
        return;
    BusyCursor cursor;
    const int erosions = NrOfErodesDilatesSpBx->value();
    const float fraction = grayMatterInclusion(GMInclusionThreshEd->text());
    m_Doc->peelBrain(erosions, fraction, 1, 0);
    // Shows the peeled volume already, while the marking and dilation are still to come.
    renderView();
    const int dx = m_Doc->dimX(), dy = m_Doc->dimY(), dz = m_Doc->DimZ;
    // Marking, dilating and reloading share the value 240 and build on each other, so the value
    // has to be changed in all three calls together and the order kept.
    m_Doc->markVoxelsInIntensityRange(240, 1, 225, 0, dx, 0, dy, 0, dz);
    for (int i = 0; i < NrOfPostDilatesSpBx->value(); ++i)
        m_Doc->dilateBorder(240, 240, 0, dx, 0, dy, 0, dz);
    m_Doc->reloadMarkedSegment(m_Doc->FileName, 240);
    renderView();
}

void SegmentationOptionsDlg::slotSelectMaskFile()
{
    if (!m_Doc)
        return;
    enteringModalDlg();
    const QString chosen = chooseOpenFileName(this, QStringLiteral("Select VMR File"), getCurrentDir(),
                                              QStringLiteral("Mask 3D files (*.vmr)"));
    leavingModalDlg();
    // The extension is tested again because the filter does not bind the name returned. "MASK.VMR"
    // passes; anything else leaves the current mask in place without a message.
    if (chosen.isEmpty() || getExtension(chosen).toLower() != QLatin1String("vmr"))
        return;
    m_MaskFileName = chosen;
    m_MaskFile->setToolTip(chosen);
    m_MaskFile->setText(getFileNameFromFullFileName(chosen));
}

// Common part of merging and intersecting: checks the mask name, limits the intensities, applies
// the mask, refreshes the view and closes the dialog. If no mask is named, the dialog stays open
// for choosing one.
void SegmentationOptionsDlg::withMask(bool merge)
{
    if (!m_Doc)
        return;
    if (m_MaskFileName.isEmpty()) {
        showInfoMessageBox(QStringLiteral("ERROR: No mask file specified!"), this);
        return;
    }
    // Keeps the limits within the range of a byte: 300 becomes 255, -5 becomes 0 and 226 stays.
    auto limit = [](int v) { return v > 255 ? 255 : v < 1 ? 0 : v; };
    const int lo = limit(m_MinMaskIntensityValue->value()), hi = limit(m_MaxMaskIntensityValue->value());
    {
        BusyCursor cursor;
        if (merge)
            m_Doc->mergeWithMask(m_MaskFileName, lo, hi);
        else
            m_Doc->intersectWithMask(m_MaskFileName, lo, hi);
    }
    updateView();
    reject();
}

void SegmentationOptionsDlg::slotMergeWithMask()
{
    withMask(true);
}

void SegmentationOptionsDlg::slotIntersectWithMask()
{
    withMask(false);
}

// Takes the input of the bridge removal dialog, checks it and leaves the request in members. The
// removal itself is not run here; m_StartBridgeRemoval asks for it.
void SegmentationOptionsDlg::slotRemoveBridgesDlg()
{
    if (!m_Doc)
        return;
    const std::optional<BridgeRemovalRequest> r = openBridgeRemovalDlg(this, *m_Doc);
    if (!r)
        return;
    // The entries are stored before they are checked, so after a refusal the members hold the
    // refused input. They count as a valid request only when m_StartBridgeRemoval has been set.
    m_PresegmentedFileName = r->presegmentedFile;
    m_SourceFileName = r->sourceFile;
    // A text that is no decimal number becomes 0: " 100 " gives 100, "abc" gives 0.
    auto number = [](const QString& text) {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok, 10);
        return ok ? v : 0;
    };
    m_GreyMatterValue = number(r->greyMatter);
    m_WhiteMatterValue = number(r->whiteMatter);
    m_ThresholdValue = number(r->threshold);
    // Tests the texts, not the numbers, because an empty field would turn into 0, which is a valid
    // intensity. The threshold may stay empty and is then 0.
    if (m_PresegmentedFileName.isEmpty() || m_SourceFileName.isEmpty() || r->greyMatter.isEmpty() ||
        r->whiteMatter.isEmpty()) {
        showWarningMessageBox(QStringLiteral("ERROR: You must specify both file names as well as the values for the "
                                             "grey and white matter intensities!"));
        return;
    }
    if (m_GreyMatterValue > m_WhiteMatterValue) {
        showWarningMessageBox(QStringLiteral("ERROR: White matter intensity should be higher than grey matter intensity."));
        return;
    }
    // Both ends belong to the range: 0 and 225 pass, 226 is refused.
    auto outside = [](int v) { return v < 0 || v > 225; };
    if (outside(m_GreyMatterValue) || outside(m_WhiteMatterValue)) {
        showWarningMessageBox(
            QStringLiteral("ERROR: Intensity values for grey and white matter should be within the range 0-225."));
        return;
    }
    // Set after the last check and before closing. The dialog ends with reject, so the flag and
    // not the dialog result carries the request.
    m_StartBridgeRemoval = true;
    reject();
}
