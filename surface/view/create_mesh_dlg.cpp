#include "surface/view/create_mesh_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "surface/scene/surface_scene.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QPointer>

#include <memory>

CreateMeshDlg::CreateMeshDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    connect(m_CreateMeshBtn, &QPushButton::clicked, this, &CreateMeshDlg::CreateSimpleSurface);
    connect(m_ReconstructBtn, &QPushButton::clicked, this, &CreateMeshDlg::ReconstructSurface);
    connect(m_CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void CreateMeshDlg::CreateSimpleSurface()
{
    m_choice = Choice::Sphere;
    accept();
}

void CreateMeshDlg::ReconstructSurface()
{
    m_choice = Choice::Reconstruct;
    accept();
}

bool runCreateMeshDialog(SurfaceScene& scene, const CerebrixZnDoc& doc, bool extendedByDefault, QWidget* parent)
{
    // The parent (the scene's view) takes the dialog along when it closes
    // while the dialog is open: then the scene is gone too and nothing is built.
    const QPointer<CreateMeshDlg> dlg = new CreateMeshDlg(parent);
    dlg->setObjectName(QStringLiteral("CreateMeshDlg"));
    dlg->UseExtendedNeighborsOp->setChecked(extendedByDefault);
    const DialogRun run = runDialogOver(*dlg, viewOfScene(scene));
    const bool accepted = run.accepted();
    if (!dlg || run.holderGone)
        return false;
    // What was chosen is read before the questions, and the dialog goes:
    // nothing can free it twice while a question is open.
    const CreateMeshDlg::Choice choice = dlg->choice();
    const bool extended = dlg->UseExtendedNeighborsOp->isChecked();
    const float radius = dlg->RadiusEd->text().toFloat();   // text that is no number gives radius 0, as typed
    const QString triangles = dlg->NrOfTrianglesCmBx->currentText();
    delete dlg.data();
    bool built = false;
    if (accepted) {   // each build asks about the meshes it replaces
        if (choice == CreateMeshDlg::Choice::Reconstruct) {
            built = scene.reconstructSurface(doc, extended);
        } else if (choice == CreateMeshDlg::Choice::Sphere) {
            float cx, cy, cz;
            SurfaceScene::meshCentreFor(doc, cx, cy, cz);
            built = scene.createSurface(triangles, radius, cx, cy, cz, false);
        }
    }
    scene.events().redraw();
    return built;
}
