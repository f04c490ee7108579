/*
 * Lists the area names found in a mesh's patch names and passes the selected ones to the view,
 * which is asked for the maps. The caller and both radio buttons go through the same fill step,
 * which looks the mesh up afresh, stores the naming order on the patch store and rebuilds the
 * list. The dialog closes through reject() even after maps were requested, so its result code says
 * nothing about success.
 */
#include "surface/patches/dialogs/poi_probability_map_creation_dlg.h"

#include "foundation/feedback.h"
#include "surface/patches/mesh_patches.h"
#include "surface/view/cxzn_opengl_view.h"

POIProbabilityMapCreationDlg::POIProbabilityMapCreationDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(GoBtn, &QPushButton::clicked, this, &POIProbabilityMapCreationDlg::calculateProbabilityMaps);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(FirstSubjThenAreaOp, &QRadioButton::clicked, this, &POIProbabilityMapCreationDlg::adjustToNamingScheme);
    connect(FirstAreaThenSubjOp, &QRadioButton::clicked, this, &POIProbabilityMapCreationDlg::adjustToNamingScheme);
}

SurfaceMesh* POIProbabilityMapCreationDlg::mesh() const
{
    // m_View is a QPointer and turns null when the view is destroyed, so the mesh is resolved on
    // each call and not kept.
    if (!m_View || m_MeshIndex < 0 || m_MeshIndex >= SurfaceScene::kMeshCapacity)
        return nullptr;
    SurfaceMesh& m = m_View->scene().meshes[size_t(m_MeshIndex)];
    return m.holdsMesh() ? &m : nullptr;
}

void POIProbabilityMapCreationDlg::fillPOITable()
{
    SurfaceMesh* m = mesh();
    MeshPatchesOfInterest* store = m ? patchesOf(*m) : nullptr;
    if (!store || store->m_NrOfPOIs == 0)
        return;
    // The naming order has to be stored first, because getSubjectIDsFromPOINames splits the names
    // by it.
    store->m_SubjectIDFirst = FirstSubjThenAreaOp->isChecked();
    store->m_POINameToIndex.clear();
    store->m_AreaNames.clear();
    PurePOIsLsWdg->clear();
    // The areas in order of first appearance; a name without "_" stops the listing.
    if (store->getSubjectIDsFromPOINames().isEmpty()) {
        reject();
        return;
    }
    PurePOIsLsWdg->addItems(store->m_AreaNames);
}

void POIProbabilityMapCreationDlg::calculateProbabilityMaps()
{
    QStringList areas;
    for (int r = 0; r < PurePOIsLsWdg->count(); ++r)
        if (PurePOIsLsWdg->item(r)->isSelected())
            areas << PurePOIsLsWdg->item(r)->text();
    if (areas.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO - You must select at least one POI to calculate probability map!"));
        return;
    }
    if (m_View)
        m_View->createProbabilityMapFromPOIs(mesh(), areas);
    reject();
}
