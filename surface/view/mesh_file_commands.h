#pragma once
// The file commands of a 3D window: they ask for a name (starting in the
// current folder), run the scene's operation and make the chosen file's folder
// the current one.

#include <QString>

class CerebrixZnDoc;
class SurfaceScene;
class QWidget;

bool loadMeshCommand(SurfaceScene& scene);
bool addMeshCommand(SurfaceScene& scene);
// Proposes the mesh's name, else the document's name with ".srf"; appends
// ".srf" when the chosen name has another extension.
bool saveMeshCommand(SurfaceScene& scene, const CerebrixZnDoc* associatedDoc);
// Reads the vertices of the folded mesh into the current mesh; the file name,
// or empty when nothing was read.
QString loadLinkedMeshCommand(SurfaceScene& scene, QWidget* parent = nullptr);
bool saveViewingParamsCommand(SurfaceScene& scene);
bool loadViewingParamsCommand(SurfaceScene& scene);
