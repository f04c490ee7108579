#pragma once
// Seams of project creation for tests: when set, they replace the document's
// own build of the project and of the first-volume project. Unset in the
// program.
//
//   g_ProjectCreationHooks.createProject = [&](CerebrixZnDoc& d) { seen = d.createNrOfVolumes; return true; };

#include <functional>

class CerebrixZnDoc;

struct ProjectCreationHooks {
    std::function<bool(CerebrixZnDoc&)> createProject;
    std::function<bool(CerebrixZnDoc&)> createFirstVolumeProject;   // argument: the main document
};

inline ProjectCreationHooks g_ProjectCreationHooks;
