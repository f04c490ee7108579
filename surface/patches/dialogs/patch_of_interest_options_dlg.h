#pragma once
// The options of the patch analysis window: the patch GLM, ANCOVA tables,
// cortex-aligned patches, and requests the window carries out after the
// dialog closed (VOIs, marked regions, details, vertex tables; result 2 the
// palette, 3 the probability maps). It reaches the mesh through its view's
// host and its mesh index, only while that mesh is still current.
//
//   PatchOfInterestOptionsDlg dlg(window);
//   dlg.m_View = host; dlg.m_POIDlg = window; dlg.m_MeshIndex = host->currentMeshIndex();
//   dlg.setDesignMatrixFile(window->m_DesignMatrixFileName, true);
//   dlg.updatePOIForGLMListBox(); ...
//   const DialogWatch watch(viewOfHost(host));
//   const int r = runDialogOver(dlg, watch).result;

#include "ui_patch_of_interest_options_dlg.h"

#include <QDialog>
#include <QPointer>

class PatchOfInterestDlg;
class PatchWindowHost;
class MeshPatchesOfInterest;
struct SurfaceMesh;

class PatchOfInterestOptionsDlg : public QDialog, public Ui::PatchOfInterestOptionsDlg
{
    Q_OBJECT

public:
    explicit PatchOfInterestOptionsDlg(QWidget* parent = nullptr);

    QPointer<PatchOfInterestDlg> m_POIDlg;
    QPointer<PatchWindowHost> m_View;
    int m_MeshIndex = -1;
    bool m_ShowPOIDetailsRequested = false;
    bool m_CreateVOIsRequested = false;
    bool m_CreateMarkedRegionsRequested = false;
    bool m_CreateVertexTableRequested = false;

    void setDesignMatrixFile(QString file, bool unused);
    void updatePOIForGLMListBox();
    void updatePOIForANCOVAListBox();
    void updatePOIForVertexLevelMTCListBox();

public slots:
    void createVOIsFromSelectedPOIs();
    void createMarkedRegionsFromSelectedPOIs();
    void showPOIDetails();
    void createPOIVertexTimeCoursesTable();
    void showPOIsPaletteFunctionsDlg();
    void browseGLMRTCFile();
    void includeBetaWeights() {}
    void useSeparateSubjectPreds();
    void useSeparateStudyPreds();
    void clickedZTransformation();
    void clickedPSCTransformation();
    void clickedBaselineBasedZTransformation();
    void fitPOIGLM();
    void clickedUseGLMAsInputForANCOVA();
    void clickedUseSMPAsInputForANCOVA();
    void browseMDMorSMPForANCOVA();
    void extractValuesForANCOVA();
    void createPOIProbabilityMap();
    void callS2SDlg();
    void browseS2SFile();
    void cbAlignPOIs();
    void updateMultiSubjectNamingConvention();

private:
    // The view's current mesh when it is still the dialog's mesh, else null.
    SurfaceMesh* mesh() const;
    MeshPatchesOfInterest* patches() const;
    void fillPatchList(QListWidget* list);
    void clearBoxesAfter(int clickedBox, bool checked);
};
