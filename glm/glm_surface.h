#pragma once
// What the GLM file needs of the surface window for mesh time course GLMs:
// the vertex count of a mesh, loading a study's MTC into the document's
// surface view, and reading a sphere-to-sphere mapping into a mesh. The
// surface subsystems install it; while none is installed, SRF-MTC GLMs are
// refused.
//
//   if (const GLMSurfaceAccess* s = glmSurfaceAccess()) n = s->vertexCount(mesh);

#include <QString>

#include <functional>

class CerebrixZnDoc;
struct SurfaceMesh;

struct GLMSurfaceAccess {
    std::function<int(SurfaceMesh* mesh)> vertexCount;
    // The document has a surface view (the MTC and SSM steps are skipped without one).
    std::function<bool(CerebrixZnDoc& doc)> hasSurfaceView;
    std::function<void(CerebrixZnDoc& doc, const QString& mtcFile)> switchToMTC;
    std::function<bool(CerebrixZnDoc& doc, const QString& ssmFile, SurfaceMesh* mesh)> readSSMForSingleStudy;
};

void setGLMSurfaceAccess(const GLMSurfaceAccess& access);
void resetGLMSurfaceAccess();
// Null while none is installed.
const GLMSurfaceAccess* glmSurfaceAccess();
