#pragma once
// Results of a session on a 3D window's first mesh that no file holds yet: a
// t map and two patches of interest, for tests of what closing or replacing
// the mesh asks.
//
//   std::vector<float> values;
//   addUnsavedMapAndPatches(*view, values);   // values: the map as made

#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/patches/mesh_patches.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"

#include <gtest/gtest.h>

#include <vector>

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
