#pragma once
// The file commands of a 3D window: they ask for a name (starting in the
// current folder), run the scene's operation and make the chosen file's folder
// the current one.

#include <QString>

#include <functional>
#include <optional>

class CerebrixZnDoc;
class SurfaceScene;
struct SurfaceMesh;
class QWidget;

bool loadMeshCommand(SurfaceScene& scene);
bool addMeshCommand(SurfaceScene& scene);
// Proposes the mesh's name, else the document's name with ".srf"; appends
// ".srf" when the chosen name has another extension.
bool saveMeshCommand(SurfaceScene& scene, const CerebrixZnDoc* associatedDoc);
// Saves mesh `index` of the scene before it closes: under its own file when it
// has one, else under a name the user chooses. The current mesh stays.
bool saveSceneMeshBeforeClosing(SurfaceScene& scene, int index, const CerebrixZnDoc* associatedDoc);
// For a morph of a mesh that has no file of its own: asks where to save the
// folded mesh the result will link to and writes a copy there (the mesh
// keeps its name). The file, or empty when cancelled or not written.
QString saveFoldedMeshCopyForLink(SurfaceScene& scene, QWidget* parent);
// Reads the vertices of the folded mesh into the current mesh; the file name,
// or empty when nothing was read.
QString loadLinkedMeshCommand(SurfaceScene& scene, QWidget* parent = nullptr);
bool saveViewingParamsCommand(SurfaceScene& scene);

// Exports of the current mesh; `mirrorZ` as the view draws it. The VRML
// export asks for its colour mode through `askColors` (nothing is written
// when that returns no mode).
enum class VrmlColors;
bool exportMeshAsDXFCommand(SurfaceScene& scene);
bool exportMeshAsSTLCommand(SurfaceScene& scene, bool mirrorZ);
bool exportMeshAsVRMLCommand(SurfaceScene& scene, bool mirrorZ, const std::function<std::optional<VrmlColors>()>& askColors);
bool loadViewingParamsCommand(SurfaceScene& scene);
