#pragma once

// How the protocol editor reaches meshes: the surface view installs these
// functions; unset, the editor has no mesh target and the 3D rows of its
// apply button do nothing. A mesh is named by an opaque pointer.

#include <functional>

class QWidget;
class ProtocolEditor;

struct ProtocolMeshAccess {
    // The current mesh of a 3D window, null when it has none.
    std::function<const void*(QWidget* window3D)> currentMesh;
    // Copies the mesh's protocol into the editor's working copy.
    std::function<void(const void* mesh, ProtocolEditor& editor)> takeProtocol;
    // Replaces the mesh's protocol (experiment name cut to 99 characters).
    std::function<void(QWidget* window3D, const void* mesh, const ProtocolEditor& editor)> applyProtocol;
    // Time points of the mesh's time course, 0 when none is attached.
    std::function<int(const void* mesh)> nrOfTimePoints;
};

inline ProtocolMeshAccess g_ProtocolMeshAccess;
