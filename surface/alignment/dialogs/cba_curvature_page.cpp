// The "Curvature" page: curvature maps of the folded mesh and its link.
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"

#include "foundation/feedback.h"
#include "surface/alignment/cortex_alignment_view.h"

// Creates curvature maps from the current mesh or from a linked one, smooths them, and manages the
// link that supplies the second folding. A new map goes to the end of the view's list, and
// smoothing acts on that last entry. Choosing a linked mesh also decides which edge lengths later
// morphing runs refer to, through the scene's morphing parameters.
void CortexBasedAlignmentDlg::connectCurvaturePage()
{
    using D = CortexBasedAlignmentDlg;
    connect(CreateCurvatureSMPBtn, &QPushButton::clicked, this, &D::makeCurvatureSMP);
    connect(SmoothBtn, &QPushButton::clicked, this, &D::smoothCurvatureMap);
    connect(BrowseLinkedMeshBtn, &QPushButton::clicked, this, &D::browseLinkedMeshFile);
    connect(m_CurvatureFromCurrentMesh, &QRadioButton::clicked, this, &D::clickedUseCurrentMeshsFolding);
    connect(m_CurvatureFromLinkedMesh, &QRadioButton::clicked, this, [this] { clickedUseLinkedMeshsFolding(); });
    connect(CurvatureBlueGoldOp, &QRadioButton::clicked, this, [this] { clickedBlueGoldCurvature(); });
    connect(CurvatureDarkLightGreyOp, &QRadioButton::clicked, this, [this] { clickedDarkLightGreyCurvature(); });
}

void CortexBasedAlignmentDlg::clickedUseCurrentMeshsFolding()
{
    setCurvatureFromLinked(false);
}

void CortexBasedAlignmentDlg::clickedUseLinkedMeshsFolding()
{
    SurfaceMesh* m = mesh();
    if (!m)
        return;
    // There must be a linked coordinate for each vertex: 1000 vertices with 999 entries in linkedX
    // switches back to the current mesh. The test for more than zero vertices matters because an
    // empty mesh would otherwise pass as 0 >= 0.
    const bool loaded = m->linkedX.size() >= size_t(m->nrOfVertices) && m->nrOfVertices > 0;
    setCurvatureFromLinked(loaded);
}

void CortexBasedAlignmentDlg::clickedBlueGoldCurvature()
{
    // setChecked emits no clicked signal, so the two colour handlers can set each other's button
    // without calling each other.
    CurvatureBlueGoldOp->setChecked(true);
    CurvatureDarkLightGreyOp->setChecked(false);
}

void CortexBasedAlignmentDlg::clickedDarkLightGreyCurvature()
{
    CurvatureDarkLightGreyOp->setChecked(true);
    CurvatureBlueGoldOp->setChecked(false);
}

void CortexBasedAlignmentDlg::showSMP(int map)
{
    openGLView->showSMP(map);
}

void CortexBasedAlignmentDlg::makeCurvatureSMP()
{
    if (!mesh())
        return;
    showBusyCursor();
    const bool made =
        openGLView->createCurvatureSMP(m_CurvatureFromLinkedMesh->isChecked(), CurvatureDarkLightGreyOp->isChecked());
    if (made) {
        // The new map is the last one, so with 4 maps index 3 is shown.
        showSMP(openGLView->mapCount() - 1);
        openGLView->saveMeshColorsForUndo();
    }
    hideBusyCursor();
}

void CortexBasedAlignmentDlg::smoothCurvatureMap()
{
    // Without a mesh the count is taken as 0 and the view is not asked for it.
    const int maps = mesh() ? openGLView->mapCount() : 0;
    if (maps < 1)
        return;
    showBusyCursor();
    // Each press adds five passes to what the map already has, so two presses give ten.
    for (int pass = 0; pass < 5; ++pass)
        openGLView->smoothSMP(maps - 1);
    showSMP(maps - 1);
    hideBusyCursor();
}

void CortexBasedAlignmentDlg::browseLinkedMeshFile()
{
    SurfaceMesh* m = mesh();
    if (!m)
        return;
    const QString name = openGLView->loadLinkedMesh(this);
    // Fetched again because the load may have changed the mesh that the earlier pointer referred
    // to.
    m = mesh();
    // An empty name, as after a cancelled choice, drops an existing link as well: the flag, the
    // stored name and the label all follow it.
    m->linkedMeshOn = !name.isEmpty();
    setCurvatureFromLinked(!name.isEmpty());
    m->linkedMeshFile = name;
    showFileName(m_LinkedMeshFileName, name);
    // Comes last because it reads the linkedMeshFile stored above.
    useLinkedMeshLengths();
}

void CortexBasedAlignmentDlg::useLinkedMeshLengths()
{
    SurfaceMesh* m = mesh();
    if (!m)
        return;
    MorphingParameters& p = openGLView->scene().morphing;
    if (!m_CurvatureFromLinkedMesh->isChecked()) {
        p.useReferencedMeshLengths = false;
        return;
    }
    const bool ok = openGLView->computeReferenceLengths(m->linkedMeshFile.value_or(QString()));
    // If the reference lengths can't be computed, the average length takes their place; exactly
    // one of the two flags is set here. The early return above clears only the reference flag and
    // leaves useAverageLength alone.
    p.useAverageLength = !ok;
    p.useReferencedMeshLengths = ok;
}
