#pragma once
// Pairwise and group alignment of cortex spheres over the four smoothing
// levels (3, 2, 1, 0), with the parameters of the scene's group-alignment
// table, and the group-average spherical map that drives group alignment.
// Every run goes through the scene operations and stops only when a morphing
// run is cancelled (or can not run) or a file can not be read; SSM files are
// written for every sphere that was aligned to its end.
//
//   SceneAlignmentOps ops(scene);
//   alignmentStateOf(scene).groupAlignmentFiles = files;
//   AlignmentRunResult r = alignGroupOfSpheres(ops, false);

#include <QString>

class AlignmentSceneOps;

enum class AlignmentRunResult {
    Completed,
    TooFewEntries,  // after the information box
    Cancelled,      // a morphing run was cancelled or could not run
    Failed,         // a file could not be read or written (after its message)
};

// Each entry of the group-alignment list aligned to the scene's spherical maps.
AlignmentRunResult alignEachSourceToTarget(AlignmentSceneOps& ops);

// The group aligned to its average, renewed in update steps; continueFromAligned
// starts from the saved group-aligned spheres instead of the standard sphere.
AlignmentRunResult alignGroupOfSpheres(AlignmentSceneOps& ops, bool continueFromAligned);

// Makes grid `level` of the scene's spherical-map set the mean of every
// entry's maps resampled from its current sphere; with `save` the set is
// written as "AveragePMP-<level + 1>-<step + 1>.pmp" in the folder above the
// first entry's. False (after the message) when a file can not be read, an
// entry has fewer than level + 1 maps or the list has fewer than two entries.
bool computeAveragePMPForGroupOfSpheresAlignment(AlignmentSceneOps& ops, int mapCount, int level, bool loadAligned,
                                                 bool save, int step);

// The folder above the folder of `file` (its own folder when there is none above), absolute.
QString folderAboveOf(const QString& file);
