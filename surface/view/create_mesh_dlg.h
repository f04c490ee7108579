#pragma once
// The create-mesh dialog: reconstruct the segmented border of the volume, or
// make a sphere for iterative morphing. runCreateMeshDialog builds what the
// user chose into the scene.

#include "ui_create_mesh_dlg.h"

#include <QDialog>

class CerebrixZnDoc;
class SurfaceScene;

class CreateMeshDlg : public QDialog, public Ui::CreateMeshDlg
{
    Q_OBJECT
public:
    enum class Choice { None, Sphere, Reconstruct };

    explicit CreateMeshDlg(QWidget* parent = nullptr);
    Choice choice() const { return m_choice; }

public slots:
    void CreateSimpleSurface();
    void ReconstructSurface();

private:
    Choice m_choice = Choice::None;
};

// Runs the dialog (the extended-neighbour box preset from `extendedByDefault`,
// the setting "CreateMeshesWithExtendedNeighbors") and builds the choice.
// True when a mesh was built. The parent is the scene's view: when the view
// goes while the dialog is open, the dialog goes with it and nothing is built.
bool runCreateMeshDialog(SurfaceScene& scene, const CerebrixZnDoc& doc, bool extendedByDefault, QWidget* parent);
