#pragma once
// A 32-voxel volume in a document window with a sphere mesh about its centre
// (shaped by `shape` when given) saved as `meshFile` and loaded into the
// document's 3D window; false (after a recorded failure) when any step fails.

#include "app/cerebrix_zn.h"
#include "document/vmr_file.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

inline bool openSphereOverVolume(CerebrixZn& window, const QString& folder, const QString& meshFile, int level,
                                 float radius, const std::function<void(SurfaceMesh&)>& shape = {})
{
    VmrFileRecord vmr;
    vmr.dimX = vmr.dimY = vmr.dimZ = 32;
    vmr.voxels.assign(32 * 32 * 32, 100);
    QString why;
    const QString volume = QDir(folder).filePath(QStringLiteral("head.vmr"));
    SurfaceMesh mesh;
    if (!writeVmrFile(volume, vmr, why) || !window.openFile(volume, false) ||
        !buildSphereMesh(level, radius, 16, 16, 16, mesh, why)) {
        ADD_FAILURE() << "volume or sphere: " << why.toStdString();
        return false;
    }
    if (shape)
        shape(mesh);
    if (!writeSrfFile(meshFile, mesh, why) || !window.loadMesh(meshFile)) {
        ADD_FAILURE() << "mesh " << meshFile.toStdString() << ": " << why.toStdString();
        return false;
    }
    return true;
}
