#pragma once
// The mesh transformation dialog: moves, turns and scales the vertices of the
// scene's current mesh about a chosen origin (forward or backward), projects
// it on a plane, converts between AC-PC and Talairach space, flips it left to
// right, marks it in the anatomical volume and keeps its parameters in TRF files.

#include "ui_mesh_transformations_dlg.h"

#include <QDialog>

class CerebrixZnDoc;
class SurfaceScene;
struct MeshTransformValues;

class MeshTransformationsDlg : public QDialog, public Ui::MeshTransformationsDlg
{
    Q_OBJECT
public:
    MeshTransformationsDlg(SurfaceScene& scene, CerebrixZnDoc* doc, QWidget* parent = nullptr);

    // Set by the projections into the volume: the slice view must draw again.
    bool volumeChanged() const { return m_volumeChanged; }
    // The fields as values; `cLibraryNumbers` reads translation, rotation and
    // scale by their leading number (OK), else by Qt's conversion (Apply).
    MeshTransformValues values(bool cLibraryNumbers) const;

public slots:
    void slotApplyTransformation();
    void slotResetTransformationMatrix();
    void slotShowTransformationMatrix();
    void slotLoadSurfTRF();
    void slotSaveSurfTRF();
    void slotFlipXAxis();
    void slotACPCToTAL();
    void slotUndoTAL();
    void slotShowSurfaceInVMR();
    // The scene's marked regions into the document's mark volume ("Colors -> VMR").
    void slotColorsToVMR();

private:
    void preset();
    bool apply(bool withProjection, bool cLibraryNumbers);

    SurfaceScene& m_scene;
    CerebrixZnDoc* m_doc;
    bool m_volumeChanged = false;
};

// Runs the dialog on the current mesh; on OK applies it with the projection.
// True when OK was pressed.
bool spatialTransformationOfMeshes(SurfaceScene& scene, CerebrixZnDoc* doc, QWidget* parent);
