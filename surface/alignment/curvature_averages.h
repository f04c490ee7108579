#pragma once
// Curvature and shape of a group of aligned spheres brought onto the standard
// sphere through each subject's SSM file (for every standard vertex the
// subject's vertex): all subjects' maps side by side, their mean, and the
// mean folded shape. Each needs at least two entries in its list and replaces
// the scene's meshes; every SSM file is read and checked against the standard
// sphere before any value is used.
//
//   AlignmentState& a = alignmentStateOf(ops.scene());
//   a.averageFiles = smps; a.averageMappings = ssms;
//   averageCurvatureSMPOrShapeOfSpheres(ops);

#include <QString>
#include <QStringList>

#include <vector>

class AlignmentSceneOps;

// Column per subject: entry v of column i is subject i's vertex for standard
// vertex v. False after the reader's message, naming the subject's file.
bool readSubjectMappings(const QStringList& ssmFiles, int standardVertices, std::vector<std::vector<int>>& columns);

// By the average option: the maps of all subjects, or the mean shape.
bool averageCurvatureSMPOrShapeOfSpheres(AlignmentSceneOps& ops);
// Every subject's 4 maps on one standard sphere, saved beside the subjects as
// "AlignedCurvatureMaps_<n>_Subjects.srf/.smp" and shown at the second level.
bool createProbabilityCurvatureMapOfSpheres(AlignmentSceneOps& ops);
// The mean folded shape on the standard sphere's topology, left in the scene.
bool averageShapeOfFoldedSpheres(AlignmentSceneOps& ops);
// The mean of each map over the subjects, left on the scene's mesh 0.
bool averageCurvatureOfSpheres(AlignmentSceneOps& ops);
