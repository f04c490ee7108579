/*
 * Keeps the overlay options consistent with each other and with the GLM, and starts actions that
 * work on the document directly. The caller sets glmKind, doc and mesh and then calls
 * initializeDlg(), since the predicates that decide what is enabled read doc. Option states stay
 * in the widgets; no slot here copies them to the document. Projection and map creation close the
 * dialog themselves, the first as rejected and the second with kMapsCreated, while grouping, file
 * browsing and the VTC list leave it open.
 */
#include "glm/dialogs/overlay_glm_options_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/dialogs/referenced_vtc_files_dlg.h"
#include "glm/dialogs/subject_grouping_dlg.h"
#include "foundation/dialog_watch.h"

OverlayGLMOptionsDlg::OverlayGLMOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    OkBtn->setFocus();
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The option slots hang on clicked, which setChecked() does not emit. A slot can therefore set
    // its partner box without starting the partner's slot; with toggled the two would call each
    // other.
    connect(m_OnlyPlusAsContrast, &QCheckBox::clicked, this, &OverlayGLMOptionsDlg::slotOnlyPlusAsContrast);
    connect(m_OnlyPlusAsContribution, &QCheckBox::clicked, this, &OverlayGLMOptionsDlg::slotOnlyPlusAsContribution);
    connect(m_ShowSignificance, &QCheckBox::clicked, this, &OverlayGLMOptionsDlg::slotTwoSetsShowSignificance);
    connect(m_ShowRelativeContribution, &QCheckBox::clicked, this, &OverlayGLMOptionsDlg::slotTwoSetsShowRC);
    connect(m_RandomEffectsAnalysis, &QCheckBox::clicked, this, &OverlayGLMOptionsDlg::slotRandomEffectsAnalysis);
    connect(ConjunctionOfRFXOption, &QRadioButton::clicked, this, &OverlayGLMOptionsDlg::clickedConjunctionOfRFX);
    connect(RFXOfConjunctionOption, &QRadioButton::clicked, this, &OverlayGLMOptionsDlg::clickedRFXOfConjunction);
    connect(SpecifyGroupsBtn, &QPushButton::clicked, this, &OverlayGLMOptionsDlg::callSubjectGroupingDlg);
    connect(BrowseSSMFileBtn, &QPushButton::clicked, this, &OverlayGLMOptionsDlg::browseSSMFileForGLMProjection);
    connect(ProjectGLMOnMeshBtn, &QPushButton::clicked, this, &OverlayGLMOptionsDlg::projectGLMOnMesh);
    connect(CreateMapsForAllContrastsBtn, &QPushButton::clicked, this,
            &OverlayGLMOptionsDlg::createMapForEachContrast);
    connect(VTCListBtn, &QPushButton::clicked, this, &OverlayGLMOptionsDlg::slotShowVTCList);
}

// Like the two predicates below, gives false once the document is gone, so callers need no null
// test of their own.
bool OverlayGLMOptionsDlg::isFMR() const
{
    return doc && isDocumentKind(doc->TypeExtension, DocumentKind::FMR);
}

bool OverlayGLMOptionsDlg::separateSubjects() const
{
    return doc && doc->glmSeparatePredictors == 2;
}

bool OverlayGLMOptionsDlg::rfxGLM() const
{
    return doc && doc->glmRFX;
}

// Only disables and never enables again, so it suits a fresh dialog. Without a document the second
// branch runs, and the per-subject maps are switched off.
void OverlayGLMOptionsDlg::initializeDlg()
{
    if (isFMR()) {
        for (QWidget* w : {static_cast<QWidget*>(RandomEffectsGrpBx), static_cast<QWidget*>(GLM2VMPGrpBx),
                           static_cast<QWidget*>(MaskBasedMCGrpBx),
                           static_cast<QWidget*>(CreateMapsForAllContrastsGrpBx)})
            w->setEnabled(false);
    } else if (!separateSubjects()) {
        CreateMapsForEachSubjectOp->setEnabled(false);
    }
}

// An RFX GLM pins this box to checked: the click has already cleared it, so it is set again and
// the partner box stays as it was. Otherwise the two boxes are kept opposite.
void OverlayGLMOptionsDlg::slotOnlyPlusAsContrast()
{
    if (rfxGLM()) {
        m_OnlyPlusAsContrast->setChecked(true);
        return;
    }
    m_OnlyPlusAsContribution->setChecked(!m_OnlyPlusAsContrast->isChecked());
}

void OverlayGLMOptionsDlg::slotOnlyPlusAsContribution()
{
    m_OnlyPlusAsContrast->setChecked(!m_OnlyPlusAsContribution->isChecked());
}

// This slot and the next keep exactly one of the two colour codings on. Clicking the checked box
// clears it and so turns the other one on.
void OverlayGLMOptionsDlg::slotTwoSetsShowSignificance()
{
    m_ShowRelativeContribution->setChecked(!m_ShowSignificance->isChecked());
}

void OverlayGLMOptionsDlg::slotTwoSetsShowRC()
{
    m_ShowSignificance->setChecked(!m_ShowRelativeContribution->isChecked());
}

// For an RFX GLM the box cannot be cleared. For other GLMs, turning it on needs separate subject
// predictors and opens the conjunction and group controls.
void OverlayGLMOptionsDlg::slotRandomEffectsAnalysis()
{
    if (rfxGLM()) {
        m_RandomEffectsAnalysis->setChecked(true);
        return;
    }
    if (m_RandomEffectsAnalysis->isChecked()) {
        if (separateSubjects()) {
            ConjunctionOfRFXOption->setEnabled(true);
            RFXOfConjunctionOption->setEnabled(false);
            SpecifyGroupsBtn->setEnabled(true);
        } else {
            showInfoMessageBox(QStringLiteral("INFO: This option requires a GLM with \"separate subject predictors\"."));
            m_RandomEffectsAnalysis->setChecked(false);
        }
    }
    // Tests the box again instead of using else, because the branch above may just have cleared
    // it. With a GLM lacking separate subject predictors, a click checks the box, the message
    // appears, the box is cleared, and this block then disables the three controls.
    if (!m_RandomEffectsAnalysis->isChecked()) {
        ConjunctionOfRFXOption->setEnabled(false);
        RFXOfConjunctionOption->setEnabled(false);
        SpecifyGroupsBtn->setEnabled(false);
    }
}

void OverlayGLMOptionsDlg::clickedConjunctionOfRFX()
{
    ConjunctionOfRFXOption->setChecked(true);
    RFXOfConjunctionOption->setChecked(false);
}

void OverlayGLMOptionsDlg::clickedRFXOfConjunction()
{
    RFXOfConjunctionOption->setChecked(true);
    ConjunctionOfRFXOption->setChecked(false);
}

// The test looks at the GLM's predictors, not at the state of the random effects box.
void OverlayGLMOptionsDlg::callSubjectGroupingDlg()
{
    if (!separateSubjects()) {
        showInfoMessageBox(QStringLiteral("INFO: This function is only available for random effects analyses. Check "
                                          "the \"Random Effects analysis\" option."));
        return;
    }
    (void)runSubjectGrouping(this, doc);   // the document records the outcome
}

void OverlayGLMOptionsDlg::browseSSMFileForGLMProjection()
{
    enteringModalDlg();
    const QString file = chooseOpenFileName(this, QStringLiteral("Select SSM File"), getCurrentDir(),
                                            QStringLiteral("Sphere-to-sphere vertex mapping files (*.ssm)"));
    // Called before the result is looked at, so that a cancelled choice also ends the modal state
    // begun above.
    leavingModalDlg();
    if (!file.isEmpty())
        SSMFileForGLMProjectionEd->setText(file);
}

void OverlayGLMOptionsDlg::projectGLMOnMesh()
{
    const QString file = SSMFileForGLMProjectionEd->text();
    if (file.isEmpty() || !doc)
        return;
    // Closes the dialog before the projection starts, so the caller gets a rejected result whether
    // or not the projection succeeds. The file name was read from the widget beforehand.
    reject();
    (void)doc->projectGroupGLMOnIndividualMesh(file);   // reports its own failures
}

// Checks the chosen combination first; a refused one leaves the dialog open so the options can be
// changed.
void OverlayGLMOptionsDlg::createMapForEachContrast()
{
    if (!doc)
        return;
    // A disabled box can still be checked, so the choice counts only while the box is enabled.
    const bool perSubject = CreateMapsForEachSubjectOp->isEnabled() && CreateMapsForEachSubjectOp->isChecked();
    const bool betaMaps = CreateBetaMapsOp->isChecked();
    const bool show = ShowMapsDuringCreationOp->isChecked();
    if (perSubject && !separateSubjects()) {
        showInfoMessageBox(QStringLiteral("ERROR - Copy of first subject contrasts to other subjects works only for "
                                          "GLMs with separate subject predictor GLMs."));
        CreateMapsForEachSubjectOp->setChecked(false);
        return;
    }
    // Per-subject maps of an RFX GLM go through only with beta maps on: perSubject true and
    // betaMaps false stops here, both true goes on.
    if (perSubject && rfxGLM() && !betaMaps) {
        showInfoMessageBox(QStringLiteral("ERROR - Copy of first subject contrasts to other subjects works at present "
                                          "for RFX-GLMs only if \"Create beta maps\" is turned on."));
        return;
    }
    doc->createMapsForAllContrasts(glmKind, mesh, perSubject, betaMaps, show);
    // Differs from the accepted (1) and rejected (0) results, so the caller can tell that the maps
    // were already made.
    done(kMapsCreated);
}

void OverlayGLMOptionsDlg::slotShowVTCList()
{
    ReferencedVTCFilesDlg dlg(this, "ReferencedVTCFilesDlg", true, Qt::WindowFlags());
    // Must be set before fillDlg(), which leaves the list empty without a document.
    dlg.doc = doc;
    dlg.fillDlg();
    (void)runDialogOver(dlg, this);
}
