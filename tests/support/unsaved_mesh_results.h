#pragma once
// For tests of what closing or replacing a mesh asks: a labelled block saved
// as a VMR and opened as a user opens it, and results of a session on a 3D
// window's first mesh that no file holds yet (a t map, two patches of interest).
//
//   CerebrixZnDoc* doc = openLabelledBlockVmr(*window, dir.filePath("brain.vmr"), 14);
//   std::vector<float> values;
//   addUnsavedMapAndPatches(*view, values);   // values: the map as made

#include "app/cerebrix_zn.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/patches/mesh_patches.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"

#include <gtest/gtest.h>

#include <vector>

// Voxels 4 to 9 of each axis labelled 240 in a dim^3 volume; null (and a
// test failure) when it can not be made, saved or opened.
inline CerebrixZnDoc* openLabelledBlockVmr(CerebrixZn& window, const QString& file, int dim)
{
    CerebrixZnDoc* made = window.createEmptyVMR(file, dim, dim, dim);
    EXPECT_NE(made, nullptr);
    if (!made)
        return nullptr;
    for (int z = 4; z < 10; ++z)
        for (int y = 4; y < 10; ++y)
            for (int x = 4; x < 10; ++x)
                made->VMRData[size_t((z * dim + y) * dim + x)] = 240;
    EXPECT_TRUE(made->save());
    window.destroyChildWindow(window.workspaceZN()->childWindows().value(0));
    CerebrixZnDoc* doc = window.openFile(file, false);
    EXPECT_NE(doc, nullptr);
    return doc;
}

// The labelled block (see above) in `folder` with its 3D window, whose one
// mesh (1280 triangles) is saved as brain.srf and current; null (and a test
// failure) when any step fails.
inline CXZNOpenGLView* openBlockWithSavedMesh(CerebrixZn& window, const QString& folder, int dim, CerebrixZnDoc*& doc)
{
    doc = openLabelledBlockVmr(window, folder + QStringLiteral("/brain.vmr"), dim);
    if (!doc)
        return nullptr;
    window.slotSwitchToSurfaceModule();
    CXZNOpenGLView* view = openGLViewOf(doc->Linked3DView.data());
    EXPECT_NE(view, nullptr);
    if (!view || !view->scene().createSurface(QStringLiteral("1280"), 3.0f, 7, 7, 7, false) ||
        !view->scene().saveMesh(folder + QStringLiteral("/brain.srf"), true)) {
        ADD_FAILURE() << "no saved mesh in the 3D window";
        return nullptr;
    }
    view->scene().setCurrentMesh(0);
    return view;
}

inline void addUnsavedMapAndPatches(CXZNOpenGLView& view, std::vector<float>& smpValues)
{
    SurfaceMesh& mesh = view.scene().meshes[0];
    smpValues.resize(size_t(mesh.nrOfVertices));
    for (size_t i = 0; i < smpValues.size(); ++i)
        smpValues[i] = float(i % 17) - 8.0f;
    view.scene().setCurrentMesh(0);
    view.maps().createSMPFromData(smpValues.data(), 1, QStringLiteral("Task t"), 57, 0, 0, false, 0);
    ASSERT_EQ(nrOfSurfaceMaps(mesh), 1);
    MeshPatchesOfInterest& poi = ensurePatches(mesh);
    ASSERT_TRUE(poi.appendPOI(QStringLiteral("front"), {0, 1, 2}));
    ASSERT_TRUE(poi.appendPOI(QStringLiteral("back"), {5, 6}));
    poi.m_Modified = true;
}
