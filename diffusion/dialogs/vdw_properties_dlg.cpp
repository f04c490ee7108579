/*
 * Shows the header values, gradient table and direction transformations of a document's linked VDW
 * data, and writes changed values back to a VDW file. The gradient controls are bundled in
 * m_gradients, which does the table work for this dialog. Edits stay in the controls until saveVDW
 * copies them into the document, makes sure the volumes are in memory, writes the file and links
 * it. Flipping the X axis and choosing a protocol change the document directly. The caller sets
 * the document before filling the two tabs.
 */
#include "diffusion/dialogs/vdw_properties_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/unsaved_results.h"
#include "diffusion/dialogs/diffusion_dialog_values.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "ui_vdw_properties_dlg.h"

VDWPropertiesDlg::VDWPropertiesDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::VDWPropertiesDlg>())
{
    Ui::VDWPropertiesDlg& u = *m_ui;
    u.setupUi(this);
    setModal(true);
    // The list is positional, so its order must match the members of m_gradients. It has to be in
    // place before setUp(), which works on these widgets.
    m_gradients = {u.GradientsTblWdg, u.BValueEd, u.FromVolSpBx, u.ToVolSpBx,
                   {u.XDirInterpretationCmBx, u.YDirInterpretationCmBx, u.ZDirInterpretationCmBx},
                   u.GradientsVerifiedOp};
    m_gradients.setUp();
    connect(u.QuitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(u.SaveVDWBtn, &QPushButton::clicked, this, &VDWPropertiesDlg::slotSaveVDW);
    connect(u.SaveVDWAsBtn, &QPushButton::clicked, this, &VDWPropertiesDlg::slotSaveVDWAs);
    connect(u.FlipXAxisBtn, &QPushButton::clicked, this, &VDWPropertiesDlg::slotFlipXAxis);
    connect(u.BrowseProtocolBtn, &QPushButton::clicked, this, &VDWPropertiesDlg::slotBrowseProtocolFile);
    connect(u.LoadGradientsBtn, &QPushButton::clicked, this, &VDWPropertiesDlg::loadDirectionsDescriptionData);
    connect(u.SaveGradientsBtn, &QPushButton::clicked, this, &VDWPropertiesDlg::saveDirectionsDescriptionData);
    connect(u.SetBValueToVolumesRangeBtn, &QPushButton::clicked, this, &VDWPropertiesDlg::setBValueForVolumesRange);
    connect(u.NrOfTransformationSpBx, &QSpinBox::valueChanged, this, &VDWPropertiesDlg::selectDirectionTransformation);
    u.DirectionsTransformationTbWdg->resizeColumnsToContents();
    u.DirectionsTransformationTbWdg->resizeRowsToContents();
}

VDWPropertiesDlg::~VDWPropertiesDlg() = default;

void VDWPropertiesDlg::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
}

void VDWPropertiesDlg::fillGeneralTab()
{
    if (!m_doc)
        return;
    Ui::VDWPropertiesDlg& u = *m_ui;
    const CerebrixZnDoc& d = *m_doc;
    u.CurrentVDWFileEd->setText(d.LinkedVDWFile);
    u.VDWWasBuildFromDMREd->setText(d.VTCSourceFMR);
    // The resolution box is written only when there is a text for the value; otherwise it keeps
    // what it shows.
    if (const QString res = vdwResolutionText(d.VTCResolution); !res.isEmpty())
        u.VoxelResolutionEd->setText(res);
    u.NrOfVolumesEd->setText(QString::number(d.VTCNrOfVolumes));
    u.LinkedProtocolFileNameEd->setText(d.protocolFileName);
    // Rows X, Y, Z: the header's third, first and second range.
    u.BoundingBoxXStartEd->setText(QString::number(d.VTCZStart));
    u.BoundingBoxXEndEd->setText(QString::number(d.VTCZEnd));
    u.BoundingBoxYStartEd->setText(QString::number(d.VTCXStart));
    u.BoundingBoxYEndEd->setText(QString::number(d.VTCXEnd));
    u.BoundingBoxZStartEd->setText(QString::number(d.VTCYStart));
    u.BoundingBoxZEndEd->setText(QString::number(d.VTCYEnd));
    u.VTCInTALSpaceEd->setText(d.VTCBoxIsCreationBox ? QStringLiteral("YES") : QStringLiteral("NO"));
}

void VDWPropertiesDlg::fillGradientsTable()
{
    if (!m_doc)
        return;
    Ui::VDWPropertiesDlg& u = *m_ui;
    m_gradients.fill(*m_doc, m_doc->VTCNrOfVolumes);
    m_gradients.verified->setChecked(m_doc->gradientDirectionsVerified);
    const int t = int(m_doc->VDWTransformations.size());
    u.NrOfTransformationSpBx->setEnabled(t > 0);
    u.NameOfTransformationEd->setEnabled(t > 0);
    u.DirectionsTransformationTbWdg->setEnabled(t > 0);
    if (t > 0) {
        // setRange and setValue could emit valueChanged and run selectDirectionTransformation
        // early. The signal is blocked and the slot called once by hand, which also covers a box
        // already at 1, where setValue would emit nothing.
        const QSignalBlocker block(u.NrOfTransformationSpBx);
        u.NrOfTransformationSpBx->setRange(1, t);
        u.NrOfTransformationSpBx->setValue(1);
        selectDirectionTransformation(1);
    }
    u.DirectionsTransformationTbWdg->resizeColumnsToContents();
    u.DirectionsTransformationTbWdg->resizeRowsToContents();
}

void VDWPropertiesDlg::selectDirectionTransformation(int n)
{
    if (!m_doc)
        return;
    // The spin box counts from 1, the vector from 0. A value of 0 gives -1 and is turned away by
    // the range test, as is a number past the end.
    const int k = n - 1;
    if (k < 0 || k >= int(m_doc->VDWTransformations.size()))
        return;
    const VdwTransformation& t = m_doc->VDWTransformations[size_t(k)];
    m_ui->NameOfTransformationEd->setText(t.Name);
    // Of the other types just the name is shown; the 3 by 3 table is filled for type 1.
    if (t.Type != 1)
        return;
    // The matrix is stored row by row: row 1, column 2 is element 3 * 1 + 2 = 5. The table takes
    // ownership of the new items and deletes those they replace.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_ui->DirectionsTransformationTbWdg->setItem(
                r, c, new QTableWidgetItem(QString::number(double(t.Matrix[size_t(3 * r + c)]), 'g', 6)));
}

void VDWPropertiesDlg::setBValueForVolumesRange()
{
    // Changes the table alone; the document gets the b-values when copyGradientsTableToDoc runs.
    m_gradients.setBValueForVolumesRange();
}

void VDWPropertiesDlg::loadDirectionsDescriptionData()
{
    // The document supplies the number of volumes, which the helper is given along with the file
    // dialog's parent.
    if (m_doc)
        m_gradients.loadGRB(this, m_doc->VTCNrOfVolumes);
}

void VDWPropertiesDlg::saveDirectionsDescriptionData()
{
    if (m_doc)
        m_gradients.saveGRB(this, m_doc->VTCNrOfVolumes);
}

void VDWPropertiesDlg::copyGradientsTableToDoc()
{
    if (m_doc)
        m_gradients.copyTo(*m_doc, m_doc->VTCNrOfVolumes);
}

// Writes the VDW file and returns whether that worked; an empty name means the file now linked.
// The document is updated from the controls before writing, so those changes stay in it even when
// reading or writing fails.
bool VDWPropertiesDlg::saveVDW(QString fileName)
{
    if (!m_doc)
        return false;
    if (fileName.isEmpty())
        fileName = m_doc->LinkedVDWFile;
    copyGradientsTableToDoc();
    m_doc->protocolFileName = m_ui->LinkedProtocolFileNameEd->text();
    showBusyCursor();
    // Data held by reference have no volumes in memory, so they are read before the file is
    // written. This matters most when the target is the linked file itself, the one source of
    // those volumes. If the read fails, nothing is written.
    if (m_doc->VTCData.empty() && !m_doc->readOnlyDataOfLinkedVDW()) {
        hideBusyCursor();
        return false;
    }
    const bool saved = m_doc->saveVDWFile(fileName);
    hideBusyCursor();
    if (saved) {
        m_doc->LinkedVDWFile = fileName;   // the file now written is the linked one
        (void)m_doc->readLinkedVDWFile(true);
    }
    return saved;
}

void VDWPropertiesDlg::closeSaved()
{
    // The dialog is closed before the main window refreshes its other dialogs, which then show the
    // newly linked file.
    reject();
    if (CerebrixZn* main = cxznMainWnd())
        main->updateDlgsAfterLoad();
}

void VDWPropertiesDlg::slotSaveVDW()
{
    // The empty name selects the linked file as the target.
    saveVDW(QString());
    closeSaved();
}

void VDWPropertiesDlg::slotSaveVDWAs()
{
    if (!m_doc)
        return;
    QString name = chooseSaveFileName(this, QStringLiteral("Save VDW File"), m_doc->LinkedVTCFile,
                                      QStringLiteral("3D-aligned diffusion weighted files (*.vdw)"));
    if (name.isEmpty())
        return;
    // The extension is settled before saving, because saveVDW makes this exact name the document's
    // new link.
    saveVDW(withFileExtension(name, QStringLiteral("vdw")));
    closeSaved();
}

// Flips the volumes in memory and writes no file. A following save finds VTCData filled, skips
// reading from disk and so writes the flipped data; pressing the button again flips once more.
void VDWPropertiesDlg::slotFlipXAxis()
{
    if (!m_doc)
        return;
    showBusyCursor();
    // Data held by reference are read first, as a save does.
    if (m_doc->VTCData.empty())
        (void)m_doc->readOnlyDataOfLinkedVDW();
    // Tested again because the read can fail, and then there is nothing to flip.
    if (!m_doc->VTCData.empty())
        m_doc->flipXAxisVTC();
    hideBusyCursor();
}

void VDWPropertiesDlg::slotBrowseProtocolFile()
{
    if (!m_doc)
        return;
    const QString folder = selectPath(m_doc->FileName);
    QString name = chooseOpenFileName(this, QStringLiteral("Select Reference PRT File"), folder,
                                      QStringLiteral("Stimulation protocol files (*.prt)"));
    if (name.isEmpty())
        return;
    // When the replacement is not granted, the box and the document keep their protocol. The
    // returned object also does the loading at the end.
    const ProtocolReplace replace = mayReplaceDocumentProtocol(m_doc.data());
    if (!replace)
        return;
    // Slashes are unified first because the folders are compared as plain text.
    convertWinDirSlashes2UnixSlashes(name);
    // A protocol beside the document is kept by bare name: with the document in /data/s1,
    // /data/s1/run.prt becomes run.prt, while /data/prt/run.prt keeps its path.
    if (!folder.isEmpty() && selectPath(name) == folder)
        name = getFileNameFromFullFileName(name);
    m_ui->LinkedProtocolFileNameEd->setText(name);
    // This entry is shown in the box but not loaded; the document's protocol name stays until
    // saveVDW copies the box.
    if (name == QLatin1String("<none>"))
        return;
    // The name is set before loading, since the load call is not given one.
    m_doc->protocolFileName = name;
    (void)replace.loadStimulationProtocol(false);
}
