// The patch options dialog: its pages, the patch GLM and ANCOVA starts, the
// requests for the window and the cortex-aligned patches.
#include "surface/patches/dialogs/patch_of_interest_options_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/glm_publish.h"
#include "roi/region_glm_outputs.h"
#include "surface/alignment/cortex_alignment_info.h"
#include "surface/alignment/dialogs/subject_to_cba_data_assignment_dlg.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/patches/dialogs/patch_of_interest_dlg.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/patch_analyses.h"
#include "foundation/dialog_watch.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

constexpr const char* kNoDesign = "INFO: You must specify a design matrix file before running this function!";

}  // namespace

// Only builds the pages and wires the buttons. View, window and mesh index are set by the caller
// afterwards, so nothing here may depend on the mesh.
PatchOfInterestOptionsDlg::PatchOfInterestOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    dialogLayout->setContentsMargins(16, 16, 16, 12);
    dialogLayout->setSpacing(9);
    for (QLayout* l : {static_cast<QLayout*>(glmPageLayout), static_cast<QLayout*>(ancovaPageLayout),
                       static_cast<QLayout*>(mtcPageLayout), static_cast<QLayout*>(functionsPageLayout)}) {
        l->setContentsMargins(9, 9, 9, 9);
        l->setSpacing(12);
    }
    // setChecked() does not emit clicked(), so clickedUseGLMAsInputForANCOVA() does not run here
    // and the matching output name is set by hand below.
    GLMAsInputForANCOVAOp->setChecked(true);
    // Several patches can go into one ANCOVA table; extractValuesForANCOVA() collects every
    // selected row.
    POIsForANCOVALsWdg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ANCOVATableOutputFileEd->setText(QStringLiteral("POI-[POIName]_[MDMName].atd"));
    OutputGLMGraphsOp->setChecked(true);
    OutputGLMTablesOp->setChecked(true);

    using D = PatchOfInterestOptionsDlg;
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CreateVOIsFromSelectedPOIsBtn, &QPushButton::clicked, this, &D::createVOIsFromSelectedPOIs);
    connect(CreateMarkedRegionsFromSelectedPOIsBtn, &QPushButton::clicked, this,
            &D::createMarkedRegionsFromSelectedPOIs);
    connect(POIDetailsBtn, &QPushButton::clicked, this, &D::showPOIDetails);
    connect(POIVerticesTimeCourseTableBtn, &QPushButton::clicked, this, &D::createPOIVertexTimeCoursesTable);
    connect(POIsColorsBtn, &QPushButton::clicked, this, &D::showPOIsPaletteFunctionsDlg);
    connect(BrowseDesignMatrixBtn, &QPushButton::clicked, this, &D::browseGLMRTCFile);
    connect(SepPredsForEachSubjectOp, &QCheckBox::clicked, this, &D::useSeparateSubjectPreds);
    connect(SepPredsForEachStudyOp, &QCheckBox::clicked, this, &D::useSeparateStudyPreds);
    connect(ZTransformEachStudyOp, &QCheckBox::clicked, this, &D::clickedZTransformation);
    connect(PSCTransformationOp, &QCheckBox::clicked, this, &D::clickedPSCTransformation);
    connect(ZTransformUsingBaselineOnlyOp, &QCheckBox::clicked, this, &D::clickedBaselineBasedZTransformation);
    connect(POIGLMBtn, &QPushButton::clicked, this, &D::fitPOIGLM);
    connect(GLMAsInputForANCOVAOp, &QRadioButton::clicked, this, &D::clickedUseGLMAsInputForANCOVA);
    connect(SMPAsInputForANCOVA, &QRadioButton::clicked, this, &D::clickedUseSMPAsInputForANCOVA);
    connect(BrowseMDMorSMPForANCOVABtn, &QPushButton::clicked, this, &D::browseMDMorSMPForANCOVA);
    connect(ExtractValuesForANCOVABtn, &QPushButton::clicked, this, &D::extractValuesForANCOVA);
    connect(CreatePOIProbabilityMapBtn, &QPushButton::clicked, this, &D::createPOIProbabilityMap);
    connect(CreateS2SFileBtn, &QPushButton::clicked, this, &D::callS2SDlg);
    connect(BrowseS2SFileBtn, &QToolButton::clicked, this, &D::browseS2SFile);
    connect(AlignPOIsUsingSSMsBtn, &QPushButton::clicked, this, &D::cbAlignPOIs);
    // Both radio buttons share one slot. It reads the state of FirstSubjThenAreaOp, which is
    // already updated when clicked() arrives, so it need not know which button was pressed.
    connect(FirstSubjThenAreaOp, &QRadioButton::clicked, this, &D::updateMultiSubjectNamingConvention);
    connect(FirstAreaThenSubjOp, &QRadioButton::clicked, this, &D::updateMultiSubjectNamingConvention);
}

// The one gate to the mesh: if the view is gone, the index was never set or another mesh has
// become current, the result is null and callers give up. A non-null result therefore also proves
// that m_View is set.
SurfaceMesh* PatchOfInterestOptionsDlg::mesh() const
{
    if (!m_View || m_MeshIndex < 0 || m_View->currentMeshIndex() != m_MeshIndex)
        return nullptr;
    return m_View->currentMesh();
}

// Null when the mesh check fails or patchesOf() yields nothing. A non-null store implies a
// non-null mesh(), which callS2SDlg() and cbAlignPOIs() rely on.
MeshPatchesOfInterest* PatchOfInterestOptionsDlg::patches() const
{
    SurfaceMesh* m = mesh();
    return m ? patchesOf(*m) : nullptr;
}

// ---- Lists and requests ----

void PatchOfInterestOptionsDlg::fillPatchList(QListWidget* list)
{
    // Without a store the list keeps its old entries, because clear() comes after this check.
    const MeshPatchesOfInterest* store = patches();
    if (!store)
        return;
    list->clear();
    // Entries are added in store order, so a row number can be used directly as a patch index by
    // the GLM, ANCOVA and vertex table code.
    for (int i = 0; i < store->m_NrOfPOIs; ++i)
        list->addItem(store->m_POINames.value(i));
    // The first patch becomes both current and selected, because the readers differ: the GLM and
    // vertex table take currentRow(), while the ANCOVA page looks at isSelected().
    if (list->count() > 0) {
        list->setCurrentRow(0);
        list->item(0)->setSelected(true);
    }
}

void PatchOfInterestOptionsDlg::updatePOIForGLMListBox() { fillPatchList(POIForGLMLsWdg); }
void PatchOfInterestOptionsDlg::updatePOIForANCOVAListBox() { fillPatchList(POIsForANCOVALsWdg); }
void PatchOfInterestOptionsDlg::updatePOIForVertexLevelMTCListBox() { fillPatchList(POIForVertexMTCListWdg); }

// Only leaves a flag and closes. The window does the work once the dialog has returned, on the
// patches selected in its own list and not on those selected here. The next three slots follow the
// same pattern.
void PatchOfInterestOptionsDlg::createVOIsFromSelectedPOIs()
{
    m_CreateVOIsRequested = true;
    reject();
}

void PatchOfInterestOptionsDlg::createMarkedRegionsFromSelectedPOIs()
{
    m_CreateMarkedRegionsRequested = true;
    reject();
}

void PatchOfInterestOptionsDlg::showPOIDetails()
{
    m_ShowPOIDetailsRequested = true;
    reject();
}

void PatchOfInterestOptionsDlg::createPOIVertexTimeCoursesTable()
{
    m_CreateVertexTableRequested = true;
    reject();
}

// Uses a result code instead of a flag; slotOptionsDlg() turns 2 into m_PaletteRequested and opens
// the palette after this dialog has been deleted.
void PatchOfInterestOptionsDlg::showPOIsPaletteFunctionsDlg() { done(2); }

void PatchOfInterestOptionsDlg::createPOIProbabilityMap()
{
    // With no patches the dialog simply stays open.
    if (patches())
        done(3);
}

// Written to the patch store at once, so Cancel does not undo it.
void PatchOfInterestOptionsDlg::updateMultiSubjectNamingConvention()
{
    if (MeshPatchesOfInterest* store = patches())
        store->m_SubjectIDFirst = FirstSubjThenAreaOp->isChecked();
}

// ---- Option boxes ----

void PatchOfInterestOptionsDlg::clearBoxesAfter(int clickedBox, bool checked)
{
    // Only switching a box on clears others; switching one off leaves the rest as they are.
    if (!checked)
        return;
    // Maps the enum used by the shared rule to the check boxes of this dialog. A new
    // PatchOptionBox value needs a case here, as the loop below dereferences the result without a
    // test.
    const auto box = [this](PatchOptionBox b) -> QCheckBox* {
        switch (b) {
        case PatchOptionBox::SeparateSubjects: return SepPredsForEachSubjectOp;
        case PatchOptionBox::SeparateStudies: return SepPredsForEachStudyOp;
        case PatchOptionBox::PSC: return PSCTransformationOp;
        case PatchOptionBox::ZTransform: return ZTransformEachStudyOp;
        case PatchOptionBox::ZBaseline: return ZTransformUsingBaselineOnlyOp;
        }
        return nullptr;
    };
    // setChecked() emits no clicked(), so clearing a box does not start another round of clearing.
    for (const PatchOptionBox b : patchOptionBoxesClearedBy(PatchOptionBox(clickedBox)))
        box(b)->setChecked(false);
}

// This slot and the four after it run on clicked(), after the box has changed, and pass on its new
// state.
void PatchOfInterestOptionsDlg::useSeparateSubjectPreds()
{
    clearBoxesAfter(int(PatchOptionBox::SeparateSubjects), SepPredsForEachSubjectOp->isChecked());
}
void PatchOfInterestOptionsDlg::useSeparateStudyPreds()
{
    clearBoxesAfter(int(PatchOptionBox::SeparateStudies), SepPredsForEachStudyOp->isChecked());
}
void PatchOfInterestOptionsDlg::clickedZTransformation()
{
    clearBoxesAfter(int(PatchOptionBox::ZTransform), ZTransformEachStudyOp->isChecked());
}
void PatchOfInterestOptionsDlg::clickedPSCTransformation()
{
    clearBoxesAfter(int(PatchOptionBox::PSC), PSCTransformationOp->isChecked());
}
void PatchOfInterestOptionsDlg::clickedBaselineBasedZTransformation()
{
    clearBoxesAfter(int(PatchOptionBox::ZBaseline), ZTransformUsingBaselineOnlyOp->isChecked());
}

// ---- Patch GLM ----

void PatchOfInterestOptionsDlg::setDesignMatrixFile(QString file, bool)
{
    // An empty name is normal when the window has no design yet; the field then keeps its text.
    if (!mesh() || file.isEmpty())
        return;
    // The name is shown before its type is checked, so an unsupported file stays visible and
    // fitPOIGLM() can name it in its message.
    POIDesignMatrixFileEd->setText(file);
    // An RTC is only remembered here, in the field and in the window. It carries no study options,
    // so the check boxes keep their state.
    if (file.toUpper().endsWith(QLatin1String("RTC"))) {
        if (m_POIDlg)
            m_POIDlg->m_DesignMatrixFileName = file;
        return;
    }
    if (!file.toUpper().endsWith(QLatin1String("MDM")))
        return;   // not a design the patch GLM reads: the fit says so
    // m_View can be used without a test because mesh() above returned non-null. The window keeps
    // its former design name if the load fails.
    GLMState* doc = m_View->designState();
    if (!doc || !m_View->loadPatchDesign(file))
        return;
    // Fetched again after the load, since the view may have gone or its design state may have been
    // replaced meanwhile.
    doc = m_View ? m_View->designState() : nullptr;
    if (!doc)
        return;
    // The boxes are brought in line with the loaded design: mdmSeparatePredictors 1 ticks separate
    // studies, 2 separate subjects, and any other value leaves both off. Because setChecked()
    // emits no clicked(), the clearing rules of the option boxes play no part.
    SepPredsForEachSubjectOp->setChecked(false);
    SepPredsForEachStudyOp->setChecked(false);
    SepPredsForEachStudyOp->setChecked(doc->mdmSeparatePredictors == 1);
    SepPredsForEachSubjectOp->setChecked(doc->mdmSeparatePredictors == 2);
    ZTransformEachStudyOp->setChecked(false);
    // The PSC setting is adjusted in the design state before its box is filled from that same
    // state below, so the order of the two steps matters.
    if (doc->mdmZTransformation > 0) {
        ZTransformEachStudyOp->setChecked(true);
        setStudyPscTransformation(*doc, false);
    }
    PSCTransformationOp->setChecked(doc->glmPSCTransformation);
    if (m_POIDlg)
        m_POIDlg->m_DesignMatrixFileName = file;
    if (file.toUpper().endsWith(QLatin1String("MDM")))
        MDMorSMPFileForANCOVAEd->setText(file);
}

void PatchOfInterestOptionsDlg::browseGLMRTCFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select File"), getCurrentDir(),
                                            QStringLiteral("Design matrix files (*.rtc *.mdm)"));
    if (!file.isEmpty())
        setDesignMatrixFile(file, true);
}

// Checks the design file, for an RTC also the time course, then copies every option out, closes
// the dialog and hands the job to the view. The window puts the document's design back only after
// this dialog has returned.
void PatchOfInterestOptionsDlg::fitPOIGLM()
{
    const QString design = POIDesignMatrixFileEd->text();
    if (design.isEmpty() || !QFileInfo(design).isFile()) {
        showInfoMessageBox(QString::fromLatin1(kNoDesign), this);
        BrowseDesignMatrixBtn->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The name in the field can be of another type, since setDesignMatrixFile() shows it
    // unchecked; the fit is the place where the user is told.
    const QString kind = getExtension(design).toUpper();
    if (kind != QLatin1String("RTC") && kind != QLatin1String("MDM")) {
        showInfoMessageBox(QStringLiteral("INFO: The patch GLM reads a design matrix of one run as an RTC file or the "
                                          "studies of a multi-study GLM as an MDM file; \"%1\" is neither. Select an "
                                          ".rtc or .mdm file.")
                               .arg(QFileInfo(design).fileName()),
                           this);
        BrowseDesignMatrixBtn->setFocus(Qt::OtherFocusReason);
        return;
    }
    QString mtc;
    // An RTC describes one run and so needs one MTC, taken from the window's list. For an MDM the
    // MTC name stays empty.
    if (kind == QLatin1String("RTC")) {
        // A missing window counts as no selection. A row of 0 or more therefore proves that
        // m_POIDlg is set, and it is used below without another test.
        const int row = m_POIDlg ? m_POIDlg->getSelectedMTCIndex() : -1;
        if (row < 0) {
            showInfoMessageBox(QStringLiteral("INFO: No MTC file selected!<br><br>Select a MTC file in the \"<b>Time "
                                              "course (MTC) Files</b>\" list box and then repeat this operation."),
                               this);
            // Closes the dialog because the MTC list to select from is in the window behind it.
            reject();
            return;
        }
        mtc = m_POIDlg->MTCsLsWdg->item(row)->text();
        // If the view can not switch to the time course, the dialog stays open and no GLM is
        // started.
        if (!m_View || !m_View->switchToMTC(mtc, false))
            return;
    }
    RegionGlmCallerOptions o;
    // Each pair of check boxes is folded into one mode value by the shared patch helpers.
    o.separatePredictors =
        patchSeparatePredictors(SepPredsForEachSubjectOp->isChecked(), SepPredsForEachStudyOp->isChecked());
    o.zTransformation = patchZMode(ZTransformEachStudyOp->isChecked(), ZTransformUsingBaselineOnlyOp->isChecked());
    o.psc = PSCTransformationOp->isChecked();
    o.baselineThreshold = float(BaselineZTransformationThresholdDSpBx->value());
    o.graphs = OutputGLMGraphsOp->isChecked();
    o.tables = OutputGLMTablesOp->isChecked();
    o.autocorrelationGraphs = OutputAutocorrGraphsOp->isChecked();
    o.afterCorrection = OutputAllAfterSerCorrCorrectionOp->isChecked();
    o.showConfounds = IncludeConfounds2Op->isChecked();
    const int patch = POIForGLMLsWdg->currentRow();
    // Mesh and view are taken before reject(), so that nothing after it depends on members of the
    // closing dialog. The view is held in a QPointer because it may go while the dialog closes.
    SurfaceMesh* m = mesh();
    QPointer<PatchWindowHost> view = m_View;
    reject();
    if (view)
        view->computeSinglePOIGLM(m, design, mtc, patch, o);
}

// ---- ANCOVA ----

void PatchOfInterestOptionsDlg::clickedUseGLMAsInputForANCOVA()
{
    // The slot for the other input swaps the same texts, so title, label and output pattern must
    // be changed together in both.
    ANCOVATableOutputFileEd->setText(QStringLiteral("POI-[POIName]_[MDMName].atd"));
    MDMOrSMPFileForANCOVAGrpBx->setTitle(QStringLiteral("RFX design matrix"));
    MDMorSMPFileForANCOVALbl->setText(QStringLiteral("MDM file:"));
    const QString design = m_POIDlg ? m_POIDlg->m_DesignMatrixFileName : QString();
    // Only an MDM is offered from the window's design. With an RTC or no design the field keeps
    // its text, which may still be the SMP name.
    if (design.toUpper().endsWith(QLatin1String("MDM")))
        MDMorSMPFileForANCOVAEd->setText(design);
}

void PatchOfInterestOptionsDlg::clickedUseSMPAsInputForANCOVA()
{
    // Returning early leaves the texts of the GLM input in place. Past this check m_View is known
    // to be set.
    SurfaceMesh* m = mesh();
    if (!m)
        return;
    ANCOVATableOutputFileEd->setText(QStringLiteral("POI-[POIName]_[SMPName].atd"));
    MDMOrSMPFileForANCOVAGrpBx->setTitle(QStringLiteral("Multi-subject surface map"));
    MDMorSMPFileForANCOVALbl->setText(QStringLiteral("SMP file:"));
    MDMorSMPFileForANCOVAEd->setText(m_View->surfaceMapFileName(m));
}

void PatchOfInterestOptionsDlg::browseMDMorSMPForANCOVA()
{
    const bool smp = SMPAsInputForANCOVA->isChecked();
    const QString file =
        smp ? chooseOpenFileName(this, QStringLiteral("Select SMP File"), getCurrentDir(),
                                 QStringLiteral("Multi-Subject surface map files (*.smp)"))
            : chooseOpenFileName(this, QStringLiteral("Select MDM File"), getCurrentDir(),
                                 QStringLiteral("Multi-Subject design matrix files (*.mdm)"));
    if (file.isEmpty())
        return;
    // The chooser's filter does not guarantee the type, so the extension is compared again,
    // ignoring case. A file of the wrong type is dropped without a message.
    const QString ext = getExtension(file).toLower();
    if (smp && ext == QLatin1String("smp"))
        MDMorSMPFileForANCOVAEd->setText(file);
    else if (!smp && ext == QLatin1String("mdm"))
        setDesignMatrixFile(file, true);
}

void PatchOfInterestOptionsDlg::extractValuesForANCOVA()
{
    const QString file = MDMorSMPFileForANCOVAEd->text();
    if (file.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO: You must specify a multi-subject design matrix (MDM) file or surface "
                                          "map (SMP) before running this function!"),
                           this);
        return;
    }
    // Graph, table and predictor separation options are not set here and keep the defaults of
    // RegionGlmCallerOptions; only the transformations come from the dialog.
    RegionGlmCallerOptions o;
    o.zTransformation = patchZMode(ZTransformEachStudyOp->isChecked(), ZTransformUsingBaselineOnlyOp->isChecked());
    o.baselineThreshold = float(BaselineZTransformationThresholdDSpBx->value());
    o.psc = PSCTransformationOp->isChecked();
    o.showConfounds = true;
    o.afterCorrection = false;
    QVector<int> rows;
    // Rows are collected in ascending order, whatever order they were clicked in. With nothing
    // selected an empty list is passed on.
    for (int r = 0; r < POIsForANCOVALsWdg->count(); ++r)
        if (POIsForANCOVALsWdg->item(r)->isSelected())
            rows << r;
    SurfaceMesh* m = mesh();
    QPointer<PatchWindowHost> view = m_View;
    reject();
    if (!view)
        return;
    // The extension of the file decides the route, not the radio button: "x.SMP" goes to the map
    // extraction and any other name to the RFX GLM.
    if (getExtension(file).toLower() == QLatin1String("smp"))
        view->POISMPANCOVATableExtraction(m, file, rows);
    else
        view->POIRFXGLMForANCOVATableAnalysis(m, file, rows, true, o);
}

// ---- Cortex-aligned patches ----

void PatchOfInterestOptionsDlg::callS2SDlg()
{
    SurfaceMesh* m = mesh();
    MeshPatchesOfInterest* store = patches();
    if (!store)
        return;
    // The subject IDs come from the patch names, so no table can be offered when the names do not
    // follow one of the two patterns.
    const QStringList subjects = store->getSubjectIDsFromPOINames();
    if (subjects.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO - Could not retrieve subject ID's from POI names.\n\nRename POIs as "
                                          "\"<SubjectID>_<AreaaName>\" or \"<AreaName>_<SubjectID>\" and try again."),
                           this);
        return;
    }
    // On the heap: the patch window and this dialog may go while it runs.
    const QPointer<PatchOfInterestOptionsDlg> self(this);
    const QPointer<SubjectToCBADataAssignmentDlg> dlg = new SubjectToCBADataAssignmentDlg(this);
    dlg->setObjectName(QStringLiteral("SubjectToCBADataAssignmentDlg"));
    dlg->m_Mesh = m;
    dlg->initTableFromSubjectIDs(subjects);
    const bool accepted = runDialogOver(*dlg, this).accepted();
    // If this dialog was destroyed, its child went with it and the QPointer is null; deleting null
    // does nothing. No member may be read on this path.
    if (!self || !dlg || dialogLetGoOfView(dlg)) {
        delete dlg.data();
        return;
    }
    // The file name is read before the assignment dialog is deleted, and only after OK.
    if (accepted && m_View)
        S2SFileEd->setText(dlg->m_S2SFileName);
    delete dlg.data();
}

void PatchOfInterestOptionsDlg::browseS2SFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select S2S File"), getCurrentDir(),
                                            QStringLiteral("Subject ID to SSM assignment files (*.s2s)"));
    if (!file.isEmpty())
        S2SFileEd->setText(file);
}

// Reads the subject assignments, aligns the patches of the current mesh through them and saves the
// result under a derived name. The dialog closes only at the end; every earlier failure leaves it
// open.
void PatchOfInterestOptionsDlg::cbAlignPOIs()
{
    SurfaceMesh* m = mesh();
    MeshPatchesOfInterest* store = patches();
    if (!store || store->m_NrOfPOIs < 1)
        return;
    const QString s2s = S2SFileEd->text();
    if (s2s.isEmpty() || !QFileInfo(s2s).isFile()) {
        showInfoMessageBox(QStringLiteral("ERROR - Can not open S2SFile: \"%1\".").arg(s2s), this);
        return;
    }
    CortexAlignementInfo& info = alignmentInfoOf(*m);
    // Must come before the alignment, which works from the file list kept in the mesh's alignment
    // info.
    info.loadSubjectsToSSMMappingFile(s2s);
    if (!alignPOIsThroughSSMs(*m, info.m_SubjectToSSMFile))
        return;
    // The output name is derived from the store's present file name and the current directory.
    const QString out = alignedPOIFileName(store->m_POIFileName, QDir::currentPath());
    if (m_View)
        m_View->savePOIFile(out);
    reject();
}
