/*
 * Carries out the alignment runs' scene operations by handing them on to a SurfaceScene, its map
 * service and the morphing engine. Loading a mesh or creating a sphere alone first passes through
 * one shared permission question. Adding goes straight to the scene.
 */
#include "surface/alignment/alignment_scene.h"

#include "surface/maps/surface_map_service.h"
#include "surface/scene/morphing_parameters.h"
#include "surface/scene/surface_scene.h"

void AlignmentSceneOps::setViewpointRotation(double aboutY, double aboutZ)
{
    scene().view.rotationY = aboutY;
    scene().view.rotationZ = aboutZ;
    redraw();
}

SceneAlignmentOps::SceneAlignmentOps(SurfaceScene& scene) : m_scene(scene) {}

// Defined here because unique_ptr needs the complete ReplaceGranted to delete it, and the header
// only declares that class.
SceneAlignmentOps::~SceneAlignmentOps() = default;

bool SceneAlignmentOps::mayReplaceMeshes()
{
    // A refusal is remembered like a consent, so a run that was refused once gets false from later
    // replaces without a second question.
    if (!m_asked) {
        m_asked = true;
        m_granted = mayReplace(m_scene, ReplacedContent::Meshes);
        if (m_granted)
            m_grant = std::make_unique<ReplaceGranted>(m_scene, ReplacedContent::Meshes);
    }
    return m_granted;
}

bool SceneAlignmentOps::loadMesh(const QString& fileName)
{
    return mayReplaceMeshes() && m_scene.loadMesh(fileName);
}

bool SceneAlignmentOps::addMesh(const QString& fileName)
{
    return m_scene.addMesh(fileName);
}

bool SceneAlignmentOps::createSphere(const QString& triangles, float radius, bool add)
{
    // With add set, the short circuit skips the question, since no mesh is dropped.
    return (add || mayReplaceMeshes()) && m_scene.createSurface(triangles, radius, 128, 128, 128, add);
}

bool SceneAlignmentOps::saveMesh(const QString& fileName, bool adoptName)
{
    return m_scene.saveMesh(fileName, adoptName);
}

bool SceneAlignmentOps::loadSMPs(const QString& fileName)
{
    return SurfaceMapService::of(m_scene).loadSMPs(fileName);
}

bool SceneAlignmentOps::addSMPs(const QString& fileName)
{
    return SurfaceMapService::of(m_scene).addSMPs(fileName);
}

bool SceneAlignmentOps::saveSMPs(const QString& fileName)
{
    return SurfaceMapService::of(m_scene).saveSMPs(fileName);
}

bool SceneAlignmentOps::startMorphing()
{
    return ::startMorphing(m_scene, true);
}

void SceneAlignmentOps::updateMapDisplay()
{
    SurfaceMapService::of(m_scene).updateDisplayOfSMPsAndSHMs();
}

void SceneAlignmentOps::redraw()
{
    m_scene.events().redraw();
}
