/*
 * Collects the settings of the VOI analyses and turns them into a VoiAnalysisRequest. An analysis
 * button raises its inherited flag and closes the dialog, after which request() copies the flags
 * and reads the widgets that belong to them. Settings with a lasting effect, such as the design
 * file, the naming order and the opacity, go to the document or to the main window's VOI list
 * while the dialog is still open. The averaging plot is run from here and needs the region dialog
 * as parent, because the selected rows are read from it.
 */
#include "roi/region_of_interest_options_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/glm_publish.h"
#include "plots/plot2d_dlg.h"
#include "roi/multi_voi_averaging.h"
#include "roi/region_of_interest_dlg.h"
#include "roi/voi_queries.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QDir>

namespace {

const QString kDesignFileMissing =
    QStringLiteral("INFO: You must specify a design matrix file before running this function!");

// The suffix has to be given in upper case, since just the name is converted. No dot is involved:
// "run.sdm" matches "SDM".
bool endsWithUpper(const QString& name, const char* suffix)
{
    return name.toUpper().endsWith(QLatin1String(suffix));
}

}  // namespace

RegionOfInterestOptionsDlg::RegionOfInterestOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    GLMAsInputForANCOVAOp->setChecked(true);
    VMPAsInputForANCOVA->setChecked(false);
    VOIsForANCOVALsWdg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ANCOVATableOutputFileEd->setText(QStringLiteral("VOI-[VOIName]_[MDMName].atd"));
    m_SaveHeaderToVVDFile->setChecked(true);
    m_UseAllVTCs->setChecked(true);
    m_IncludeBetaWeights->setChecked(true);
    m_OutputGLMGraphs->setChecked(true);
    m_OutputGLMTables->setChecked(true);
    OptionsTabWidget->setCurrentIndex(0);

    using D = RegionOfInterestOptionsDlg;
    // Qt emits clicked for user clicks and not for setChecked(), so the handlers can set one
    // another's boxes without calling each other, and the defaults above run none of them.
    const auto on = [this](QAbstractButton* button, void (D::*slot)()) {
        connect(button, &QAbstractButton::clicked, this, slot);
    };
    on(CancelBtn, &D::reject);
    on(m_UseSubjectsVOIsForTimeCourseSelection, &D::useSubjectSpecificVOIs);
    on(m_SubjectThenVOINames, &D::useSubjectVOINamingConvention);
    on(m_VOIThenSubjectNames, &D::useVOISubjectNamingConvention);
    on(BrowseDesignMatrixBtn, &D::browseGLMRTCFile);
    on(m_SepPredsForEachSubject, &D::useSeparateSubjectPreds);
    on(m_SepPredsForEachStudy, &D::useSeparateStudyPreds);
    on(m_ZTransformEachStudy, &D::clickedZTransformation);
    on(m_PSCTransformationOption, &D::clickedPSCTransformation);
    on(m_ZTransformUsingBaselineOnly, &D::clickedBaselineBasedZTransformation);
    on(m_IncludeBetaWeights, &D::includeBetaWeights);
    on(VOIGLMTableBtn, &D::createVOIGLMTable);
    on(SaveVOIGLMFileBtn, &D::createVOIGLMFile);
    on(VOIGLMBtn, &D::fitVOIGLM);
    on(GLMAsInputForANCOVAOp, &D::clickedUseGLMAsInputForANCOVA);
    on(VMPAsInputForANCOVA, &D::clickedUseVMPAsInputForANCOVA);
    on(BrowseMDMorVMPForANCOVABtn, &D::browseMDMorVMPForANCOVA);
    on(ExtractValuesForANCOVABtn, &D::extractValuesForANCOVA);
    on(m_UseSelectedVTC, &D::useSelectedVTC);
    on(m_UseAllVTCs, &D::useAllVTCs);
    on(ToFileBtn, &D::createFileOutput);
    on(TableBtn, &D::createTableOutput);
    on(m_IncludeVoxelCoordsTAL, &D::clickedIncludeVoxelTALCoords);
    on(m_IncludeVoxelCoordsSYS, &D::clickedIncludeVoxelSYSCoords);
    on(TableBtn_2, &D::createVOIVTCTablesAtVoxelLevel);
    on(FlipVOIsLeftRightBtn, &D::mirrorVOIsLeftRight);
    on(VerifyVOIBtn, &D::verifyVOI);
    on(VOIDetailsBtn, &D::clickedVOIDetails);
    // Unlike clicked, valueChanged also fires when code changes the number, which can happen
    // before doc is set; clickedTransparancy() tests for that.
    connect(VOITransparencyDSpBx, &QDoubleSpinBox::valueChanged, this, &D::clickedTransparancy);
    on(MakeSurfaceClustersFromVOIsBtn, &D::createSurfaceClusters);
    on(m_CoGForIndividualVOIs, &D::clickedIndividualVOIsCoG);
    on(m_CoGAcrossSubjects, &D::clickedAcrossSubjectsCoG);
    on(VOICenterOfGravityTableBtn, &D::createCenterOfGravityTable);
    on(MapPeakVoxelsTblBtn, &D::on_MapPeakVoxels);
    on(m_MSKFromSelectedVOIs, &D::clickedUseSelectedVOIsForMask);
    on(m_MskFileFromAllVOIs, &D::clickedUseAllVOIsForMask);
    on(CreateMSKBtn, &D::createMaskFromVOIs);
    on(CreateVOIProbabilityMapBtn, &D::createVOIProbabilityMap);
    on(BrowseAVGFileBtn, &D::clickedBrowseAVGFile);
    on(MultiVOIErAVGBtn, &D::clickedGenerateMultiVOIEventRelatedAVGPlot);
}

// Hands out the main window's own list, not a copy, even from const methods: a change made through
// it is shared with whatever else reads that list. The main window must exist.
VoiList& RegionOfInterestOptionsDlg::vois() const
{
    return cxznMainWnd()->voiList;
}

// Null when the dialog has another parent or none. The naming handlers then skip the refresh, and
// the averaging plot is not made.
RegionOfInterestDlg* RegionOfInterestOptionsDlg::analysisDlg() const
{
    return qobject_cast<RegionOfInterestDlg*>(parentWidget());
}

VoiAnalysisRequest RegionOfInterestOptionsDlg::request() const
{
    VoiAnalysisRequest r;
    // Assigns through the VoiAnalysisFlags base, so a flag added to that struct is carried over
    // without a change here.
    static_cast<VoiAnalysisFlags&>(r) = *this;

    r.useSelectedVTC = m_UseSelectedVTC->isChecked();
    r.saveHeader = m_SaveHeaderToVVDFile->isChecked();
    VoiGlmArguments& g = r.glm;
    g.zTransformation = voiNormalisationCode(m_ZTransformEachStudy->isChecked(), m_ZTransformUsingBaselineOnly->isChecked());
    g.psc = m_PSCTransformationOption->isChecked();
    g.baselineThreshold = float(BaselineZTransformationThresholdDSpBx->value());
    // Table and file share one set of options, while the fit has its own boxes for confounds and
    // serial correlation. The same two fields of g are therefore filled from different widgets,
    // depending on the flag.
    const bool glmTable = doVOIGLMTable || doVOIGLMFile;
    if (glmTable || doFitVOIGLM) {
        g.designFile = m_ROIGLMFile->text();
        g.separateSubjectPredictors = m_SepPredsForEachSubject->isChecked();
        g.separateStudyPredictors = m_SepPredsForEachStudy->isChecked();
    }
    if (glmTable) {
        g.betaStatistics = m_IncludeBetaStatistics->isChecked();
        g.includeConfounds = m_IncludeConfounds->isChecked();
        g.serialCorrection = m_CorrectForSerialCorrelations->isChecked();
    } else if (doFitVOIGLM) {
        g.includeConfounds = m_IncludeConfounds2->isChecked();
        g.serialCorrection = m_OutputAllAfterSerCorrCorrection->isChecked();
        // A row of the list as fillVoiList() filled it. Qt gives -1 when no row is current, and
        // that value is passed on.
        r.fit.voiRow = VOIForGLMListWdg->currentRow();
        r.fit.graphs = m_OutputGLMGraphs->isChecked();
        r.fit.tables = m_OutputGLMTables->isChecked();
        r.fit.autocorrelationGraphs = m_OutputAutocorrGraphs->isChecked();
    }
    if (doVoxelLevelTables) {
        r.voxelLevelVoiRow = VOIForVoxelVTCListWdg->currentRow();
        r.coordinatesCode = voiCoordinatesCode(m_IncludeVoxelCoordsTAL->isChecked(), m_IncludeVoxelCoordsSYS->isChecked());
    }
    r.acrossSubjects = m_CoGAcrossSubjects->isChecked();
    r.allVOIsForMask = m_MskFileFromAllVOIs->isChecked();
    r.maskResolution = CreateMaskResolutionSpBx->value();
    if (doExtractANCOVAValues) {
        r.ancovaFile = MDMorVMPFileForANCOVAEd->text();
        // The list is walked from the top, so rows go out in ascending order whatever the order of
        // the clicks: with rows 3, 0 and 2 selected the request gets 0, 2, 3.
        for (int row = 0; row < VOIsForANCOVALsWdg->count(); ++row)
            if (VOIsForANCOVALsWdg->item(row)->isSelected())
                r.ancovaVoiRows.push_back(row);
    }
    r.useSubjectsVOIs = m_UseSubjectsVOIsForTimeCourseSelection->isChecked();
    r.voiThenSubjectNames = m_VOIThenSubjectNames->isChecked();
    return r;
}

// ---- Design file ----

void RegionOfInterestOptionsDlg::setDesignMatrixFile(QString filename, bool silent)
{
    // An empty name leaves the earlier design in place.
    if (filename.isEmpty())
        return;
    // The field is cleared first and filled again once the file has been accepted. After a failed
    // load or study check it stays empty, and checkDesignFile() then holds back the GLM buttons.
    m_ROIGLMFile->clear();
    // A single-run design is not read here: its path is stored, and the study options stay as they
    // are.
    if (endsWithUpper(filename, "SDM") || endsWithUpper(filename, "RTC")) {
        m_ROIGLMFile->setText(filename);
        if (doc)
            doc->roiGLMDesignFile = filename;
        return;
    }
    // A multi-study design is read into the document.
    if (!doc)
        return;
    // Runs before the load and just when the subject option is on. A mismatch between VOIs and
    // design switches the option off instead of stopping the load.
    if (m_UseSubjectsVOIsForTimeCourseSelection->isChecked() &&
        !checkSubjectsInMDMFileForVOIAnalysis(vois(), filename, *doc, silent))
        m_UseSubjectsVOIsForTimeCourseSelection->setChecked(false);
    if (!doc->loadMDM(filename, FunctionalDataType::VTC))
        return;
    // The directory is changed before the studies are checked, so that relative paths met there
    // resolve against the folder of the design.
    const QString folder = getPathFromFullFileName(filename);
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    if (!doc->checkMSGLMStudies(FunctionalDataType::VTC, true))
        return;
    // Both boxes are cleared before one is set, so no more than one is on: code 1 ticks the study
    // box, 2 the subject box, and any other value leaves both off.
    m_SepPredsForEachSubject->setChecked(false);
    m_SepPredsForEachStudy->setChecked(false);
    if (doc->mdmSeparatePredictors == 1)
        m_SepPredsForEachStudy->setChecked(true);
    else if (doc->mdmSeparatePredictors == 2)
        m_SepPredsForEachSubject->setChecked(true);
    m_ZTransformEachStudy->setChecked(false);
    if (doc->mdmZTransformation > 0) {
        m_ZTransformEachStudy->setChecked(true);
        // The two transformations exclude each other, so the document's PSC setting is switched
        // off before its box is set from the document below.
        setStudyPscTransformation(*doc, false);
    }
    m_PSCTransformationOption->setChecked(doc->glmPSCTransformation);
    doc->roiGLMDesignFile = filename;
    m_ROIGLMFile->setText(filename);
    // A multi-study design can also serve as ANCOVA input, so the field for that input follows
    // along.
    if (endsWithUpper(filename, "MDM"))
        MDMorVMPFileForANCOVAEd->setText(filename);
}

void RegionOfInterestOptionsDlg::browseGLMRTCFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select Design Matrix File"), getCurrentDir(),
                                            QStringLiteral("Design matrix files (*.sdm *.rtc *.mdm)"));
    if (file.isEmpty())
        return;
    // The silent argument is handed to the subject check and used for nothing else; a click on the
    // subject option passes false instead.
    setDesignMatrixFile(file, true);
    updateVOIGLMListBox();
}

// ---- VOI lists ----

void RegionOfInterestOptionsDlg::fillVoiList(QListWidget* list, bool pureNames, bool selectFirst)
{
    list->clear();
    const VoiList& l = vois();
    // The cut to nrOfVOIs keeps surplus names out: with 3 VOIs and 5 names the first 3 are listed.
    // voiPureNames is taken whole, so a row then counts pure names and not VOIs, which matters to
    // whoever uses the row numbers in the request.
    list->addItems(pureNames ? l.voiPureNames : l.voiNames.mid(0, l.nrOfVOIs));
    if (selectFirst && list->count() > 0) {
        // The row is made current for code that reads currentRow(), and selected for code that
        // asks isSelected(); request() does both, on different lists.
        list->setCurrentRow(0);
        list->item(0)->setSelected(true);
    }
}

void RegionOfInterestOptionsDlg::updateVOIGLMListBox()
{
    fillVoiList(VOIForGLMListWdg, m_UseSubjectsVOIsForTimeCourseSelection->isChecked(), true);
}

void RegionOfInterestOptionsDlg::updateVOIsForANCOVALsWdg()
{
    fillVoiList(VOIsForANCOVALsWdg, m_UseSubjectsVOIsForTimeCourseSelection->isChecked(), true);
}

void RegionOfInterestOptionsDlg::updateVOIForVoxelLevelVTCListBox()
{
    // Lists the full VOI names whatever the subject option says, and chooses no row.
    fillVoiList(VOIForVoxelVTCListWdg, false, false);
}

// ---- Subjects and naming ----

void RegionOfInterestOptionsDlg::useSubjectSpecificVOIs()
{
    // The design is loaded again because its subjects have to be checked against the VOIs under
    // the new setting. That check can switch the option back off, so the lists and
    // subjectSpecificVOIs are updated afterwards from the state of the box at that point.
    if (!m_ROIGLMFile->text().isEmpty())
        setDesignMatrixFile(m_ROIGLMFile->text(), false);
    updateVOIGLMListBox();
    updateVOIsForANCOVALsWdg();
    vois().subjectSpecificVOIs = m_UseSubjectsVOIsForTimeCourseSelection->isChecked();
}

void RegionOfInterestOptionsDlg::useSubjectVOINamingConvention()
{
    // Setting both boxes makes the pair act like radio buttons: a second click on the active one
    // leaves it on.
    m_SubjectThenVOINames->setChecked(true);
    m_VOIThenSubjectNames->setChecked(false);
    // Stored before the region dialog and the lists are refreshed, because they draw on the shared
    // VOI list.
    vois().voiNamingVOISubj = false;
    if (RegionOfInterestDlg* roi = analysisDlg())
        roi->updateVOIsSubjectsView();
    updateVOIGLMListBox();
    updateVOIsForANCOVALsWdg();
}

void RegionOfInterestOptionsDlg::useVOISubjectNamingConvention()
{
    m_VOIThenSubjectNames->setChecked(true);
    m_SubjectThenVOINames->setChecked(false);
    vois().voiNamingVOISubj = true;
    if (RegionOfInterestDlg* roi = analysisDlg())
        roi->updateVOIsSubjectsView();
    updateVOIGLMListBox();
    updateVOIsForANCOVALsWdg();
}

// ---- Exclusive boxes ----

void RegionOfInterestOptionsDlg::useSeparateSubjectPreds()
{
    // Both boxes may be off, unlike the naming pair. The handler acts when its own box has just
    // been ticked; unticking it leaves neither choice.
    if (m_SepPredsForEachSubject->isChecked())
        m_SepPredsForEachStudy->setChecked(false);
}

void RegionOfInterestOptionsDlg::useSeparateStudyPreds()
{
    if (m_SepPredsForEachStudy->isChecked())
        m_SepPredsForEachSubject->setChecked(false);
}

void RegionOfInterestOptionsDlg::clickedZTransformation()
{
    // One of three handlers that exclude each other, with no transformation as a valid state:
    // ticking one box clears the other two. The document is not touched here, as request() reads
    // the boxes.
    if (m_ZTransformEachStudy->isChecked()) {
        m_PSCTransformationOption->setChecked(false);
        m_ZTransformUsingBaselineOnly->setChecked(false);
    }
}

void RegionOfInterestOptionsDlg::clickedPSCTransformation()
{
    if (m_PSCTransformationOption->isChecked()) {
        m_ZTransformEachStudy->setChecked(false);
        m_ZTransformUsingBaselineOnly->setChecked(false);
    }
}

void RegionOfInterestOptionsDlg::clickedBaselineBasedZTransformation()
{
    if (m_ZTransformUsingBaselineOnly->isChecked()) {
        m_ZTransformEachStudy->setChecked(false);
        m_PSCTransformationOption->setChecked(false);
    }
}

void RegionOfInterestOptionsDlg::includeBetaWeights()
{
    // Puts the tick back after a click, so the user cannot switch beta weights off.
    m_IncludeBetaWeights->setChecked(true);
}

void RegionOfInterestOptionsDlg::clickedIncludeVoxelTALCoords()
{
    // Neither coordinate box has to be on; request() turns the two states into one code.
    if (m_IncludeVoxelCoordsTAL->isChecked())
        m_IncludeVoxelCoordsSYS->setChecked(false);
}

void RegionOfInterestOptionsDlg::clickedIncludeVoxelSYSCoords()
{
    if (m_IncludeVoxelCoordsSYS->isChecked())
        m_IncludeVoxelCoordsTAL->setChecked(false);
}

void RegionOfInterestOptionsDlg::useSelectedVTC()
{
    // This handler and the next keep the two boxes opposite, so request() reads just one of them.
    m_UseSelectedVTC->setChecked(true);
    m_UseAllVTCs->setChecked(false);
}

void RegionOfInterestOptionsDlg::useAllVTCs()
{
    m_UseAllVTCs->setChecked(true);
    m_UseSelectedVTC->setChecked(false);
}

void RegionOfInterestOptionsDlg::clickedIndividualVOIsCoG()
{
    // Same pairing as for the VTCs; request() reads the across-subjects box alone.
    m_CoGForIndividualVOIs->setChecked(true);
    m_CoGAcrossSubjects->setChecked(false);
}

void RegionOfInterestOptionsDlg::clickedAcrossSubjectsCoG()
{
    m_CoGAcrossSubjects->setChecked(true);
    m_CoGForIndividualVOIs->setChecked(false);
}

void RegionOfInterestOptionsDlg::clickedUseSelectedVOIsForMask()
{
    // request() reads the other box of this pair, so allVOIsForMask is false when the selected
    // VOIs are to be used.
    m_MSKFromSelectedVOIs->setChecked(true);
    m_MskFileFromAllVOIs->setChecked(false);
}

void RegionOfInterestOptionsDlg::clickedUseAllVOIsForMask()
{
    m_MskFileFromAllVOIs->setChecked(true);
    m_MSKFromSelectedVOIs->setChecked(false);
}

// ---- ANCOVA input ----

void RegionOfInterestOptionsDlg::clickedUseGLMAsInputForANCOVA()
{
    GLMAsInputForANCOVAOp->setChecked(true);
    VMPAsInputForANCOVA->setChecked(false);
    ANCOVATableOutputFileEd->setText(QStringLiteral("VOI-[VOIName]_[MDMName].atd"));
    MDMOrVMPFileForANCOVAGrpBx->setTitle(QStringLiteral("RFX design matrix"));
    MDMorVMPFileForANCOVALbl->setText(QStringLiteral("MDM file:"));
    // A single-run design (SDM or RTC) is not offered, because this input has to be a multi-study
    // file.
    if (doc && endsWithUpper(doc->roiGLMDesignFile, "MDM"))
        MDMorVMPFileForANCOVAEd->setText(doc->roiGLMDesignFile);
}

void RegionOfInterestOptionsDlg::clickedUseVMPAsInputForANCOVA()
{
    VMPAsInputForANCOVA->setChecked(true);
    GLMAsInputForANCOVAOp->setChecked(false);
    ANCOVATableOutputFileEd->setText(QStringLiteral("VOI-[VOIName]_[VMPName].atd"));
    MDMOrVMPFileForANCOVAGrpBx->setTitle(QStringLiteral("Multi-subject volume map"));
    MDMorVMPFileForANCOVALbl->setText(QStringLiteral("VMP file:"));
    // Without loaded maps the field is emptied, so extractValuesForANCOVA() asks for a file
    // instead of going on with a leftover MDM name.
    MDMorVMPFileForANCOVAEd->setText(doc && doc->cmpNrOfMaps > 0 ? doc->cmpFileName : QString());
}

void RegionOfInterestOptionsDlg::browseMDMorVMPForANCOVA()
{
    const bool vmp = VMPAsInputForANCOVA->isChecked();
    const QString file =
        chooseOpenFileName(this, vmp ? QStringLiteral("Select VMP File") : QStringLiteral("Select MDM File"),
                           getCurrentDir(),
                           vmp ? QStringLiteral("Multi-Subject volume map files (*.vmp)")
                               : QStringLiteral("Multi-Subject design matrix files (*.mdm)"));
    // A file whose extension does not fit the chosen input is dropped without a message: picking
    // "a.vmp" for MDM input changes nothing.
    if (file.isEmpty() || getExtension(file) != QLatin1String(vmp ? "vmp" : "mdm"))
        return;
    // A VMP name is just noted, while an MDM goes through the whole design load, which fills the
    // ANCOVA field itself when it succeeds.
    if (vmp)
        MDMorVMPFileForANCOVAEd->setText(file);
    else
        setDesignMatrixFile(file, true);
    updateVOIGLMListBox();
    updateVOIsForANCOVALsWdg();
}

// ---- Requests ----

void RegionOfInterestOptionsDlg::requestAndAccept(bool& flag)
{
    // The flag must be one of the inherited request flags and has to be set before the dialog
    // closes, since the opener reads request() afterwards. It is not lowered again here, so a
    // second run of the same object would still carry the first request.
    flag = true;
    done(1);
}

bool RegionOfInterestOptionsDlg::checkDesignFile()
{
    const QString file = m_ROIGLMFile->text();
    // An empty field and a file that tryOpen() rejects are treated alike: after the message the
    // first tab comes up with the focus on the browse button, and the dialog stays open for
    // another choice.
    if (!file.isEmpty() && tryOpen(file))
        return true;
    showInfoMessageBox(kDesignFileMissing, this);
    OptionsTabWidget->setCurrentIndex(0);
    BrowseDesignMatrixBtn->setFocus();
    return false;
}

void RegionOfInterestOptionsDlg::createVOIGLMTable()
{
    // A failed check leaves the dialog open with no flag raised; the file and fit buttons work the
    // same way.
    if (checkDesignFile())
        requestAndAccept(doVOIGLMTable);
}

void RegionOfInterestOptionsDlg::createVOIGLMFile()
{
    if (checkDesignFile())
        requestAndAccept(doVOIGLMFile);
}

void RegionOfInterestOptionsDlg::fitVOIGLM()
{
    if (checkDesignFile())
        requestAndAccept(doFitVOIGLM);
}

void RegionOfInterestOptionsDlg::extractValuesForANCOVA()
{
    // Just an empty field stops the request; the file is not opened at this point.
    if (MDMorVMPFileForANCOVAEd->text().isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO: You must specify a multi-subject design matrix (MDM) or volume map "
                                          "(VMP) file before running this function!"),
                           this);
        return;
    }
    requestAndAccept(doExtractANCOVAValues);
}

// The requests from here down to the mask have no input to check in this dialog, so they go
// straight to the flag and the close.
void RegionOfInterestOptionsDlg::createFileOutput() { requestAndAccept(doFileOutput); }
void RegionOfInterestOptionsDlg::createTableOutput() { requestAndAccept(doTableOutput); }
void RegionOfInterestOptionsDlg::createVOIVTCTablesAtVoxelLevel() { requestAndAccept(doVoxelLevelTables); }
void RegionOfInterestOptionsDlg::mirrorVOIsLeftRight() { requestAndAccept(doMirrorVOIs); }
void RegionOfInterestOptionsDlg::verifyVOI() { requestAndAccept(doVerifyVOI); }
void RegionOfInterestOptionsDlg::clickedVOIDetails() { requestAndAccept(doVOIDetails); }
void RegionOfInterestOptionsDlg::createSurfaceClusters() { requestAndAccept(doSurfaceClusters); }
void RegionOfInterestOptionsDlg::createCenterOfGravityTable() { requestAndAccept(doCenterOfGravityTable); }
void RegionOfInterestOptionsDlg::on_MapPeakVoxels() { requestAndAccept(doMapPeakVoxels); }
void RegionOfInterestOptionsDlg::createMaskFromVOIs() { requestAndAccept(doMaskFromVOIs); }

void RegionOfInterestOptionsDlg::createVOIProbabilityMap()
{
    // No flag is raised for this request; the opener recognises it by the result 2. With an empty
    // VOI list the click does nothing.
    if (vois().nrOfVOIs >= 1)
        done(2);
}

void RegionOfInterestOptionsDlg::clickedTransparancy()
{
    if (!doc)
        return;
    // Written to the document at once and not part of the request, so cancelling the dialog does
    // not bring the old opacity back.
    doc->markOpacity = float(VOITransparencyDSpBx->value());
    if (auto* view = qobject_cast<CerebrixZnView*>(doc->View.data()))
        view->slotDocumentChangedUpdate();
}

// ---- Multi-VOI averaging plot ----

void RegionOfInterestOptionsDlg::clickedBrowseAVGFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select AVG File"), getCurrentDir(),
                                            QStringLiteral("Event-related averaging files (*.avg)"));
    if (!file.isEmpty())
        AVGFileEd->setText(file);
}

void RegionOfInterestOptionsDlg::clickedGenerateMultiVOIEventRelatedAVGPlot()
{
    const QString avgFile = AVGFileEd->text();
    RegionOfInterestDlg* roi = analysisDlg();
    const VoiList& list = vois();
    // The order of the tests matters: doc and roi are checked before they are dereferenced. If a
    // condition is not met, the click is ignored without a message.
    if (avgFile.isEmpty() || !doc || !isDocumentKind(doc->TypeExtension, DocumentKind::VMR) || list.nrOfVOIs < 1 || !roi ||
        roi->VOIsLsWdg->count() < 1)
        return;
    // Stays empty when no row is selected and is passed on like that; runMultiVoiAveraging()
    // decides what it means.
    std::vector<int> rows;
    for (int row = 0; row < roi->VOIsLsWdg->count(); ++row)
        if (roi->VOIsLsWdg->item(row)->isSelected())
            rows.push_back(row);
    Plot2DData data;
    const MultiVoiAveragingStatus status = runMultiVoiAveraging(*doc, avgFile, rows, list, data);
    if (status == MultiVoiAveragingStatus::Failed)
        return;   // reported; the options stay open
    if (status == MultiVoiAveragingStatus::Plotted) {
        // The main window is the parent, not this dialog, so the plot stays open after the
        // reject() below.
        auto* plot = new Plot2DDlg(cxznMainWnd());
        // Moves the result into the plot's Plot2DData base. The title is read from the plot
        // afterwards because data has been moved from.
        static_cast<Plot2DData&>(*plot) = std::move(data);
        plot->setWindowTitle(plot->plotWindowTitle);
        plot->show();
    }
    // Closes with 0, as there is no request left for the opener to run. A status other than Failed
    // and Plotted also ends here, without a plot window.
    reject();
}
