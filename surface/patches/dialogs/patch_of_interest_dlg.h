#pragma once
// The patch analysis window: lists the patches of interest of its view's
// current mesh and their MTC files; loads, adds and saves POI files, shows
// and hides patches, plots their time courses, edits, deletes, reorders and
// combines them. Every command first checks the window: without a view or a
// current mesh it deletes itself, on another mesh it starts over, without a
// patch store it does nothing. The view is reached through PatchWindowHost.
//
//   auto* dlg = new PatchOfInterestDlg(mainWindow);
//   dlg->m_View = host;          // the view's host (guarded)
//   dlg->initDlg();
//   dlg->show();

#include "glm/glm_state.h"
#include "ui_patch_of_interest_dlg.h"

#include <QDialog>
#include <QPointer>
#include <QVector>

#include <vector>

struct SurfaceMesh;
struct RegionGlmCallerOptions;
class CXZNOpenGLView;
class MeshPatchesOfInterest;

// The view's patch display settings the options dialog shows and takes back.
struct PatchDisplaySettings {
    float transparency = 0.0f;
    float samplingFrom = -1.0f, samplingTo = 3.0f;   // depth range along the normals (mm)
    bool showLabels = true;
    bool ctrlClickReferenceVertex = true;
};

// What the window asks of its 3D view. It lives as long as the view (a child
// of it), so the window's guarded pointer empties when the view goes.
class PatchWindowHost : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual int currentMeshIndex() const = 0;
    virtual SurfaceMesh* currentMesh() = 0;
    virtual bool loadPOIFile(const QString& fileName, bool append) = 0;
    virtual bool savePOIFile(const QString& fileName) = 0;
    // Shows the patches selected in the window on the mesh and redraws.
    virtual void showSelectedPOIsAsSRFOverlay(SurfaceMesh* mesh) = 0;
    virtual void showPOITimeCourse(SurfaceMesh* mesh, int patch, bool newWindow, bool addToPlot) = 0;
    virtual bool switchToMTC(const QString& fileName, bool loadIntoMemory) = 0;
    virtual bool hasSurfaceMaps(SurfaceMesh* mesh) = 0;
    virtual void showPOIDetails(int /*patch*/, const QString& /*name*/) {}
    virtual void setShowTextLabels(bool /*on*/) {}
    virtual void showPOIVerticesTCsInTable(int /*patch*/, int /*layout*/, SurfaceMesh* /*mesh*/) {}
    virtual void updateCurrentMesh() = 0;
    virtual void refreshWindow() = 0;

    // ---- What the options dialog and its actions use ----
    virtual PatchDisplaySettings patchDisplaySettings() const { return {}; }
    virtual void setPatchDisplaySettings(const PatchDisplaySettings& /*settings*/) {}
    // The document's GLM design, or null without a document.
    virtual GLMState* designState() { return nullptr; }
    // Reads an MDM for mesh time courses into the document and checks its
    // studies (the readers report); makes its folder current.
    virtual bool loadPatchDesign(const QString& /*mdmFile*/) { return false; }
    virtual void computeSinglePOIGLM(SurfaceMesh* /*mesh*/, const QString& /*designFile*/, const QString& /*mtcFile*/,
                                     int /*patch*/, const RegionGlmCallerOptions& /*options*/) {}
    virtual void POIRFXGLMForANCOVATableAnalysis(SurfaceMesh* /*mesh*/, const QString& /*mdmFile*/,
                                                 const QVector<int>& /*patches*/, bool /*separateSubjects*/,
                                                 const RegionGlmCallerOptions& /*options*/) {}
    virtual void POISMPANCOVATableExtraction(SurfaceMesh* /*mesh*/, const QString& /*smpFile*/,
                                             const QVector<int>& /*patches*/) {}
    // The mesh's surface-map file name (empty without maps).
    virtual QString surfaceMapFileName(SurfaceMesh* /*mesh*/) { return {}; }
    virtual void defineVOIFromPOI(int /*patch*/, const QString& /*name*/) {}
    virtual void defineMarkedRegionFromPOI(int /*patch*/) {}
    virtual void openVolumeTools() {}
    // The probability-map dialog on the current mesh, modal.
    virtual void runPOIProbabilityMapDlg(QWidget* /*parent*/) {}
};

// The 3D view a host serves, or none. The window's modal dialogs close with it.
CXZNOpenGLView* viewOfHost(const PatchWindowHost* host);

class PatchOfInterestDlg : public QDialog, public Ui::PatchOfInterestDlg
{
    Q_OBJECT

public:
    explicit PatchOfInterestDlg(QWidget* parent = nullptr);

    SurfaceMesh* m_Mesh = nullptr;
    QPointer<PatchWindowHost> m_View;
    QString m_DesignMatrixFileName;

    void initDlg();
    void fillPOIAndMTCListBox();
    void setNewPOIFile(const QString& name);
    void addMTCUnique(const QString& name);
    void selectPOIFromIndex(int index);
    void selectAllPOIs();
    void selectMTCFromIndex(int index);
    int getSelectedMTCIndex() const;
    void setReferenceVertexForCurrentPOI(int vertex);
    void addCombinedPOI(bool intersection);
    // A details window per selected patch row.
    void showPOIDetails();
    // The per-vertex time courses of patch in a table (layout as the view takes it).
    void createPOIVertexTimeCoursesTable(int patch, int layoutCode);
    // Per patch row: whether it is selected (what the view shows).
    std::vector<bool> selectedPOIRows() const;

    // The options dialog and what it asked for.
    void saveDocDesignAndGLMVars();
    void restoreDocDesignAndGLMVars();
    void defineVOIsFromPOIs();
    void defineMarkedRegionsFromPOIs();
    int m_VertexTablePOIIndex = -1;
    bool m_PaletteRequested = false;
    // The document's design while the options run (contrasts included).
    GLMState m_SavedGLMState;
    bool m_HasSavedGLMState = false;

public slots:
    void clearAll();
    void slotShowSelectedPOIs();
    void slotHidePOIs();
    void slotBrowsePOIDefinitionFile();
    void slotAddPOIs();
    void slotSavePOIDefinitionFile();
    void slotEditPOI();
    void deletePOI();
    void defineAndPOI() { addCombinedPOI(true); }
    void defineOrPOI() { addCombinedPOI(false); }
    void addMTCFile();
    void removeMTCFile();
    void showPOITimeCourse();
    void slotRestrictToSignificantVertices();
    void movePOIUp() { movePOI(-1); }
    void movePOIDown() { movePOI(1); }
    void showPOIsPaletteFunctionsDlg();
    void slotOptionsDlg();

private:
    enum class Check { Full, ViewAndMesh };
    // The window check; the store when the command may go on, else null
    // (the window may have been scheduled for deletion).
    MeshPatchesOfInterest* windowCheck(Check check = Check::Full);
    bool viewAndMeshCurrent();
    void movePOI(int step);
    void showFileName(const MeshPatchesOfInterest& store);
    QString m_WorkingFolder;  // the folder of the last loaded POI file
};
