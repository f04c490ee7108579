#pragma once
// Options of the contrast overlay: reading of [+]-only contrasts, percent
// signal change maps, interpolation, confound listing, two-set colour coding,
// the old random-effects analysis with its groups, facts of the GLM, and three
// actions that work at once (projection onto a mesh, maps of all contrasts,
// the referenced VTC files). OverlayGLMDlg::slotOverlayGLMOptionsDlg runs it.

#include "ui_overlay_glm_options_dlg.h"

#include <QDialog>
#include <QPointer>

class CerebrixZnDoc;
struct SurfaceMesh;

class OverlayGLMOptionsDlg : public QDialog, public Ui::OverlayGLMOptionsDlg
{
    Q_OBJECT

public:
    // The dialog's result after "Create Maps" made the maps.
    static constexpr int kMapsCreated = 10;

    explicit OverlayGLMOptionsDlg(QWidget* parent = nullptr);
    // Disables what the document's kind excludes (kind, doc and mesh set before).
    void initializeDlg();

    int glmKind = 0;
    QPointer<CerebrixZnDoc> doc;   // none once the document went
    SurfaceMesh* mesh = nullptr;

public slots:
    void slotOnlyPlusAsContrast();
    void slotOnlyPlusAsContribution();
    void slotTwoSetsShowSignificance();
    void slotTwoSetsShowRC();
    void slotRandomEffectsAnalysis();
    void clickedConjunctionOfRFX();
    void clickedRFXOfConjunction();
    void callSubjectGroupingDlg();
    void browseSSMFileForGLMProjection();
    void projectGLMOnMesh();
    void createMapForEachContrast();
    void slotShowVTCList();

private:
    bool isFMR() const;
    bool separateSubjects() const;
    bool rfxGLM() const;
};
