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

#include "ui_patch_of_interest_dlg.h"

#include <QDialog>
#include <QPointer>

#include <vector>

struct SurfaceMesh;
class MeshPatchesOfInterest;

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
};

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
