/*
 * Lets the user name a presegmented and a source VMR file and fill in three intensities, which the
 * opener gets back as text once the dialog is accepted. The estimate loads the source voxels into
 * a scratch document, merges the presegmented file into it as a mask, grows the marked border and
 * searches the resulting histogram for two peaks. Both files therefore have to be chosen first,
 * and m_Doc has to be set before init() and before an estimate, because the volume dimensions come
 * from it.
 */
#include "anatomy/dialogs/bridge_removal_dlg.h"

#include "anatomy/segmentation/intensity_histograms.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/dialog_watch.h"

#include <algorithm>
#include <new>

BridgeRemovalDlg::BridgeRemovalDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : BridgeRemovalDlgBase(parent, name, modal, flags)
{
    adjustSize();
    connect(GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowsePresegmentedFileBtn, &QPushButton::clicked, this, &BridgeRemovalDlg::slotSelectPresegmentedFile);
    connect(BrowseSourceFileBtn, &QPushButton::clicked, this, &BridgeRemovalDlg::slotSelectSourceFile);
    connect(EstimateBtn, &QPushButton::clicked, this, &BridgeRemovalDlg::slotEstimateGreyAndWhiteMatterPeaks);
    // Read only when an estimate runs, where it is passed on to the histogram computation.
    m_ShowHistogram->setChecked(true);
}

void BridgeRemovalDlg::init()
{
    if (!m_Doc)
        return;
    // The member keeps the full path for reading the file; the field shows the bare name and the
    // tooltip the whole path.
    m_PresegmentedFileName = m_Doc->FileName;
    m_PresegmentedFile->setToolTip(m_PresegmentedFileName);
    m_PresegmentedFile->setText(getFileNameFromFullFileName(m_PresegmentedFileName));
}

bool BridgeRemovalDlg::chooseVmr(QString& fileName, QLineEdit* field)
{
    enteringModalDlg();
    const QString chosen = chooseOpenFileName(this, QStringLiteral("Select VMR File"), getCurrentDir(),
                                              QStringLiteral("Anatomical 3D files (*.vmr)"));
    leavingModalDlg();
    // A cancelled box and a wrong extension end alike: member and field keep their earlier value.
    // Lower-casing lets "HEAD.VMR" pass.
    if (chosen.isEmpty() || getExtension(chosen).toLower() != QLatin1String("vmr"))
        return false;
    fileName = chosen;
    field->setToolTip(chosen);
    field->setText(getFileNameFromFullFileName(chosen));
    return true;
}

void BridgeRemovalDlg::slotSelectPresegmentedFile() { chooseVmr(m_PresegmentedFileName, m_PresegmentedFile); }

void BridgeRemovalDlg::slotSelectSourceFile() { chooseVmr(m_SourceFileName, m_SourceFile); }

void BridgeRemovalDlg::slotEstimateGreyAndWhiteMatterPeaks()
{
    if (m_PresegmentedFileName.isEmpty() || m_SourceFileName.isEmpty()) {
        showWarningMessageBox(
            QStringLiteral("ERROR: File name missing. You must specify both the presegmented and the original file!"));
        return;
    }
    if (!m_Doc)
        return;
    const int dimX = m_Doc->dimX(), dimY = m_Doc->dimY(), dimZ = m_Doc->DimZ;

    // The work happens in a scratch document of the same dimensions, so the
    // bound document's volume is never touched.
    CerebrixZnDoc work;
    work.TypeExtension = m_Doc->TypeExtension;
    work.ResolutionX = dimX;
    work.ResolutionY = dimY;
    work.DimZ = dimZ;
    VmrFileRecord source;
    VmrReadOptions options;
    options.scope = VmrReadScope::Voxels;
    options.refuseCrossCorrelation = true;
    // The scratch document already has the bound document's dimensions, and the voxel ranges below
    // run up to them, so the reader is told to expect exactly that size.
    options.expectDimX = dimX;
    options.expectDimY = dimY;
    options.expectDimZ = dimZ;
    QString why;
    try {
        if (!readVmrFile(m_SourceFileName, source, why, options)) {
            showWarningMessageBox(why);
            return;
        }
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return;
    }
    // Swapping hands the voxel buffer over without a second copy of the volume.
    work.VMRData.swap(source.voxels);
    showBusyCursor();

    work.mergeWithMask(m_PresegmentedFileName, 235, 240);
    work.markVoxelsInIntensityRange(240, 235, 235, 0, dimX - 1, 0, dimY - 1, 0, dimZ - 1);
    // Three passes when no dimension exceeds 256, otherwise six: 256 x 256 x 256 gets three, 512 x
    // 256 x 256 gets six.
    const int steps = (dimX <= 256 && dimY <= 256 && dimZ <= 256) ? 3 : 6;
    for (int i = 0; i < steps; ++i)
        work.dilateBorderAndCheckIntensity(226, 50, 240, nullptr, 1, 225, nullptr, false, false, 3000000);

    int raw[kHistogramBins], smoothed[kHistogramBins];
    // The -1 fill is a marker: if smoothed[0] is still negative after the call, no histogram was
    // made.
    std::fill_n(smoothed, kHistogramBins, -1);
    work.computeIntensityHistogramm(240, m_SourceFileName, raw, smoothed, m_ShowHistogram->isChecked());
    hideBusyCursor();
    if (smoothed[0] < 0)
        return;   // no histogram: the reason was shown; the fields stay

    int grey = 0, white = 0;
    const bool greyFound = findPeakInHistogram(40, 180, smoothed, kHistogramBins, grey);
    if (greyFound)
        m_GreyMatterIntensity->setText(QString::number(grey));
    else
        showWarningMessageBox(QStringLiteral("ERROR: Could not find peak in histogramm!"));
    const bool whiteFound = findPeakInHistogram(200, 40, smoothed, kHistogramBins, white);
    if (whiteFound)
        m_WhiteMatterIntensity->setText(QString::number(white));
    else
        showWarningMessageBox(QStringLiteral("ERROR: Could not find peak in histogramm!"));
    // The threshold is the midpoint in whole numbers: grey 100 and white 151 give 125. With one
    // peak missing, the other field is still updated but the threshold keeps its old text.
    if (greyFound && whiteFound)
        m_ThresholdIntensity->setText(QString::number((grey + white) / 2));
}

std::optional<BridgeRemovalRequest> openBridgeRemovalDlg(QWidget* parent, CerebrixZnDoc& doc)
{
    BridgeRemovalDlg dlg(parent, "BridgeRemovalDlg", true);
    dlg.m_Doc = &doc;
    // init() copies the file name from m_Doc and does nothing without it, so the assignment has to
    // come first.
    dlg.init();
    if (!runDialogOver(dlg, &doc).accepted())
        return std::nullopt;
    return BridgeRemovalRequest{dlg.m_PresegmentedFileName, dlg.m_SourceFileName, dlg.m_GreyMatterIntensity->text(),
                                dlg.m_WhiteMatterIntensity->text(), dlg.m_ThresholdIntensity->text()};
}
