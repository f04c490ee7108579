#pragma once
// Probability maps of subject-named patches: for each chosen area, the
// percentage of subjects whose patch of that area holds a vertex, with the
// overlap statistics the log shows. Patch names are "<subject>_<area>" or
// "<area>_<subject>" by the set's naming convention.
//
//   std::vector<PoiProbabilityMap> maps;
//   QString why;
//   if (!poiProbabilityMaps(store, mesh.nrOfVertices, {"V1", "MT"}, maps, why)) showWarningMessageBox(why);

#include <QString>
#include <QStringList>

#include <vector>

class MeshPatchesOfInterest;

struct PoiProbabilityMap {
    QString area;
    int nrOfSubjects = 0;
    std::vector<float> values;   // percent per vertex
    QString logLine;
};

// Appends one map per area in order; false with the warning text when a
// subject lacks an area's patch (the maps of earlier areas are kept in out),
// or with an empty text when the names give no subjects (already reported).
bool poiProbabilityMaps(MeshPatchesOfInterest& store, int nrOfVertices, const QStringList& areas,
                        std::vector<PoiProbabilityMap>& out, QString& why);
