/*
 * Prepares and starts a GLM for regions, with the document holding the design and its options.
 * updateNewGLMRTCFile() is the main path: it reads the design, checks the studies, copies the
 * options to the boxes, fills the matrix and starts a new contrast list. The option handlers keep
 * boxes and document in step, and those that change the predictors rebuild matrix, tree and
 * contrasts. The document, data type and design name have to be set before init(), which loads
 * that design.
 */
#include "roi/roi_glm_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/dialogs/subject_grouping_dlg.h"
#include "glm/glm_publish.h"
#include "roi/region_glm_outputs.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>

namespace {

// Remembers where the last press in the predictor tree's viewport was, so a
// click can be tested against the icon part of its item's rectangle.
class PressRecorder : public QObject
{
public:
    // Presses are written through the reference, so the variable must live as long as they can
    // arrive; here it is a member of the dialog that owns this object.
    PressRecorder(QObject* parent, int& x) : QObject(parent), m_x(x) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        // False lets the tree handle the press as usual; the event is just observed.
        return false;
    }

private:
    int& m_x;
};

// 16 x 16: a square outline in #526984 on white, with a plus or a minus in blue.
QPixmap stateIcon(int state)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    const QRgb frame = qRgb(0x52, 0x69, 0x84), mark = qRgb(0, 0, 255);
    // One loop draws all four sides: i from 3 to 11 gives the vertical lines at x 4 and 12, i from
    // 4 to 12 the horizontal ones at y 3 and 11.
    for (int i = 3; i <= 12; ++i) {
        if (i <= 11) {
            image.setPixel(4, i, frame);
            image.setPixel(12, i, frame);
        }
        if (i >= 4) {
            image.setPixel(i, 3, frame);
            image.setPixel(i, 11, frame);
        }
    }
    // State 0 is an empty box, 1 a plus, any other value a minus. Plus and minus share the bar
    // from x 6 to 10 at y 7; the plus adds the one from y 5 to 9 at x 8, so they cross at the
    // centre of the frame, (8, 7).
    if (state != 0)
        for (int x = 6; x <= 10; ++x)
            image.setPixel(x, 7, mark);
    if (state == 1)
        for (int y = 5; y <= 9; ++y)
            image.setPixel(8, y, mark);
    return QPixmap::fromImage(image);
}

void setDocumentChecks(ROIGLMDlg& d, const CerebrixZnDoc& doc)
{
    // Code 1 or 2 ticks one box of a pair, and 0 ticks neither. setChecked() does not emit
    // clicked, so no option handler runs and nothing is written back to the document.
    d.m_ZTransformEachStudy->setChecked(doc.mdmZTransformation == 1);
    d.m_ZTransformUsingBaselineOnly->setChecked(doc.mdmZTransformation == 2);
    d.PSCTransformationOption->setChecked(doc.glmPSCTransformation);
    d.m_SepPredsForEachStudy->setChecked(doc.mdmSeparatePredictors == 1);
    d.m_SepPredsForEachSubject->setChecked(doc.mdmSeparatePredictors == 2);
}

}  // namespace

ROIGLMDlg::ROIGLMDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    for (int s = 0; s < 3; ++s)
        m_stateIcons[s] = stateIcon(s);
    ROIGLMTabWdg->setCurrentIndex(0);
    m_ContrastName->clear();
    NrOfContrastsLbl->setText(QStringLiteral("/0"));
    m_CurrentContrast->setRange(1, 1000);
    m_CurrentContrast->setEnabled(false);
    m_ShowConfounds->setChecked(false);
    // Results put in the main window's store outlast this dialog; its own store steps in when
    // there is no main window.
    resultStore = cxznMainWnd() ? &cxznMainWnd()->regionGlmStore : &m_ownStore;
    ContrastListTrWdg->viewport()->installEventFilter(new PressRecorder(this, m_lastPressX));

    connect(FitGLMBtn, &QPushButton::clicked, this, &ROIGLMDlg::slotCallFitGLM);
    connect(CancelBtn, &QPushButton::clicked, this, &ROIGLMDlg::slotCancel);
    connect(BrowseDesignMatrixBtn, &QPushButton::clicked, this, &ROIGLMDlg::slotBrowseGLMRTCFile);
    connect(m_SepPredsForEachSubject, &QCheckBox::clicked, this, &ROIGLMDlg::slotSeparateSubjectPredictors);
    connect(m_SepPredsForEachStudy, &QCheckBox::clicked, this, &ROIGLMDlg::slotSeparateStudyPredictors);
    connect(m_ZTransformEachStudy, &QCheckBox::clicked, this, &ROIGLMDlg::slotZTransformEachStudy);
    connect(m_ZTransformUsingBaselineOnly, &QCheckBox::clicked, this, &ROIGLMDlg::slotZTransformUsingBaselineOnly);
    connect(PSCTransformationOption, &QCheckBox::clicked, this, &ROIGLMDlg::clickedPSCTransformationOption);
    connect(RFXGLMOption, &QCheckBox::clicked, this, &ROIGLMDlg::clickedRFXGLM);
    connect(m_RandomEffectsAnalysis, &QCheckBox::clicked, this,
            &ROIGLMDlg::slotCheckPrerequisitesForRandomEffectsAnalysis);
    connect(SpecifyGroupsBtn, &QPushButton::clicked, this, &ROIGLMDlg::slotSpecifyRandomEffectsGroups);
    connect(ContrastListTrWdg, &QTreeWidget::itemClicked, this, &ROIGLMDlg::slotClickedPredictorList);
    // valueChanged and textChanged also fire when code sets the value, so these two slots run
    // during updates from the program as well. The defaults above are set before the connections
    // and trigger neither.
    connect(m_CurrentContrast, &QSpinBox::valueChanged, this, &ROIGLMDlg::slotChangeCurrentContrast);
    connect(m_ContrastName, &QLineEdit::textChanged, this, &ROIGLMDlg::slotChangeContrastName);
    connect(AddContrastBtn, &QPushButton::clicked, this, &ROIGLMDlg::slotAddContrast);
    connect(ClearContrastBtn, &QPushButton::clicked, this, &ROIGLMDlg::slotDeselectAllPredictors);
    connect(BalanceBtn, &QPushButton::clicked, this, &ROIGLMDlg::slotBalanceContrast);
    connect(DeleteAllBtn, &QPushButton::clicked, this, &ROIGLMDlg::slotDeleteAllContrasts);
    connect(m_ShowConfounds, &QCheckBox::clicked, this, &ROIGLMDlg::slotShowConfounds);
    connect(LoadContrastsBtn, &QPushButton::clicked, this, &ROIGLMDlg::slotLoadContrasts);
    connect(SaveContrastsBtn, &QPushButton::clicked, this, &ROIGLMDlg::slotSaveContrasts);
}

ROIGLMDlg::~ROIGLMDlg() = default;

void ROIGLMDlg::init()
{
    QTreeWidget* tree = ContrastListTrWdg;
    tree->setItemsExpandable(false);
    // Without sorting, rows keep the order in which they are added.
    tree->setSortingEnabled(false);
    tree->setAlternatingRowColors(true);
    tree->setRootIsDecorated(false);
    tree->setAllColumnsShowFocus(true);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (doc == nullptr)
        return;
    // Contrasts whose length no longer fits the design are dropped, for example 8 values against
    // 10 predictors. Fitting ones stay until updateNewGLMRTCFile() gets through, as it starts a
    // new list.
    const bool keep = !m_ROIGLMFile->text().isEmpty() &&
                      (doc->nrOfContrasts == 0 || doc->nrOfContrastValues == doc->NrOfPredictors);
    if (!keep)
        deleteAllContrasts();
    tree->clear();
    if (!m_ROIGLMFile->text().isEmpty()) {
        updateNewGLMRTCFile(m_ROIGLMFile->text(), false);
        checkRandomEffectsOption();
    }
}

bool ROIGLMDlg::updateNewGLMRTCFile(QString designFile, bool keepOptions)
{
    if (doc == nullptr)
        return false;
    doc->roiGLMDesignFile = designFile;
    // Taken before the load, so that keepOptions can put the present settings back over those the
    // design file brings.
    const int z = doc->mdmZTransformation, separate = doc->mdmSeparatePredictors;
    const bool psc = doc->glmPSCTransformation;
    const QString ext = getExtension(designFile).toUpper();
    if (ext == QLatin1String("SDM") || ext == QLatin1String("RTC")) {
        // A single run: a one-study list built in memory.
        QString data, ssm;
        // The data file follows from the type: the document's own file for FMR, the linked one for
        // VTC, otherwise the file of the mesh through a hook. Hooks may be unset, and the name
        // then stays empty.
        if (dataType == FunctionalDataType::FMR)
            data = doc->FileName;
        else if (dataType == FunctionalDataType::VTC)
            data = doc->LinkedVTCFile;
        else if (g_RegionGlmMeshHooks.linkedMTCFile)
            data = g_RegionGlmMeshHooks.linkedMTCFile(mesh);
        if (dataType == FunctionalDataType::MTC && doc->glmUseSSM && g_RegionGlmMeshHooks.ssmFile)
            ssm = g_RegionGlmMeshHooks.ssmFile(mesh);
        publishRegionGlmStudy(*doc, {data, designFile, ssm});
    } else {
        if (!doc->loadMDM(designFile, dataType)) {
            if (!designFile.toUpper().endsWith(QLatin1String("MDM")))
                showWarningMessageBox(QStringLiteral("ERROR: \"%1\" is not a multi-study design (MDM) file.")
                                          .arg(designFile));
            // Document and field are both emptied, so neither names a design that was not read.
            doc->roiGLMDesignFile.clear();
            m_ROIGLMFile->clear();
            return false;
        }
        const QString folder = getPathFromFullFileName(designFile);
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
    }
    // The study count is renewed from the list just built or loaded. If the check after it fails,
    // the method returns before the boxes, the tree or the contrasts are touched.
    takeNrOfStudiesFromList(*doc);
    if (!doc->checkMSGLMStudies(dataType, false))
        return false;
    if (keepOptions) {
        setStudyZTransformation(*doc, z);
        setStudySeparatePredictors(*doc, separate);
        setStudyPscTransformation(*doc, psc);
    }
    // Has to come between the restored options and updateDesignMatrix(): that method reads the
    // boxes and writes them to the document, so boxes left from an earlier design would overwrite
    // the settings just loaded.
    setDocumentChecks(*this, *doc);
    ContrastListTrWdg->setEnabled(true);
    // The matrix comes first because it settles the predictors. Contrasts and tree rows made for
    // the old ones are then discarded, and a first contrast is added for the new list.
    updateDesignMatrix();
    deleteAllContrasts();
    ContrastListTrWdg->clear();
    updatePredictorList();
    slotAddContrast();
    return true;
}

void ROIGLMDlg::slotBrowseGLMRTCFile()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Select File"), getCurrentDir(),
                                            QStringLiteral("Design matrix files (*.sdm *.rtc *.mdm)"));
    if (name.isEmpty())
        return;
    // Filled before the load, because a failed load empties the field again.
    m_ROIGLMFile->setText(name);
    updateNewGLMRTCFile(name, false);
    // The load may have changed the separate-subjects box, on which the random effects controls
    // depend.
    checkRandomEffectsOption();
    const QString folder = getPathFromFullFileName(name);
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
}

void ROIGLMDlg::updateDesignMatrix()
{
    if (doc == nullptr)
        return;
    // The boxes become one code, the first ticked one winning: 1 for studies, 2 for subjects, 0
    // for neither. The z-transformation below works alike, with 1 for each study and 2 for
    // baseline only.
    setStudySeparatePredictors(*doc, m_SepPredsForEachStudy->isChecked()     ? 1
                                     : m_SepPredsForEachSubject->isChecked() ? 2
                                                                             : 0);
    setStudyZTransformation(*doc, m_ZTransformEachStudy->isChecked()           ? 1
                                  : m_ZTransformUsingBaselineOnly->isChecked() ? 2
                                                                               : 0);
    setBaselineZThreshold(*doc, float(BaselineZTransformationThresholdDSpBx->value()));
    // An unticked box writes nothing here; switching the setting off is left to the option
    // handlers.
    if (PSCTransformationOption->isChecked())
        setStudyPscTransformation(*doc, true);
    if (doc->fillMultiStudyDesignMatrix(dataType, mesh, false))
        createPredictorNames();
    else
        clearRegionGlmDesign(*doc);
    // Read back from the document, in case the steps above stored another code than the one asked
    // for.
    m_SepPredsForEachStudy->setChecked(doc->mdmSeparatePredictors == 1);
    m_SepPredsForEachSubject->setChecked(doc->mdmSeparatePredictors == 2);
}

void ROIGLMDlg::createPredictorNames()
{
    // No names are made here: predictors that are zero are dropped from the design. The document
    // must be set, which the caller has tested.
    dropZeroRegionPredictors(*doc);
}

QString ROIGLMDlg::getPredictorName(int index) const
{
    // Without a document, or with an index outside the list, the result is an empty string, so
    // callers need no range test.
    return doc && index >= 0 && index < doc->PredictorNames.size() ? doc->PredictorNames[index] : QString();
}

void ROIGLMDlg::clickedPSCTransformationOption()
{
    if (doc == nullptr)
        return;
    // Ticking also takes the z-transformation out of the document and both its boxes, as the two
    // exclude each other. Unticking changes this setting alone.
    if (PSCTransformationOption->isChecked()) {
        setStudyPscTransformation(*doc, true);
        setStudyZTransformation(*doc, 0);
        m_ZTransformEachStudy->setChecked(false);
        m_ZTransformUsingBaselineOnly->setChecked(false);
    } else {
        setStudyPscTransformation(*doc, false);
    }
}

void ROIGLMDlg::slotZTransformEachStudy()
{
    if (doc == nullptr)
        return;
    // Boxes and document are changed together, so that updateDesignMatrix(), which goes by the
    // boxes, later arrives at the same code.
    if (m_ZTransformEachStudy->isChecked()) {
        PSCTransformationOption->setChecked(false);
        m_ZTransformUsingBaselineOnly->setChecked(false);
        setStudyPscTransformation(*doc, false);
        setStudyZTransformation(*doc, 1);
    } else {
        setStudyZTransformation(*doc, 0);
    }
}

void ROIGLMDlg::slotZTransformUsingBaselineOnly()
{
    if (doc == nullptr)
        return;
    if (m_ZTransformUsingBaselineOnly->isChecked()) {
        PSCTransformationOption->setChecked(false);
        m_ZTransformEachStudy->setChecked(false);
        setStudyPscTransformation(*doc, false);
        setStudyZTransformation(*doc, 2);
    } else {
        setStudyZTransformation(*doc, 0);
    }
}

void ROIGLMDlg::separatePredictorsClicked()
{
    // Splitting predictors differently can change their number, so contrasts made for the old set
    // go first. The matrix must be refilled before the tree is, since the tree lists its
    // predictors.
    deleteAllContrasts();
    updateDesignMatrix();
    updatePredictorList();
    slotAddContrast();
    checkRandomEffectsOption();
}

void ROIGLMDlg::slotSeparateStudyPredictors()
{
    m_SepPredsForEachSubject->setChecked(false);
    separatePredictorsClicked();
}

void ROIGLMDlg::slotSeparateSubjectPredictors()
{
    // Needed before the rebuild: updateDesignMatrix() tests the study box first, so a tick left
    // there would win over the choice just made.
    m_SepPredsForEachStudy->setChecked(false);
    separatePredictorsClicked();
}

void ROIGLMDlg::checkRandomEffectsOption()
{
    const bool on = m_SepPredsForEachSubject->isChecked();
    // Random effects need separate subject predictors. Both boxes are unticked before they are
    // disabled, so a greyed box cannot keep a tick.
    if (!on) {
        RFXGLMOption->setChecked(false);
        m_RandomEffectsAnalysis->setChecked(false);
    }
    RFXGLMOption->setEnabled(on);
    m_RandomEffectsAnalysis->setEnabled(on);
    SpecifyGroupsBtn->setEnabled(on);
}

void ROIGLMDlg::clickedRFXGLM()
{
    // Switching the option off releases the two serial correlation boxes; the other choices it
    // forced stay as they are.
    if (!RFXGLMOption->isChecked()) {
        m_OutputAllAfterSerCorrCorrection->setEnabled(true);
        m_OutputAutocorrGraphs->setEnabled(true);
        return;
    }
    // This option brings a fixed set of choices: z-transformation of each study, separate subject
    // predictors and no serial correction. Boxes that do not fit are cleared, and the serial
    // correlation ones are disabled too.
    PSCTransformationOption->setChecked(false);
    m_ZTransformEachStudy->setChecked(true);
    m_ZTransformUsingBaselineOnly->setChecked(false);
    if (doc) {
        setStudyPscTransformation(*doc, false);
        setStudyZTransformation(*doc, 1);
    }
    m_OutputAllAfterSerCorrCorrection->setChecked(false);
    m_OutputAllAfterSerCorrCorrection->setEnabled(false);
    m_SepPredsForEachSubject->setChecked(true);
    m_SepPredsForEachStudy->setChecked(false);
    m_RandomEffectsAnalysis->setChecked(true);
    m_OutputAutocorrGraphs->setChecked(false);
    m_OutputAutocorrGraphs->setEnabled(false);
}

void ROIGLMDlg::slotCheckPrerequisitesForRandomEffectsAnalysis()
{
    if (doc == nullptr || !m_RandomEffectsAnalysis->isChecked())
        return;
    // The count is renewed from the document at each click: with 2 subjects the tick is taken
    // back, with 3 it stays.
    if (updateGlmNrOfSubjects(*doc) < 3) {
        showInfoMessageBox(QStringLiteral("INFO - Random effects analysis requires at least 3 subjects."));
        m_RandomEffectsAnalysis->setChecked(false);
    }
}

void ROIGLMDlg::slotSpecifyRandomEffectsGroups()
{
    if (doc == nullptr)
        return;
    // Stops at 5 subjects and goes on with 6, twice the minimum of a single random effects
    // analysis.
    if (updateGlmNrOfSubjects(*doc) < 6) {
        showInfoMessageBox(QStringLiteral("INFO - Multiple group analysis requires at least 6 subjects."));
        return;
    }
    if (!m_SepPredsForEachSubject->isChecked()) {
        showInfoMessageBox(QStringLiteral("INFO: This function is only available for random effects analyses. Check "
                                          "the \"Separate subject predictors\" option."));
        return;
    }
    // Setting the box from code does not emit clicked, so the check for 3 subjects is not run
    // again; the 6 required above cover it.
    if (runSubjectGrouping(this, doc))
        m_RandomEffectsAnalysis->setChecked(true);
}

bool ROIGLMDlg::slotCallFitGLM()
{
    showBusyCursor();
    // Outside the region dialog -1 is passed in place of a VOI index.
    const int region = calledFromROIDlg ? voiIndex : -1;
    bool ok = false;
    if (!RFXGLMOption->isChecked()) {
        ok = calledFromROIDlg ? slotFitGLM(true, voiIndex, lastVOIToProcess, singleVOIGLMFromROIDlg)
                              : slotFitGLM(false, -1, false, false);
    } else if (fitRFXGLMForANCOVA(region, m_ROIGLMFile->text())) {
        showRFXGLMResults();
        ok = true;
    }
    // Reached after a failed fit as well, so the busy cursor does not stay on.
    hideBusyCursor();
    return ok;
}

void ROIGLMDlg::slotCancel()
{
    reject();
}

int ROIGLMDlg::removeZeroPredictors(int nrOfPredictors, int nrOfRows, std::vector<float>& designMatrix)
{
    // The index list gets one slot per predictor, filled with 0, and a negative count is treated
    // as 0. As 0 is also a valid index, nrOfZeroPredictors tells how many entries count: if
    // columns 2 and 5 of 6 are reported, the list is 2, 5, 0, 0, 0, 0 and the count is 2.
    nrOfPredictorsBeforeRemoval = nrOfPredictors;
    zeroPredictorIndices.assign(size_t(std::max(nrOfPredictors, 0)), 0);
    std::vector<int> removed;
    const int kept = removeZeroPredictorColumns(designMatrix, nrOfRows, nrOfPredictors, removed);
    nrOfZeroPredictors = int(removed.size());
    std::copy(removed.begin(), removed.end(), zeroPredictorIndices.begin());
    return kept;
}

void ROIGLMDlg::removeZeroPredictorNames()
{
    if (doc == nullptr)
        return;
    // Relies on removeZeroPredictors() having set the count and the indices. A name that cannot be
    // removed gives a message, and the loop goes on with the rest.
    for (int k = 0; k < nrOfZeroPredictors; ++k) {
        if (!removeDesignPredictorName(*doc, zeroPredictorIndices[size_t(k)]))
            showWarningMessageBox(QStringLiteral("ERROR: Name of zero predictor could not be removed from list!"));
    }
}
