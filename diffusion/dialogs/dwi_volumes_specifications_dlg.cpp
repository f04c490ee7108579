/*
 * Lets the user complete a project's diffusion data: gradient table, b-values, b0 display volume
 * and tensors. The opener at the end hands the dialog a document, fills it with prepareDlg and
 * runs it modally; OK copies the table back. The table lives in the widgets wrapped by m_gradients
 * until copyTableInDocData writes it, whereas tensor work, maps and the choice of a display volume
 * act on the document at once. The document is held through a guarded pointer, so slots that use
 * it test it first.
 */
#include "diffusion/dialogs/dwi_volumes_specifications_dlg.h"

#include "diffusion/dialogs/diffusion_dialog_values.h"
#include "diffusion/dialogs/gradient_table_widgets.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/dialogs/dmr_properties_dlg.h"
#include "preprocessing/dialogs/project_properties_common.h"
#include "ui_dwi_volumes_specifications_dlg.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/time_course_movie_dlg.h"
#include "foundation/dialog_watch.h"

#include <QDir>

DWIVolumesSpecificationsDlg::DWIVolumesSpecificationsDlg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::DWIVolumesSpecificationsDlg>())
{
    Ui::DWIVolumesSpecificationsDlg& u = *m_ui;
    u.setupUi(this);
    setModal(true);
    layout()->setContentsMargins(16, 14, 16, 10);
    layout()->setSpacing(12);
    // The hint is taken after the margins and spacing are set, so the minimum size includes them.
    // The large maximum leaves the dialog resizable.
    setMinimumSize(minimumSizeHint());
    setMaximumSize(32000, 32000);
    // The table helper works on these widgets directly, so they must exist first (setupUi) and be
    // handed over before setUp runs.
    m_gradients = {u.GradientsTblWdg, u.BValueEd, u.FromVolSpBx, u.ToVolSpBx,
                   {u.XDirInterpretationCmBx, u.YDirInterpretationCmBx, u.ZDirInterpretationCmBx},
                   u.GradientsVerifiedOp};
    m_gradients.setUp();
    u.ExcludeIntensityThreshSpBx->setValue(100);
    // The check box reports only changes of state, so the slot is called once by hand to bring the
    // threshold field in line with the initial state.
    useIntensityMasking(0);
    connect(u.OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(u.CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(u.LoadGradientsBtn, &QPushButton::clicked, this, &DWIVolumesSpecificationsDlg::loadDirectionsDescriptionData);
    connect(u.SaveGradientsBtn, &QPushButton::clicked, this, &DWIVolumesSpecificationsDlg::saveDirectionsDescriptionData);
    connect(u.SetBValueToVolumesRangeBtn, &QPushButton::clicked, this,
            &DWIVolumesSpecificationsDlg::setBValueForVolumesRange);
    connect(u.EstimateTensorsBtn, &QPushButton::clicked, this, &DWIVolumesSpecificationsDlg::estimateTensors);
    connect(u.LoadTensorsBtn, &QPushButton::clicked, this, &DWIVolumesSpecificationsDlg::loadTensors);
    connect(u.SaveTensorsBtn, &QPushButton::clicked, this, &DWIVolumesSpecificationsDlg::saveTensors);
    connect(u.IntensityBasedMaskingOp, &QCheckBox::stateChanged, this, &DWIVolumesSpecificationsDlg::useIntensityMasking);
    connect(u.CalculateMDMapBtn, &QPushButton::clicked, this, &DWIVolumesSpecificationsDlg::calculateMDMap);
    connect(u.CalculateFAMapBtn, &QPushButton::clicked, this, &DWIVolumesSpecificationsDlg::calculateFAMap);
    connect(u.InspectVolumesBtn, &QPushButton::clicked, this, &DWIVolumesSpecificationsDlg::callTimeCourseMovieDlg);
}

// Defined here, where the generated form class is complete; the header only forward-declares it,
// and unique_ptr needs the full type to delete it.
DWIVolumesSpecificationsDlg::~DWIVolumesSpecificationsDlg() = default;

void DWIVolumesSpecificationsDlg::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
}

// Needs setDocument first; without a document the widgets keep what they had.
void DWIVolumesSpecificationsDlg::prepareDlg()
{
    if (!m_doc)
        return;
    fillGradientsTable();
    // Unticked however the document stands: the user confirms the table each time.
    m_ui->GradientsVerifiedOp->setChecked(false);
    // DisplayVolume counts from 0, the field from 1: volume 0 is shown as "1".
    m_ui->DisplayVolumeEd->setText(QString::number(m_doc->DisplayVolume + 1));
    m_ui->DDTFileEd->setText(m_doc->ddtFileName);
    checkAvailableActions();
}

void DWIVolumesSpecificationsDlg::fillGradientsTable()
{
    if (m_doc)
        m_gradients.fill(*m_doc, m_doc->NrOfVolumes);
}

// Saving and the map group need a tensor volume in the document; without a document both are off.
void DWIVolumesSpecificationsDlg::checkAvailableActions()
{
    const bool tensors = m_doc && m_doc->tensorVolume;
    m_ui->SaveTensorsBtn->setEnabled(tensors);
    m_ui->MapCalculationsGrpBx->setEnabled(tensors);
}

void DWIVolumesSpecificationsDlg::copyTableInDocData()
{
    if (m_doc)
        m_gradients.copyTo(*m_doc, m_doc->NrOfVolumes);
}

// A table that loads successfully goes into the document immediately, not just on OK, so Cancel
// does not take it back.
void DWIVolumesSpecificationsDlg::loadDirectionsDescriptionData()
{
    if (m_doc && m_gradients.loadGRB(this, m_doc->NrOfVolumes))
        copyTableInDocData();
}

void DWIVolumesSpecificationsDlg::saveDirectionsDescriptionData()
{
    if (m_doc)
        m_gradients.saveGRB(this, m_doc->NrOfVolumes);
}

// Changes table cells only; the document gets the new b-values when the table is next copied.
void DWIVolumesSpecificationsDlg::setBValueForVolumesRange()
{
    m_gradients.setBValueForVolumesRange();
}

// The state argument is ignored and the box itself is read, which is why the constructor can pass
// 0.
void DWIVolumesSpecificationsDlg::useIntensityMasking(int)
{
    enableIntensityThreshold(m_ui->IntensityBasedMaskingOp->isChecked(), m_ui->ExcludeIntensityThreshSpBx,
                             m_ui->ExcludeThresholdLbl);
}

void DWIVolumesSpecificationsDlg::estimateTensors()
{
    if (!m_doc)
        return;
    // With masking off the spin box value is ignored and the threshold becomes -1.
    const int threshold =
        estimationThreshold(m_ui->IntensityBasedMaskingOp->isChecked(), m_ui->ExcludeIntensityThreshSpBx->value());
    if (estimateTensorsOf(*m_doc, false, threshold)) {
        // The name field is set before saveTensors because that reads it: a project "scan.dmr"
        // proposes "scan.ddt", a project without a name "untitled_dmr.ddt".
        m_ui->DDTFileEd->setText(tensorFileNameFor(m_doc->FileName, QStringLiteral("untitled_dmr.ddt")));
        saveTensors();
    }
}

void DWIVolumesSpecificationsDlg::saveTensors()
{
    if (m_doc && saveTensorsOfDialog(this, *m_doc, m_ui->DDTFileEd))
        checkAvailableActions();
}

void DWIVolumesSpecificationsDlg::loadTensors()
{
    if (m_doc && loadTensorsOfDialog(this, *m_doc, m_ui->DDTFileEd, false))
        checkAvailableActions();
}

void DWIVolumesSpecificationsDlg::calculateMDMap()
{
    if (m_doc)
        m_doc->slotComputeMeanDiffusivityMap();
}

void DWIVolumesSpecificationsDlg::calculateFAMap()
{
    if (m_doc)
        m_doc->slotComputeFractionalAnisotropyMap();
}

// False also means that k is already the display volume, in which case no file is written.
bool DWIVolumesSpecificationsDlg::chooseDisplayVolume(int k)
{
    if (!m_doc || k == m_doc->DisplayVolume)
        return false;
    // The new file sits next to the project and counts from 1: k = 2 for "scan.dmr" gives
    // "scan_vol-3.amr".
    const QString name = combinePathAndFileName(
        getPathFromFullFileName(m_doc->FileName),
        removeExtension(getFileNameFromFullFileName(m_doc->FileName)) + QStringLiteral("_vol-%1.amr").arg(k + 1));
    if (!m_doc->convertFuncToAMR(name, 256, 256, true, false, false, 40.0f, k))
        return false;   // nothing linked, shown or saved
    // Reached only once the file is written, so a failed conversion leaves the old link and volume
    // in place. Saving comes last so that the project file records both the new link and the new
    // volume.
    m_doc->linkAMRFile(name);
    m_doc->DisplayVolume = k;
    m_ui->DisplayVolumeEd->setText(QString::number(k + 1));
    if (auto* properties = qobject_cast<DMRPropertiesDlg*>(parentWidget()))
        properties->updateProperties();
    m_doc->saveDMRFile();
    return true;
}

// Prefers the linked AMR file. If there is none or it fails to load, the slice images are emptied,
// sized to the slice count (a negative count gives 0) and built again from the functional data.
void DWIVolumesSpecificationsDlg::restoreSliceImages()
{
    if (!m_doc->LoadAMRFile.isEmpty() && m_doc->loadAMR(m_doc->LoadAMRFile, true))
        return;
    m_doc->SlicePixmaps.clear();
    m_doc->SlicePixmaps.resize(size_t(std::max(0, m_doc->NrOfSlices)));
    (void)m_doc->convertFuncImagesToAMR();
}

// With one volume or none there is nothing to choose, so the call ends before any window is
// changed.
void DWIVolumesSpecificationsDlg::callTimeCourseMovieDlg()
{
    if (!m_doc || m_doc->NrOfVolumes <= 1)
        return;
    setStatusBarString(QStringLiteral(" Select a b0 volume for display..."));
    setWindowOpacity(0.5);
    // Guarded because the properties dialog may be destroyed while the movie dialog runs; it is
    // null if the parent is of another type.
    QPointer<QWidget> properties = qobject_cast<DMRPropertiesDlg*>(parentWidget());
    {
        // The inner block destroys the movie dialog before the view is updated and the properties
        // dialog comes back.
        TimeCourseMovieDlg movie(this, "TimeCourseMovieDlg", true);
        movie.setDocument(m_doc);
        movie.initDlg();
        movie.LoopChkBx->setChecked(false);
        movie.TimePointLbl->setText(QStringLiteral("Volume:"));
        movie.PlayBtn->setFocus();
        if (properties)
            properties->hide();
        const DialogRun run = runDialogOver(movie, m_doc.data());
        // Must precede any use of members: this dialog may have been destroyed together with the
        // project window.
        if (run.holderGone)
            return;   // the project went with its window
        if (run.result == QDialog::Accepted) {
            // The spin box counts volumes from 1, chooseDisplayVolume from 0.
            if (m_doc)
                chooseDisplayVolume(movie.TimePointSpinBox->value() - 1);
        } else if (m_doc) {
            // Cancelling brings back the slice images that belong to the current display volume.
            restoreSliceImages();
        }
    }
    if (m_doc)
        if (auto* view = qobject_cast<CerebrixZnView*>(m_doc->View.data()))
            view->slotDocumentChangedUpdate();
    if (properties)
        properties->show();
    setWindowOpacity(1.0);
}

// Has to run before the properties dialog can open this one, since it fills the hook that dialog
// calls. The hook returns true after OK, with the table already copied, and false otherwise,
// leaving the table edits behind.
void installDWIVolumesSpecificationsHook()
{
    g_ProjectPropertiesHooks.runDWIVolumesSpecificationsDlg = [](QWidget* parent, CerebrixZnDoc& doc) {
        DWIVolumesSpecificationsDlg dlg(parent);
        dlg.setObjectName(QStringLiteral("DWIVolumesSpecificationsDlg"));
        dlg.setDocument(&doc);
        dlg.prepareDlg();
        if (!runDialogOver(dlg, &doc).accepted())
            return false;
        dlg.copyTableInDocData();
        return true;
    };
}
