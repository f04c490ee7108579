/*
 * Drives the diffusion analysis of one document: its slots read the controls, call a document
 * operation and, where that can change what is possible next, let checkAvailableActions set the
 * buttons again. The linked VDW data are either referenced on disk or held in memory, described by
 * VTCLinked, VTCData and LinkedVDWFile, which the browse and radio button slots change together.
 * Estimating tensors leads straight on to saving them. The document is held in a QPointer, so
 * slots that use it test it first.
 */
#include "diffusion/dialogs/vdw_analysis_dlg.h"

#include "app/cerebrix_zn.h"
#include "diffusion/dialogs/diffusion_dialog_values.h"
#include "diffusion/dialogs/gradient_table_widgets.h"
#include "diffusion/tensor_volume.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/glm_publish.h"
#include "spatial/vtc_file.h"
#include "ui_vdw_analysis_dlg.h"

#include <QDir>

namespace {

const char kNoTensors[] = "INFO - No tensor volume available for saving. Estimate tensors and then try again.";

}  // namespace

VDWAnalysisDlg::VDWAnalysisDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::VDWAnalysisDlg>())
{
    Ui::VDWAnalysisDlg& u = *m_ui;
    u.setupUi(this);
    setModal(true);
    // Together these calls make the dialog resizable, from the layout's minimum size up to 32000
    // pixels either way, replacing size limits the form may have set.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setMinimumSize(layout()->minimumSize());
    setMaximumSize(32000, 32000);
    connect(u.LoadTensorsBtn, &QPushButton::clicked, this, &VDWAnalysisDlg::loadTensors);
    connect(u.SaveTensorsBtn, &QPushButton::clicked, this, &VDWAnalysisDlg::saveTensors);
    connect(u.EstimateTensorsBtn, &QPushButton::clicked, this, &VDWAnalysisDlg::estimateTensors);
    connect(u.BrowseMaskFileBtn, &QPushButton::clicked, this, &VDWAnalysisDlg::browseMaskFile);
    connect(u.IntensityBasedMaskingOp, &QCheckBox::stateChanged, this, &VDWAnalysisDlg::useIntensityMasking);
    connect(u.ExportTVLBtn, &QPushButton::clicked, this, &VDWAnalysisDlg::exportTensorsToStrandix);
    connect(u.BrowseVDWBtn, &QPushButton::clicked, this, &VDWAnalysisDlg::browseVDWFile);
    // The radio buttons are connected through clicked, which a setChecked call does not emit.
    // checkAvailableActions can therefore set them without starting another read of the VDW file.
    connect(u.UseReferenceToVDWOp, &QRadioButton::clicked, this, &VDWAnalysisDlg::useReferenceToVDW);
    connect(u.LoadVDWInMemoryOp, &QRadioButton::clicked, this, &VDWAnalysisDlg::loadVDWInMemory);
    connect(u.CalculateMDMapBtn, &QPushButton::clicked, this, &VDWAnalysisDlg::calculateMDMap);
    connect(u.CalculateFAMapBtn, &QPushButton::clicked, this, &VDWAnalysisDlg::calculateFAMap);
    connect(u.CalculateDirectionColorMapBtn, &QPushButton::clicked, this,
            &VDWAnalysisDlg::calculateMainDirectionColorMap);
    connect(u.CallVDWPropertiesDlgBtn, &QPushButton::clicked, this, &VDWAnalysisDlg::callVDWPropertiesDlg);
    connect(u.QuitBtn, &QPushButton::clicked, this, &QDialog::reject);
    u.ExcludeIntensityThreshSpBx->setValue(100);
    // stateChanged is not emitted for the initial state, so the threshold controls are brought in
    // line with the check box here. The argument is ignored; the slot reads the box itself.
    useIntensityMasking(0);
}

VDWAnalysisDlg::~VDWAnalysisDlg() = default;

void VDWAnalysisDlg::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
}

// Needs setDocument first; without a document it leaves the controls alone. A repeated call puts
// the two direction colour options back to their defaults.
void VDWAnalysisDlg::prepareDlg()
{
    if (!m_doc)
        return;
    m_ui->VDWFileNameEd->setText(m_doc->LinkedVDWFile);
    m_ui->DDTFileNameEd->setText(m_doc->ddtFileName);
    m_ui->ShowTwoLargestColorComponentsOp->setChecked(true);
    m_ui->WeightComponentsWithFAOp->setChecked(true);
    checkAvailableActions();
}

void VDWAnalysisDlg::checkAvailableActions()
{
    if (!m_doc)
        return;
    Ui::VDWAnalysisDlg& u = *m_ui;
    // The state follows from four facts: data linked, volumes in memory, a VDW file named, tensors
    // present. Call this again after changing one of them, or the buttons show the old state.
    const VDWAnalysisEnabling e = vdwAnalysisEnabling(m_doc->VTCLinked, !m_doc->VTCData.empty(),
                                                      !m_doc->LinkedVDWFile.isEmpty(), bool(m_doc->tensorVolume));
    u.UseReferenceToVDWOp->setChecked(e.referenceOn);
    u.LoadVDWInMemoryOp->setChecked(e.inMemoryOn);
    u.EstimateTensorsBtn->setEnabled(e.estimate);
    for (QWidget* w : std::initializer_list<QWidget*>{u.SaveTensorsBtn, u.ExportTVLBtn, u.MapCalculationsGrpBx,
                                                      u.VisualizeDirectionOfPrimaryEigenvectorGrpBx})
        w->setEnabled(e.tensorActions);
    // Tensors can be loaded from file whatever the state of the VDW data.
    u.LoadTensorsBtn->setEnabled(true);
}

void VDWAnalysisDlg::useIntensityMasking(int)
{
    enableIntensityThreshold(m_ui->IntensityBasedMaskingOp->isChecked(), m_ui->ExcludeIntensityThreshSpBx,
                             m_ui->ExcludeThresholdLbl);
}

void VDWAnalysisDlg::estimateTensors()
{
    if (!m_doc)
        return;
    const bool useMask = m_ui->UseMaskFileOp->isChecked();
    // With the mask option off an empty name is passed, so a file name still standing in the box
    // has no effect.
    setGlmMaskFile(*m_doc, useMask ? m_ui->MaskFileNameEd->text() : QString());
    const int threshold =
        estimationThreshold(m_ui->IntensityBasedMaskingOp->isChecked(), m_ui->ExcludeIntensityThreshSpBx->value());
    // After a successful estimate the DDT box gets a name derived from the linked VDW file, or
    // from the document's own file when none is linked. It must be set before saveTensors, which
    // hands that box to the saving helper.
    if (estimateTensorsOf(*m_doc, useMask, threshold)) {
        const QString data = m_doc->LinkedVDWFile.isEmpty() ? m_doc->FileName : m_doc->LinkedVDWFile;
        m_ui->DDTFileNameEd->setText(tensorFileNameFor(data, QStringLiteral("untitled.ddt")));
        saveTensors();
    }
}

void VDWAnalysisDlg::saveTensors()
{
    if (m_doc && saveTensorsOfDialog(this, *m_doc, m_ui->DDTFileNameEd))
        checkAvailableActions();
}

void VDWAnalysisDlg::loadTensors()
{
    // The controls are updated only after a successful load; otherwise they stay as they are.
    if (m_doc && loadTensorsOfDialog(this, *m_doc, m_ui->DDTFileNameEd, true))
        checkAvailableActions();
}

void VDWAnalysisDlg::exportTensorsToStrandix()
{
    if (!m_doc)
        return;
    // The slot is public and can be called without its button, so the presence of tensors is
    // tested here too, before a file name is asked for.
    if (!m_doc->tensorVolume) {
        showInfoMessageBox(QString::fromLatin1(kNoTensors));
        return;
    }
    QString name = chooseSaveFileName(this, QStringLiteral("Save TVL File"), getCurrentDir(),
                                      QStringLiteral("Diagonalized Diffusion Tensor files for Strandix (*.tvl)"));
    if (name.isEmpty())
        return;
    name = withFileExtension(name, QStringLiteral("tvl"));
    // Changes the working directory of the whole process, so relative paths used later resolve
    // against the chosen folder.
    QDir::setCurrent(getPathFromFullFileName(name));
    showBusyCursor();
    m_doc->saveDiffusionTensors(name, true);
    hideBusyCursor();
}

void VDWAnalysisDlg::browseMaskFile()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Select MSK File"), getCurrentDir(),
                                            QStringLiteral("Volume mask files (*.msk)"));
    // An empty name, as from a cancelled choice, clears the box and switches the mask option off;
    // a chosen file switches it on.
    m_ui->MaskFileNameEd->setText(name);
    m_ui->UseMaskFileOp->setChecked(!name.isEmpty());
}

void VDWAnalysisDlg::browseVDWFile()
{
    if (!m_doc)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Select VDW File"), getCurrentDir(),
                                            QStringLiteral("3D-aligned diffusion weighted files (*.vdw)"));
    if (name.isEmpty())
        return;
    // The new file's header is read first; the old link and data stay when it cannot be.
    VtcFileRecord header;
    QString why;
    if (!readVtcFile(name, true, false, header, why)) {
        showWarningMessageBox(why);
        return;
    }
    m_doc->LinkedVDWFile = name;
    // The new link takes the mode the radio buttons show. The old volumes and their count are
    // dropped before the read, so they cannot be taken for data of the new file.
    m_doc->VTCLinked = m_ui->UseReferenceToVDWOp->isChecked();
    m_doc->VTCData.clear();
    m_doc->VTCNrOfVolumes = 0;
    if (m_doc->readLinkedVDWFile(false))
        m_ui->VDWFileNameEd->setText(name);
    checkAvailableActions();
}

// Switches from data in memory to a reference on disk. It does nothing when no VDW file is linked
// or the data are already referenced.
void VDWAnalysisDlg::useReferenceToVDW()
{
    if (!m_doc || m_doc->LinkedVDWFile.isEmpty() || m_doc->VTCLinked)
        return;
    m_doc->VTCData.clear();
    // clear() alone keeps the capacity; shrink_to_fit asks for the memory back, which matters for
    // a whole diffusion series.
    m_doc->VTCData.shrink_to_fit();
    m_doc->VTCNrOfVolumes = 0;
    m_doc->VTCLinked = true;
    (void)m_doc->readLinkedVDWFile(true);
    checkAvailableActions();
}

void VDWAnalysisDlg::loadVDWInMemory()
{
    // Skipped when the volumes are already in memory. Data marked as not linked but empty are
    // still read, so a click can repeat a load that brought nothing.
    if (!m_doc || m_doc->LinkedVDWFile.isEmpty() || (!m_doc->VTCLinked && !m_doc->VTCData.empty()))
        return;
    m_doc->VTCLinked = false;
    (void)m_doc->readLinkedVDWFile(false);
    checkAvailableActions();
}

void VDWAnalysisDlg::calculateMDMap()
{
    if (!m_doc)
        return;
    // The map is computed by the document from its own data; no value of the dialog enters, and no
    // button changes state afterwards.
    showBusyCursor();
    m_doc->computeMeanDiffusivityMap();
    hideBusyCursor();
}

void VDWAnalysisDlg::calculateFAMap()
{
    if (!m_doc)
        return;
    showBusyCursor();
    m_doc->computeFractionalAnisotropyMap();
    hideBusyCursor();
}

void VDWAnalysisDlg::calculateMainDirectionColorMap()
{
    if (!m_doc)
        return;
    // The mode is the number of the option: 1 for the largest component alone, 2 for the two
    // largest, 3 when neither button is checked. With the settings of prepareDlg this gives mode 2
    // with FA weighting.
    const int mode = m_ui->ShowOnlyMaxDirColorComponentOp->isChecked()    ? 1
                     : m_ui->ShowTwoLargestColorComponentsOp->isChecked() ? 2
                                                                            : 3;
    showBusyCursor();
    m_doc->computeDirectionColorMap(mode, m_ui->WeightComponentsWithFAOp->isChecked());
    hideBusyCursor();
}

void VDWAnalysisDlg::callVDWPropertiesDlg()
{
    if (CerebrixZn* main = cxznMainWnd())
        main->slotVDWProperties();
    // The document is tested after the other dialog has run, because it may have been closed
    // meanwhile. Its linked file can also have changed there, since saving under a new name
    // relinks it, so the name and the buttons are refreshed.
    if (!m_doc)
        return;
    m_ui->VDWFileNameEd->setText(m_doc->LinkedVDWFile);
    checkAvailableActions();
}
