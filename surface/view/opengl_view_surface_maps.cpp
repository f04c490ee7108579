// The 3D view's surface maps: the map service of its scene, the map
// operations handed to it and the colouring dialog.
#include "surface/view/cxzn_opengl_view.h"

#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"
#include "surface/maps/dialogs/surface_maps_dlg.h"
#include "surface/maps/mesh_coloring_dlg.h"
#include "surface/maps/surface_map_service.h"

// Finds the service through the scene on each call, so the view keeps no pointer of its own and
// the forwarding methods below work on the maps of this view's scene.
SurfaceMapService& CXZNOpenGLView::maps()
{
    return SurfaceMapService::of(m_scene);
}

// Like the other forwarders, this adds no check, message or redraw of its own. The service's
// result goes back unchanged, so a caller has to look at it to notice a failure.
bool CXZNOpenGLView::loadSMPs(const QString& fileName)
{
    return maps().loadSMPs(fileName);
}

bool CXZNOpenGLView::addSMPs(const QString& fileName)
{
    return maps().addSMPs(fileName);
}

bool CXZNOpenGLView::saveSMPs(const QString& fileName)
{
    return maps().saveSMPs(fileName);
}

// The index goes on as given, with no range check at this level.
void CXZNOpenGLView::showSMP(int index)
{
    maps().showSMP(index);
}

bool CXZNOpenGLView::overlaySMP()
{
    return maps().overlaySMP();
}

void CXZNOpenGLView::updateDisplayOfSMPsAndSHMs()
{
    maps().updateDisplayOfSMPsAndSHMs();
}

void CXZNOpenGLView::checkStatValueThreshMinMax(int index)
{
    maps().checkStatValueThreshMinMax(index);
}

bool CXZNOpenGLView::recomputeSortedPValuesForFDR(int map)
{
    return maps().recomputeSortedPValuesForFDR(map);
}

// Both arguments and the returned threshold pass through without clamping or conversion.
float CXZNOpenGLView::getThresholdFromFDR(int map, float q)
{
    return maps().getThresholdFromFDR(map, q);
}

bool CXZNOpenGLView::getMaskFromThresholdedSMPs(bool removeSmallClusters)
{
    return maps().getMaskFromThresholdedSMPs(removeSmallClusters);
}

int CXZNOpenGLView::detectAllClusters()
{
    return maps().detectAllClusters();
}

bool CXZNOpenGLView::smoothSMP(int map, bool smoothValues, bool averageLags, bool circularLags)
{
    return maps().smoothSMP(map, smoothValues, averageLags, circularLags);
}

// Returns the service's integer as it comes, unlike smoothSMP, which reports a bool.
int CXZNOpenGLView::smoothSMPUntilFWHM(int map, float targetFWHM, float vertexSpacing)
{
    return maps().smoothSMPUntilFWHM(map, targetFWHM, vertexSpacing);
}

bool CXZNOpenGLView::createSMPfromVMP(bool onlySignificantClusters)
{
    return maps().createSMPfromVMP(onlySignificantClusters);
}

bool CXZNOpenGLView::createCurvatureSMP(bool useFolded, bool greyColors)
{
    return maps().createCurvatureSMP(useFolded, greyColors);
}

bool CXZNOpenGLView::createCortexThicknessSMPUsingLaplaceGradients(bool useFolded, bool trilinear)
{
    return maps().createCortexThicknessSMPUsingLaplaceGradients(useFolded, trilinear);
}

bool CXZNOpenGLView::createCortexThicknessSMP(bool useFolded, int minIntensity, bool markVolume)
{
    return maps().createCortexThicknessSMP(useFolded, minIntensity, markVolume);
}

// The caller chooses whether the view is redrawn, which lets several changes share one redraw.
void CXZNOpenGLView::undoMeshColors(bool redraw)
{
    maps().undoMeshColors(redraw);
}

void CXZNOpenGLView::slotSaveMeshColorsForUndo()
{
    maps().slotSaveMeshColorsForUndo();
}

// As a slot without arguments it has no caller to ask, so it requests the redraw itself.
void CXZNOpenGLView::slotMeshColorUndo()
{
    maps().undoMeshColors(true);
}

void CXZNOpenGLView::readColorsFromVMR()
{
    maps().readColorsFromVMR();
}

void CXZNOpenGLView::slotMeshSurfaceFunctionsDlg()
{
    // The colouring dialog needs a current mesh. Without one the slot returns silently and nothing
    // opens.
    if (!m_scene.current())
        return;
    runMeshColoringDlg(maps(), cxznMainWnd());
}

void CXZNOpenGLView::slotSurfaceMapsDlg()
{
    // The same precondition as for the colouring dialog: no current mesh, no dialog.
    if (!m_scene.current())
        return;
    runSurfaceMapsDlg(maps(), cxznMainWnd());
}
