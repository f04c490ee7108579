#pragma once
// The cortex-based alignment dialog: seven pages that carry a hemisphere from
// curvature maps through the sphere, the standard sphere and its curvature
// maps to pairwise and group alignment and averages. It computes nothing: it
// writes parameters into its view's scene and calls the view's operations
// (CortexAlignmentView). What outlives it is kept in the scene's alignment
// state. While a run is going the view refuses to close (isMorphing).
//
//   ViewCortexAlignment link(view);
//   CortexBasedAlignmentDlg dlg(mainWindow);
//   dlg.setView(&link);
//   dlg.initFromView();
//   (void)runDialogOver(dlg, &view);   // under DialogWatch(&view, DialogWatch::Until::ViewGoes)

#include "surface/alignment/alignment_rules.h"
#include "surface/morphing/morphing_engine.h"
#include "ui_cortex_based_alignment_dlg.h"

#include <QDialog>

class CortexAlignmentView;
class AlignmentState;
class AlignmentDialogState;
class SurfaceMapService;
struct SurfaceMesh;

class CortexBasedAlignmentDlg : public QDialog, public Ui::CortexBasedAlignmentDlg
{
    Q_OBJECT
public:
    explicit CortexBasedAlignmentDlg(QWidget* parent = nullptr);

    void setView(CortexAlignmentView* view) { openGLView = view; }
    // Fills the controls from the view and its current mesh (the opener's part).
    void initFromView();
    void initCurvatureListView();
    void fillGroupAlignmentList();
    void fillAverageCurvatureOrShapeList();

    virtual void setParamatersFromDialogForAlignMorphing();
    virtual void setPOIFields();
    virtual void clickedBlueGoldCurvature();
    virtual void clickedDarkLightGreyCurvature();
    virtual void clickedUseLinkedMeshsFolding();

    CortexAlignmentView* openGLView = nullptr;
    QString sourceSMPFileName, targetSMPFileName, foldedMeshFileName, cortexSphereFileName,
        stdSphereWithSetVerticesFileName, targetPMPFileName, poiFileName;

public slots:
    void pageChanged();
    void pageChanged(QWidget*) {}
    // Curvature.
    void clickedUseCurrentMeshsFolding();
    void makeCurvatureSMP();
    void smoothCurvatureMap();
    void browseLinkedMeshFile();
    void useLinkedMeshLengths();
    // Make Sphere.
    void clickedMorphToSphere();
    void clickedDistortionCorrection();
    // Sample Sphere.
    void browseCreatedSphereFile();
    void mapStandardSphereToCortexSphere();
    void createStandardSphereAndAddCurrentMesh();
    void saveSphereToSphereMapping();
    void loadSphereToSphereMapping();
    void browseMeshForVertexSetting();
    void loadFoldedSphereForCurvature();
    void setSphereToMesh();
    void computeStandardSphereCurvature();
    // Target Sphere.
    void loadTargetCurvatureSMPFile();
    void createCurvaturePMP();
    void loadTargetCurvaturePMPFile();
    void selectTargetPMP(int value);
    void selectTargetPMPInComboBox(int index);
    void browsePOIFile();
    void clickedRestrictToPOIOption();
    // Align Pair.
    void loadSourceCurvatureSMPFile();
    void alignSourceToTargetCurvature();
    void saveResultingMesh();
    void prepareNextPairAlignment();
    void showCurvatureOfSourceSMP();
    void showCurvatureOfTargetPMP();
    void showSourceAndTargetCurvature();
    void clickedCallMeshToMeshMorphingDlg();
    void clickedCopyPOIsFromTargetSphereDlg();
    // Align Group.
    void saveGroupAlignmentList();
    void loadGroupAlignmentList();
    void addInitialCurvatureSMPsForGroupAlignment();
    void clearInitialCurvatureSMPList();
    void clickedAlignToGroupAverage();
    void clickedAlignPairwiseEachEntryToTarget();
    void alignGroupOfSpheres();
    void continueAligningGroupOfSpheres();
    void clickedGroupAlignmentOptions();
    // Options.
    void clickedStandardResolution();
    void clickedLowResolution();
    void createStandardSphere();
    void clickedShowSphericalCoordinateSystem();
    void addSMPFileForCurvatureAveraging();
    void clearCurvatureAveragingSMPList();
    void clickedAverageCurvatureOption();
    void clickedAverageShapeOption();
    void averageCurvatureOfSpheres();
    void saveAverageCurvatureOrShapeList();
    void loadAverageCurvatureOrShapeList();

public:
    void showSMP(int map);
    bool createSphere(int triangles, float radius);
    void checkSpinPMP();
    void checkCurvatureDisplay();
    void checkCompatibilityOfSourceSMPWithTargetPMP();
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void connectCurvaturePage();
    void connectMakeSpherePage();
    void connectSampleSpherePage();
    void connectTargetSpherePage();
    void connectAlignPairPage();
    void connectAlignGroupPage();
    void connectOptionsPage();
    AlignmentState& state();
    SurfaceMesh* mesh();
    // Shows a file name without its folder, the full path as tool tip.
    static void showFileName(QLineEdit* edit, const QString& fileName);
    // The values the controls give a run.
    MorphRunValues runValues(AlignmentRun run);
    // A save chooser announced as modal; the name with its extension, or "".
    QString askSaveName(const QString& title, const QString& filter, const QString& proposal,
                        const QString& extension, bool announce);
    // The same for an SRF file of the current mesh: a name the scene would
    // refuse is refused before an existing file is questioned.
    QString askMeshSaveName(const QString& proposal, bool announce);
    QString askOpenName(const QString& title, const QString& filter);
    void setCurvatureFromLinked(bool linked);
    // Runs the engine; the busy state keeps the dialog open meanwhile.
    MorphingStatus runMorphing();
    bool m_Running = false;
};

// The 3D view's command: the dialog for the view's current mesh, placed at
// the view's lower left, run modally.
class CXZNOpenGLView;
void runCortexBasedAlignmentDlg(CXZNOpenGLView& view);
