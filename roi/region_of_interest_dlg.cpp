#include "roi/region_of_interest_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/wait_helpers.h"
#include "roi/define_roi_dlg.h"
#include "roi/region_of_interest_options_dlg.h"
#include "roi/voi_file.h"
#include "roi/voi_probability_map_creation_dlg.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/dialog_watch.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include <algorithm>

namespace {

const QString kVoiFilter = QStringLiteral("VOI definition files (*.voi)");

CerebrixZnView* sliceViewOf(CerebrixZnDoc* doc)
{
    return doc ? qobject_cast<CerebrixZnView*>(doc->View.data()) : nullptr;
}

}  // namespace

RegionOfInterestDlg::RegionOfInterestDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    m_ShowInNewWindow->setChecked(false);
    m_SignificantVoxels->setChecked(false);

    using D = RegionOfInterestDlg;
    const auto on = [this](QAbstractButton* button, void (D::*slot)()) {
        connect(button, &QAbstractButton::clicked, this, slot);
    };
    on(ShowVOIsSubjectsViewBtn, &D::slotShowVOIsSubjectsView);
    on(MoveVOIUpBtn, &D::moveVOIUp);
    on(MoveVOIDownBtn, &D::moveVOIDown);
    on(ShowStandardVOIsViewBtn, &D::slotShowStandardVOIsView);
    on(ShowVOIsBtn, &D::slotShowSelectedVOIsAsVMROverlay);
    on(HideVOIsBtn, &D::slotHideVOIs);
    on(ShowTimeCourseBtn, &D::slotShowVOITimeCourse);
    on(m_SignificantVoxels, &D::slotSignificantVoxels);
    on(AndBtn, &D::defineAndVOI);
    on(OrBtn, &D::defineOrVOI);
    on(DeleteVOIBtn, &D::deleteVOI);
    on(RenameVOIBtn, &D::slotEditVOIProperties);
    on(AddVTCBtn, &D::addVTCFile);
    on(RemoveVTCBtn, &D::removeVTCFile);
    on(BrowseVOIFileBtn, &D::slotBrowseVOIDefinitionFile);
    on(AddVOIsBtn, &D::slotAddVOIs);
    on(SaveVOIFileBtn, &D::slotSaveVOIDefinitionFile);
    on(ClearAllBtn, &D::clearAll);
    on(OptionsBtn, &D::slotOptionsDlg);
    on(CloseBtn, &D::clickedCloseButton);

    VOIsLsWdg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A modified list is shown as it is; otherwise its file is read again (a
    // file that does not read leaves the list as it was).
    if (!vois().voiModified && !vois().voiFileName.isEmpty())
        setNewVOIFile(vois().voiFileName);
    fillVOIAndVTCListBox();
    VOIsLsWdg->setFocus();
    VOIsSubjectsTrWdg->setHeaderLabels({QStringLiteral("VOI"), QStringLiteral("Subject"), QStringLiteral("Index")});
    installAnalysisActions();
}

RegionOfInterestDlg::~RegionOfInterestDlg() = default;

RegionOfInterestDlg::BusyCursor::BusyCursor()
{
    showBusyCursor();
}

RegionOfInterestDlg::BusyCursor::~BusyCursor()
{
    hideBusyCursor();
}

VoiList& RegionOfInterestDlg::vois() const
{
    return cxznMainWnd()->voiList;
}

bool RegionOfInterestDlg::docIsVMR() const
{
    return doc && isDocumentKind(doc->TypeExtension, DocumentKind::VMR);
}

std::vector<int> RegionOfInterestDlg::selectedVOIRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < VOIsLsWdg->count(); ++row)
        if (VOIsLsWdg->item(row)->isSelected())
            rows.push_back(row);
    return rows;
}

// ---- Lists ----

void RegionOfInterestDlg::fillVOIAndVTCListBox()
{
    const VoiList& l = vois();
    VOIsLsWdg->clear();
    VTCsLsWdg->clear();
    VOIsLsWdg->addItems(l.voiNames.mid(0, std::max(0, l.nrOfVOIs)));
    VTCsLsWdg->addItems(l.voiVTCFiles.mid(0, std::max(0, l.nrOfVOIVTCs)));
    m_VOIFileName->setText(getFileNameFromFullFileName(l.voiFileName) +
                           (l.voiModified ? QStringLiteral("*") : QString()));
    slotShowStandardVOIsView();
}

int RegionOfInterestDlg::getSelectedVTCIndex() const
{
    for (int row = 0; row < VTCsLsWdg->count(); ++row)
        if (VTCsLsWdg->item(row)->isSelected())
            return row;
    return -1;
}

void RegionOfInterestDlg::selectVTCFromIndex(int index)
{
    if (index >= 0 && index < VTCsLsWdg->count())
        VTCsLsWdg->item(index)->setSelected(true);
}

void RegionOfInterestDlg::selectVOIFromIndex(int index)
{
    VOIsLsWdg->clearSelection();
    if (index >= 0 && index < VOIsLsWdg->count()) {
        VOIsLsWdg->item(index)->setSelected(true);
        VOIsLsWdg->setCurrentRow(index, QItemSelectionModel::Current);
    }
}

// ---- VOI files ----

bool RegionOfInterestDlg::mayReplaceModifiedList(const QString& question)
{
    if (!vois().voiModified || !showYesNoMessageBox(question, this))
        return true;
    return saveVOIDefinitionFile();
}

void RegionOfInterestDlg::slotBrowseVOIDefinitionFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select VOI File"), getCurrentDir(), kVoiFilter);
    if (file.isEmpty())
        return;
    if (!mayReplaceVOIs(vois()))
        return;
    const VoisReplaceGranted asked(vois());
    setNewVOIFile(file);
}

void RegionOfInterestDlg::setNewVOIFile(QString fileName)
{
    if (fileName.isEmpty())
        return;
    BusyCursor busy;
    if (!tryOpen(fileName)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open .VOI file !"), this);
        return;
    }
    slotHideVOIs();
    if (cxznMainWnd()->loadVOIFile(fileName, false)) {
        fillVOIAndVTCListBox();
    } else {
        m_VOIFileName->clear();
        vois().voiFileName.clear();
    }
}

void RegionOfInterestDlg::slotAddVOIs()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select VOI File"), getCurrentDir(), kVoiFilter);
    if (file.isEmpty())
        return;
    BusyCursor busy;
    if (cxznMainWnd()->loadVOIFile(file, true))
        fillVOIAndVTCListBox();
}

bool RegionOfInterestDlg::saveVOIDefinitionFile()
{
    if (!saveVOIFileAs(vois()))
        return false;
    m_VOIFileName->setText(getFileNameFromFullFileName(vois().voiFileName));
    return true;
}

void RegionOfInterestDlg::slotSaveVOIDefinitionFile()
{
    (void)saveVOIDefinitionFile();
}

void RegionOfInterestDlg::clearAll()
{
    slotHideVOIs();
    if (!mayReplaceModifiedList(QStringLiteral("The VOI definitions have been modified. Do you want to save before "
                                               "creating a new empty document?")))
        return;
    VoiList& l = vois();
    {
        const VoisReplaceGranted asked(l);   // the question above
        mayReplaceVOIs(l).clearVois();
    }
    l.voiFileName.clear();
    l.voiCoordsTAL = true;
    l.voiModified = false;
    m_VOIFileName->clear();
    VOIsLsWdg->clear();
    VTCsLsWdg->clear();
    slotShowVOIsSubjectsView();
}

// ---- VTC list ----

void RegionOfInterestDlg::addVTCFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select VTC File"), getCurrentDir(),
                                            QStringLiteral("Volume Time Course files (*.vtc)"));
    if (!file.isEmpty())
        addVTCUnique(file);
}

void RegionOfInterestDlg::addVTCUnique(QString fileName)
{
    for (int row = 0; row < VTCsLsWdg->count(); ++row) {
        if (VTCsLsWdg->item(row)->text() == fileName) {
            VTCsLsWdg->item(row)->setSelected(true);
            return;
        }
    }
    VTCsLsWdg->addItem(fileName);
    VTCsLsWdg->item(VTCsLsWdg->count() - 1)->setSelected(true);
    VoiList& l = vois();
    l.voiVTCFiles.append(fileName);
    ++l.nrOfVOIVTCs;
    l.voiModified = true;
}

void RegionOfInterestDlg::removeVTCFile()
{
    const int row = getSelectedVTCIndex();
    if (row < 0)
        return;
    VoiList& l = vois();
    if (row < l.voiVTCFiles.size()) {
        l.voiVTCFiles.removeAt(row);
        l.nrOfVOIVTCs = std::max(0, l.nrOfVOIVTCs - 1);
    }
    delete VTCsLsWdg->takeItem(row);
    l.voiModified = true;
}

void RegionOfInterestDlg::focusInEvent(QFocusEvent* event)
{
    QDialog::focusInEvent(event);
    doc = cxznMainWnd()->checkDocIsVMR();
    if (doc && !doc->LinkedVTCFile.isEmpty() && (doc->VTCLinked || !doc->VTCData.empty()))
        addVTCUnique(doc->LinkedVTCFile);
}

// ---- Reordering, deleting, editing, combining ----

void RegionOfInterestDlg::moveVOI(int step)
{
    if (!docIsVMR() || vois().nrOfVOIs < 1)
        return;
    BusyCursor busy;
    const int vtcRow = getSelectedVTCIndex();
    const std::vector<int> rows = selectedVOIRows();
    if (rows.size() > 1) {
        showInfoMessageBox(QStringLiteral("INFO - More than one VOI selected.\n\nSelect a single VOI and try again."),
                           this);
        return;
    }
    if (rows.empty())
        return;
    const int i = rows.front();
    if (i + step < 0 || i + step >= VOIsLsWdg->count() || !cxznMainWnd()->moveSelectedVOI(i, step))
        return;
    fillVOIAndVTCListBox();
    selectVOIFromIndex(i + step);
    selectVTCFromIndex(vtcRow);
    vois().voiModified = true;
}

void RegionOfInterestDlg::moveVOIUp()
{
    moveVOI(-1);
}

void RegionOfInterestDlg::moveVOIDown()
{
    moveVOI(+1);
}

void RegionOfInterestDlg::deleteVOI()
{
    BusyCursor busy;
    const int vtcRow = getSelectedVTCIndex();
    convertVOISubjectSelections();
    int removed = 0;
    for (const int row : selectedVOIRows())
        cxznMainWnd()->removeVOI(row - removed++);
    if (removed > 0)
        fillVOIAndVTCListBox();
    selectVTCFromIndex(vtcRow);
    vois().voiModified = true;
}

void RegionOfInterestDlg::slotEditVOIProperties()
{
    convertVOISubjectSelections();
    const std::vector<int> rows = selectedVOIRows();
    if (rows.empty() || rows.front() > 254)
        return;
    const int i = rows.front();
    VoiList& l = vois();
    DefineROIDlg dlg(this);
    dlg.setObjectName(QStringLiteral("DefineROIDlg"));
    dlg.red = l.overlayColorsR[size_t(i)], dlg.green = l.overlayColorsG[size_t(i)], dlg.blue = l.overlayColorsB[size_t(i)];
    dlg.showColour();
    dlg.m_NameOfROI->setText(l.voiNames.value(i));
    dlg.m_NameOfROI->setFocus();
    if (!runDialogOver(dlg, this).accepted())
        return;
    l.overlayColorsR[size_t(i)] = std::uint8_t(dlg.red);
    l.overlayColorsG[size_t(i)] = std::uint8_t(dlg.green);
    l.overlayColorsB[size_t(i)] = std::uint8_t(dlg.blue);
    QString name = dlg.m_NameOfROI->text();
    if (name.isEmpty())
        name = QStringLiteral("VOI: %1").arg(i + 1);
    if (i < l.voiNames.size())
        l.voiNames[i] = name;
    VOIsLsWdg->item(i)->setText(name);
    l.voiModified = true;
}

void RegionOfInterestDlg::addCombinedVOI(bool intersection)
{
    convertVOISubjectSelections();
    const std::vector<int> rows = selectedVOIRows();
    if (rows.size() < 2) {
        showInfoMessageBox(
            QStringLiteral("INFO: You must select at least two ROIs to compute intersection or union of ROIs!"), this);
        return;
    }
    if (rows.size() > 254) {
        showInfoMessageBox(QStringLiteral("INFO: Too many ROIs, maximum number is 254 !"), this);
        return;
    }
    const int vtcRow = getSelectedVTCIndex();
    VoiList& l = vois();
    l.voiCombinationIndices.assign(rows.begin(), rows.end());
    {
        BusyCursor busy;
        if (!cxznMainWnd()->defineCombinationVOI(intersection))
            return;
    }
    const size_t entry = size_t(std::clamp(l.nrOfVOIs - 1, 0, 254));
    DefineROIDlg dlg(this);
    dlg.setObjectName(QStringLiteral("DefineROIDlg"));
    dlg.red = l.overlayColorsR[entry], dlg.green = l.overlayColorsG[entry], dlg.blue = l.overlayColorsB[entry];
    dlg.showColour();
    dlg.m_NameOfROI->clear();
    dlg.m_NameOfROI->setFocus();
    if (runDialogOver(dlg, this).holderGone)   // the combined VOI stays either way
        return;
    l.overlayColorsR[entry] = std::uint8_t(dlg.red);
    l.overlayColorsG[entry] = std::uint8_t(dlg.green);
    l.overlayColorsB[entry] = std::uint8_t(dlg.blue);
    QString name = dlg.m_NameOfROI->text();
    if (name.isEmpty())
        name = QStringLiteral("VOI: %1").arg(l.nrOfVOIs);
    l.voiNames.append(name);
    l.voiModified = true;
    fillVOIAndVTCListBox();
    selectVTCFromIndex(vtcRow);
}

void RegionOfInterestDlg::defineAndVOI()
{
    addCombinedVOI(true);
}

void RegionOfInterestDlg::defineOrVOI()
{
    addCombinedVOI(false);
}

// ---- Overlay and time courses ----

void RegionOfInterestDlg::slotShowSelectedVOIsAsVMROverlay()
{
    CerebrixZnView* view = sliceViewOf(doc);
    if (!docIsVMR() || !view)
        return;
    CerebrixZnDoc& d = *doc;
    const size_t volume = size_t(std::max(d.ResolutionX, 0)) * size_t(std::max(d.ResolutionY, 0)) * size_t(std::max(d.DimZ, 0));
    std::vector<std::uint8_t>& overlay = d.overlayForVOIs();
    try {
        if (overlay.size() != volume)
            overlay.assign(volume, 255);
    } catch (const std::bad_alloc&) {
        overlay.clear();
        showCriticalErrorMessageBox(QStringLiteral("Insufficient memory for displaying marked regions in slice view!"),
                                    this);
        return;
    }
    std::fill(overlay.begin(), overlay.end(), std::uint8_t(255));
    convertVOISubjectSelections();
    for (const int row : selectedVOIRows()) {
        int x = 0, y = 0, z = 0;
        // The row is the VOI: of two of the same name, the one selected.
        if (!view->addVOIToVMROverlay(VOIsLsWdg->item(row)->text(), x, y, z, row))
            continue;
        d.CrossX = float(std::clamp(x, 0, std::max(0, d.ResolutionX - 1)));
        d.CrossY = float(std::clamp(y, 0, std::max(0, d.ResolutionY - 1)));
        d.CrossZ = float(std::clamp(z, 0, std::max(0, d.DimZ - 1)));
    }
    d.showVOIOverlay = true;
    view->slotDocumentChangedUpdate();
}

void RegionOfInterestDlg::slotHideVOIs()
{
    VOIsLsWdg->clearSelection();
    VOIsSubjectsTrWdg->clearSelection();
    slotShowSelectedVOIsAsVMROverlay();
}

void RegionOfInterestDlg::slotShowVOITimeCourse()
{
    CerebrixZnView* view = sliceViewOf(doc);
    if (!docIsVMR())
        return;
    convertVOISubjectSelections();
    const int vtcRow = getSelectedVTCIndex();
    if (vtcRow < 0) {
        showInfoMessageBox(QStringLiteral("INFO: No VTC file selected!<br><br>Select a VTC file in the \"<b>Time "
                                          "course (VTC) Files</b>\" list box and then click the \"<b>Show time "
                                          "course</b>\" button again."),
                           this);
        return;
    }
    if (!doc->switchToVTC(VTCsLsWdg->item(vtcRow)->text(), false, 2))
        return;
    vois().voiSignificantOnly = m_SignificantVoxels->isChecked();
    if (!view)
        return;
    BusyCursor busy;
    const std::vector<int> rows = selectedVOIRows();
    const bool newWindow = m_ShowInNewWindow->isChecked();
    const bool addToPlot = !newWindow && rows.size() > 1;
    for (const int row : rows)
        view->showVOITC(row, -1, -1, -1, VOIsLsWdg->item(row)->text(), newWindow, addToPlot, false);
}

void RegionOfInterestDlg::slotSignificantVoxels()
{
    vois().voiSignificantOnly = m_SignificantVoxels->isChecked();
}

// ---- VOIs x Subjects ----

bool RegionOfInterestDlg::updateVOIsSubjectsView()
{
    VOIsSubjectsTrWdg->clear();
    VoiList& l = vois();
    if (!cxznMainWnd()->createVOIsSubjectsRepresentation())
        return false;
    VOIsSubjectsTrWdg->setSortingEnabled(false);
    bool ok = true;
    for (int i = 0; i < l.nrOfVOIs && i < l.voiNames.size(); ++i) {
        QString subject, pure;
        if (!splitVoiName(l.voiNames[i], l.voiNamingVOISubj, subject, pure)) {
            ok = false;
            break;
        }
        new QTreeWidgetItem(VOIsSubjectsTrWdg, {pure, subject, QString::number(i + 1)});
    }
    VOIsSubjectsTrWdg->setSortingEnabled(true);
    if (!ok)
        return false;
    VOIsSubjectsTrWdg->sortItems(1, Qt::AscendingOrder);
    for (int c = 0; c < 3; ++c)
        VOIsSubjectsTrWdg->resizeColumnToContents(c);
    return true;
}

void RegionOfInterestDlg::convertVOISubjectSelections()
{
    if (VOIListsStWdg->currentWidget() != SubjectVOIListPage)
        return;
    VOIsLsWdg->clearSelection();
    for (QTreeWidgetItem* item : VOIsSubjectsTrWdg->selectedItems()) {
        const int row = item->text(2).toInt() - 1;
        if (row >= 0 && row < VOIsLsWdg->count())
            VOIsLsWdg->item(row)->setSelected(true);
    }
}

void RegionOfInterestDlg::slotShowVOIsSubjectsView()
{
    if (updateVOIsSubjectsView())
        VOIListsStWdg->setCurrentWidget(SubjectVOIListPage);
}

void RegionOfInterestDlg::slotShowStandardVOIsView()
{
    convertVOISubjectSelections();
    VOIListsStWdg->setCurrentWidget(StandardVOIListPage);
}

// ---- Keys, closing, fading ----

void RegionOfInterestDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_R)
        hide();
    event->accept();   // every other key is consumed; Escape does not close
}

void RegionOfInterestDlg::closeEvent(QCloseEvent* event)
{
    event->accept();
    hide();
}

void RegionOfInterestDlg::clickedCloseButton()
{
    hide();
}

void RegionOfInterestDlg::showFancy()
{
    setWindowOpacity(0.1);
    show();
    for (const double opacity : {0.2, 0.4, 0.6, 0.8, 1.0}) {
        setWindowOpacity(opacity);
        processPendingEvents();
        MySleep(50);
    }
    setWindowOpacity(1.0);
}

void RegionOfInterestDlg::hideFancy()
{
    for (const double opacity : {0.9, 0.7, 0.5, 0.3, 0.1}) {
        setWindowOpacity(opacity);
        processPendingEvents();
        MySleep(50);
    }
    hide();
    setWindowOpacity(1.0);
}

// ---- Design state ----

void RegionOfInterestDlg::saveDocDesignAndGLMVars()
{
    if (doc)
        saveDocDesign(*doc, savedDesign);
}

void RegionOfInterestDlg::restoreDocDesignAndGLMVars()
{
    if (doc)
        (void)restoreDocDesign(*doc, savedDesign);
    savedDesign.state.reset();
}

// ---- Options and analyses ----

void RegionOfInterestDlg::slotOptionsDlg()
{
    // The analyses and the design they load need an anatomical document.
    if (!docIsVMR()) {
        showInfoMessageBox(QStringLiteral("INFO: No anatomical document (VMR) available."), this);
        return;
    }
    CerebrixZn* main = cxznMainWnd();
    VoiList& l = vois();
    convertVOISubjectSelections();
    CerebrixZnDoc* const target = doc;
    int result = 0;
    VoiAnalysisRequest request;
    {
        RegionOfInterestOptionsDlg dlg(this);
        dlg.setObjectName(QStringLiteral("RegionOfInterestOptionsDlg"));
        dlg.doc = target;
        saveDocDesignAndGLMVars();
        if (main->createVOIsSubjectsRepresentation()) {
            l.subjectSpecificVOIs = true;
            dlg.m_UseSubjectsVOIsForTimeCourseSelection->setChecked(true);
            dlg.m_SepPredsForEachSubject->setChecked(true);
            dlg.m_VOIThenSubjectNames->setChecked(l.voiNamingVOISubj);
            dlg.m_SubjectThenVOINames->setChecked(!l.voiNamingVOISubj);
        } else {
            dlg.VOIsSubjectsGrpBx->setEnabled(false);
        }
        dlg.m_ZTransformEachStudy->setChecked(true);
        {
            const QSignalBlocker blocker(dlg.VOITransparencyDSpBx);
            dlg.VOITransparencyDSpBx->setValue(double(target->markOpacity));
        }
        dlg.setDesignMatrixFile(target->roiGLMDesignFile, true);
        dlg.m_CoGForIndividualVOIs->setChecked(true);
        dlg.m_CoGAcrossSubjects->setChecked(false);
        dlg.updateVOIGLMListBox();
        dlg.updateVOIsForANCOVALsWdg();
        dlg.updateVOIForVoxelLevelVTCListBox();
        dlg.m_MskFileFromAllVOIs->setChecked(true);
        dlg.m_MSKFromSelectedVOIs->setChecked(false);
        dlg.CreateMaskResolutionSpBx->setRange(1, 3);
        dlg.CreateMaskResolutionSpBx->setValue(3);
        dlg.MapPeakVoxelsTblBtn->setEnabled(target->vmpNrOfMaps > 0);
        if (runOptionsDlg) {
            result = runOptionsDlg(dlg);
        } else {
            const DialogRun run = runDialogOver(dlg, target);
            if (run.holderGone)
                return;   // the document went with its window
            result = run.result;
        }
        if (result == 1) {
            request = dlg.request();
            l.subjectSpecificVOIs = request.useSubjectsVOIs;
            l.voiNamingVOISubj = request.voiThenSubjectNames;
        }
    }
    if (result == 2) {
        restoreDocDesignAndGLMVars();
        VOIProbabilityMapCreationDlg maps(this);
        maps.setObjectName(QStringLiteral("VOIProbabilityMapCreationDlg"));
        maps.FirstAreaThenSubjOp->setChecked(l.voiNamingVOISubj);
        maps.FirstSubjThenAreaOp->setChecked(!l.voiNamingVOISubj);
        maps.Resolution3x3x3Op->setChecked(true);
        if (maps.fillVOITable())
            (void)runDialogOver(maps, this);
        else
            showInfoMessageBox(
                QStringLiteral("INFO - The available VOIs do not allow across-subject probability map creation."),
                this);
        return;
    }
    if (result == 1) {
        repaint();
        processPendingEvents();
        dispatchVoiAnalysis(request, analysisActions);
    }
    restoreDocDesignAndGLMVars();
}

void RegionOfInterestDlg::checkVOIConsistency()
{
    const std::vector<int> rows = selectedVOIRows();
    if (rows.empty() || rows.front() > 254) {
        showInfoMessageBox(QStringLiteral("INFO: No VOI selected !"), this);
        return;
    }
    (void)cxznMainWnd()->checkVOI(rows.front());
}

void RegionOfInterestDlg::showVOIDetails()
{
    if (!docIsVMR() || vois().nrOfVOIs < 1)
        return;
    for (const int row : selectedVOIRows())
        cxznMainWnd()->showVOIDetails(doc, row, VOIsLsWdg->item(row)->text());
}

void RegionOfInterestDlg::mirrorVOIsLeftRight()
{
    BusyCursor busy;
    cxznMainWnd()->mirrorVOIsLeftRight();
}
