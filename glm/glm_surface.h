#pragma once
// What the GLM file needs of the surface window for mesh time course GLMs:
// the vertex count of a mesh, loading a study's MTC into the document's
// surface view, and reading a sphere-to-sphere mapping into a mesh. The
// surface subsystems install it; while none is installed, SRF-MTC GLMs are
// refused.
//
//   if (const GLMSurfaceAccess* s = glmSurfaceAccess()) n = s->vertexCount(mesh);

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CerebrixZnDoc;
struct SurfaceMesh;

struct GLMSurfaceAccess {
    std::function<int(SurfaceMesh* mesh)> vertexCount;
    // The document has a surface view (the MTC and SSM steps are skipped without one).
    std::function<bool(CerebrixZnDoc& doc)> hasSurfaceView;
    std::function<void(CerebrixZnDoc& doc, const QString& mtcFile)> switchToMTC;
    std::function<bool(CerebrixZnDoc& doc, const QString& ssmFile, SurfaceMesh* mesh)> readSSMForSingleStudy;

    // Mesh time courses of the single-study GLM and the correlation (called
    // on the GUI thread only). Time points of the mesh's MTC (0: none), its
    // file name, and the time courses of count vertices from `first` on,
    // vertex after vertex (time points values each); false with the reason.
    std::function<int(SurfaceMesh* mesh)> mtcTimePoints;
    std::function<QString(SurfaceMesh* mesh)> mtcFileName;
    std::function<bool(SurfaceMesh* mesh, int first, int count, float* out, QString& why)> mtcTimeCourses;
    // The mesh's sphere-to-sphere vertex mapping (empty: none) and its file name.
    std::function<std::vector<int>(SurfaceMesh* mesh)> ssmMapping;
    std::function<QString(SurfaceMesh* mesh)> ssmFileName;
    // Appends a surface map (the view's createSMPFromData) and answers its index.
    std::function<int(SurfaceMesh* mesh, const std::vector<float>& values, int type, const QString& name, float df1,
                      float df2, int nrOfLags, bool twoSetColouring, int nrOfVoxels)>
        createSMPFromData;
    // The map's lower threshold after an FDR search.
    std::function<void(SurfaceMesh* mesh, int map, float threshold)> setSMPThreshold;
    std::function<void(CerebrixZnDoc& doc, int map)> showSMP;
    // The mesh shown in the document's surface view (null: none), and
    // removing every surface map of a mesh.
    std::function<SurfaceMesh*(CerebrixZnDoc& doc)> currentMesh;
    std::function<bool(CerebrixZnDoc& doc, SurfaceMesh* mesh)> freeSMPMemory;   // false: the user kept them
    // Number of lags of surface cross-correlation maps (the view's surfaceNrOfLags).
    std::function<int(CerebrixZnDoc& doc)> surfaceNrOfLags;
    // Surface maps as ANCOVA input: the map names and SMP file of a mesh,
    // loading an SMP file into the view's current mesh, and discarding the
    // mesh's cortex-alignment record.
    std::function<QStringList(SurfaceMesh* mesh)> smpMapNames;
    std::function<QString(SurfaceMesh* mesh)> smpFileName;
    std::function<bool(CerebrixZnDoc& doc, const QString& smpFile)> loadSMPs;
    std::function<void(SurfaceMesh* mesh)> discardAlignment;
};

void setGLMSurfaceAccess(const GLMSurfaceAccess& access);
void resetGLMSurfaceAccess();
// Null while none is installed.
const GLMSurfaceAccess* glmSurfaceAccess();
