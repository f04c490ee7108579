/*
 * Shows the header values of a linked VTC, checks the edits and writes the VTC back. The command
 * function fills the dialog, runs it modally and, once accepted, copies the fields into the
 * document and saves. One parser serves Save, Save As and the final copy, so all three accept the
 * same input. Save As only records a file name and then takes the same way out as Save. The dialog
 * holds its document through a QPointer, which turns null if the document is destroyed meanwhile.
 */
#include "preprocessing/dialogs/vtc_properties_dlg.h"
#include "app/unsaved_results.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/dialogs/filter_units.h"
#include "spatial/vtc_file.h"
#include "foundation/dialog_watch.h"

#include <QDir>

#include <cmath>

namespace {

// Holds parsed fields until all have passed, so that a bad entry cannot leave the document half
// changed.
struct HeaderValues
{
    float tr = 0.0f;
    float delta = 0.0f;
    float tau = 0.0f;
    int segmentSize = 0;
    int segmentOffset = 0;
};

// Parses all fields first and then reports the first problem in the order TR, response function,
// segments. After false, v may be partly filled and why holds the message to show.
bool readHeaderValues(const VTCPropertiesDlg& dlg, HeaderValues& v, QString& why)
{
    bool okTR = false, okDelta = false, okTau = false, okSize = false, okOffset = false;
    v.tr = dlg.m_TR->text().trimmed().toFloat(&okTR);
    v.delta = dlg.m_HRFDelta->text().trimmed().toFloat(&okDelta);
    v.tau = dlg.m_HRFTau->text().trimmed().toFloat(&okTau);
    v.segmentSize = dlg.m_SegmentationSize->text().trimmed().toInt(&okSize);
    v.segmentOffset = dlg.m_SegmentationOffset->text().trimmed().toInt(&okOffset);
    // toFloat() accepts "nan" and "inf". The negated comparison catches nan, for which v.tr > 0 is
    // false, and isfinite() catches infinity.
    if (!okTR || !(v.tr > 0.0f) || !std::isfinite(v.tr)) {
        why = QStringLiteral("ERROR: The TR must be a number above 0 (ms).");
        return false;
    }
    if (!okDelta || !okTau || !std::isfinite(v.delta) || !std::isfinite(v.tau)) {
        why = QStringLiteral("ERROR: Delta and Tau of the hemodynamic response function must be numbers.");
        return false;
    }
    // toInt() fails on fractions, so "2.5" is refused here instead of being cut to 2.
    if (!okSize || !okOffset) {
        why = QStringLiteral("ERROR: The time segment size and offset must be whole numbers.");
        return false;
    }
    return true;
}

}  // namespace

VTCPropertiesDlg::VTCPropertiesDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(SaveVTCBtn, &QPushButton::clicked, this, &VTCPropertiesDlg::accept);
    connect(SaveVTCAsBtn, &QPushButton::clicked, this, &VTCPropertiesDlg::slotSaveVTCAs);
    connect(QuitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(FlipXAxisBtn, &QPushButton::clicked, this, &VTCPropertiesDlg::slotFlipXAxis);
    connect(BrowseProtocolBtn, &QPushButton::clicked, this, &VTCPropertiesDlg::slotBrowseProtocolFile);
}

void VTCPropertiesDlg::fillFromDocument(const CerebrixZnDoc& doc)
{
    m_CurrentVTCFile->setText(doc.LinkedVTCFile);
    m_VTCWasBuildFromFMR->setText(doc.VTCSourceFMR);
    m_LinkedProtocolFileName->setText(doc.protocolFileName);
    m_TR->setText(fieldText(doc.TR));
    m_ShiftPredsValue->setValue(doc.HemoDelay);   // the spin box keeps it inside -99..99
    m_HRFDelta->setText(fieldText(doc.HemoDelta));
    m_HRFTau->setText(fieldText(doc.HemoTau));
    m_VoxelResolution->setText(QStringLiteral("%1x%1x%1").arg(doc.VTCResolution));
    m_SegmentationSize->setText(QString::number(doc.SegmentSize));
    m_SegmentationOffset->setText(QString::number(doc.SegmentOffset));
    m_NrOfVolumes->setText(QString::number(doc.VTCNrOfVolumes));
    // The header's fifth and sixth values are the X range, the first two Y, the next two Z.
    m_BoundingBoxXStart->setText(QString::number(doc.VTCZStart));
    m_BoundingBoxXEnd->setText(QString::number(doc.VTCZEnd));
    // The axes are rotated by name: a document VTCXStart of 57 appears as the Y start, and
    // VTCYStart as the Z start.
    m_BoundingBoxYStart->setText(QString::number(doc.VTCXStart));
    m_BoundingBoxYEnd->setText(QString::number(doc.VTCXEnd));
    m_BoundingBoxZStart->setText(QString::number(doc.VTCYStart));
    m_BoundingBoxZEnd->setText(QString::number(doc.VTCYEnd));
    m_VTCInTALSpace->setText(doc.VTCBoxIsCreationBox ? QStringLiteral("YES") : QStringLiteral("NO"));
}

bool VTCPropertiesDlg::valuesToDocument(CerebrixZnDoc& doc, QString& why) const
{
    HeaderValues v;
    if (!readHeaderValues(*this, v, why))
        return false;
    // Copying begins only after each field has parsed. The protocol name is not among these
    // values; the command copies it itself.
    doc.TR = v.tr;
    doc.HemoDelay = m_ShiftPredsValue->value();
    doc.HemoDelta = v.delta;
    doc.HemoTau = v.tau;
    doc.SegmentSize = v.segmentSize;
    doc.SegmentOffset = v.segmentOffset;
    return true;
}

// Checks only and keeps the dialog open on a bad value. The parsed numbers are dropped, as
// valuesToDocument() reads the fields again after closing.
void VTCPropertiesDlg::accept()
{
    HeaderValues v;
    QString why;
    if (!readHeaderValues(*this, v, why)) {
        showWarningMessageBox(why, this);
        return;
    }
    QDialog::accept();
}

void VTCPropertiesDlg::slotSaveVTCAs()
{
    HeaderValues v;
    QString why;
    if (!readHeaderValues(*this, v, why)) {   // ask for a name only when the values can be saved
        showWarningMessageBox(why, this);
        return;
    }
    // The two modal calls enclose the file dialog as a pair, so the empty-name return must come
    // after the second one.
    enteringModalDlg();
    QString name = chooseSaveFileName(this, QStringLiteral("Save VTC File"), document ? document->LinkedVTCFile : QString(),
                                      QStringLiteral("Volume time course files (*.vtc)"));
    leavingModalDlg();
    if (name.isEmpty())
        return;
    // "run1" becomes "run1.vtc" while "run1.VTC" stays. This happens before the overwrite
    // question, so that it asks about the file that will really be written.
    if (getExtension(name).toLower() != QLatin1String("vtc"))
        name += QStringLiteral(".vtc");
    if (!checkOverwrite(name))
        return;
    // Set only once the name is final, because a non-empty value tells the command to link the
    // document to this file.
    saveAsFileName = name;
    accept();
}

void VTCPropertiesDlg::slotFlipXAxis()
{
    if (!document)
        return;
    showBusyCursor();
    document->flipXAxisVTC();
    hideBusyCursor();
}

void VTCPropertiesDlg::slotBrowseProtocolFile()
{
    if (!document)
        return;
    QString name = chooseOpenFileName(this, QStringLiteral("Select Reference PRT File"), document->ProjectFolder,
                                      QStringLiteral("Stimulation protocol files (*.prt)"));
    if (name.isEmpty())
        return;
    // Asked before anything changes, and kept because the same object performs the loading below.
    const ProtocolReplace replace = mayReplaceDocumentProtocol(document.data());
    if (!replace)
        return;
    // Slashes are unified first so that the folder comparison can match. A protocol inside the
    // project folder is then stored by its bare file name, others with their path.
    convertWinDirSlashes2UnixSlashes(name);
    if (selectPath(name) == document->ProjectFolder)
        name = getFileNameFromFullFileName(name);
    m_LinkedProtocolFileName->setText(name);
    if (name.isEmpty() || name == QLatin1String("<none>"))
        return;
    // The load call takes no file name, so the document must hold the new one beforehand.
    document->protocolFileName = name;
    (void)replace.loadStimulationProtocol(false);
}

bool runVTCPropertiesCommand(QWidget* parent, CerebrixZnDoc* doc)
{
    setStatusBarString(QStringLiteral(" Inspect and modify properties of linked VTC file..."));
    if (!doc || !isDocumentKind(doc->TypeExtension, DocumentKind::VMR)) {
        showInfoMessageBox(QStringLiteral("INFO: No VMR/VTC project selected."));
        return false;
    }
    if (doc->VTCNrOfVolumes <= 0) {
        showInfoMessageBox(QStringLiteral("INFO: No VTC file linked to VMR project."));
        return false;
    }
    VTCPropertiesDlg dlg(parent);
    dlg.setObjectName(QStringLiteral("VTCPropertiesDlg"));
    dlg.setModal(true);
    dlg.document = doc;
    dlg.SaveVTCBtn->setFocus();
    const QString folder = getPathFromFullFileName(doc->LinkedVTCFile);
    // Changes the working directory of the whole process, and it is not set back when the dialog
    // closes.
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    dlg.fillFromDocument(*doc);
    dlg.saveAsFileName.clear();
    // Accepting is not enough: doc is a raw pointer, and only dlg.document can tell that the
    // object behind it still exists.
    if (!runDialogOver(dlg, doc).accepted() || !dlg.document)
        return false;
    showBusyCursor();
    QString why;
    bool written = false;
    // The order of this chain matters. Header values come first, then voxel data not yet in memory
    // is read while LinkedVTCFile still names the old file, and only after that may Save As change
    // the name.
    if (!dlg.valuesToDocument(*doc, why)) {
        showWarningMessageBox(why);   // accept() has refused these already
    } else if (doc->VTCData.empty() && !doc->readOnlyDataOfLinkedVTC()) {
        // the reader has said why
    } else {
        doc->protocolFileName = dlg.m_LinkedProtocolFileName->text();
        if (!dlg.saveAsFileName.isEmpty()) {
            QString name = dlg.saveAsFileName;
            convertWinDirSlashes2UnixSlashes(name);
            doc->LinkedVTCFile = name;
        }
        written = doc->saveVTCFile(doc->LinkedVTCFile);
        // The open dialogs are refreshed whether or not the file could be written, since the
        // document's values have changed either way.
        if (g_DocumentHooks.updateDlgsAfterLoad)
            g_DocumentHooks.updateDlgsAfterLoad();
        // The header just written is read back to take over its size; a failure here does not
        // alter the result of the command.
        VtcFileRecord header;
        if (written && readVtcFile(doc->LinkedVTCFile, false, false, header, why))
            doc->VTCHeaderSize = int(header.HeaderSize);
    }
    hideBusyCursor();
    return written;
}
