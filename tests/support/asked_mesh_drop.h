#pragma once
// For tests that empty a scene as a command that asked about its meshes
// first empties it (the question's leave, unasked while the grant lives).
//
//   deleteAllMeshesAsked(view->scene());

#include "surface/scene/surface_scene.h"

#include <gtest/gtest.h>

#include <optional>

inline void deleteAllMeshesAsked(SurfaceScene& scene)
{
    const ReplaceGranted asked(scene, ReplacedContent::Meshes);
    const std::optional<MeshesMayGo> leave = askToReplaceMeshes(scene);
    ASSERT_TRUE(leave.has_value());
    scene.deleteAllMeshes(*leave);
}
