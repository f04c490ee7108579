#pragma once
// The numbers behind the patch options: which option boxes a click clears,
// the per-subject ANCOVA rows from a per-subject GLM's betas, the conditions
// of a multi-subject SMP from its map names and the patch means of its maps,
// safe ANCOVA table names, the document's GLM design kept across the options,
// and patches of several subjects carried into aligned space through SSMs.
//
//   PatchAncovaTable t;
//   if (!patchAncovaTable(betas, S, C, predictorNames, subjects, t, why)) showInfoMessageBox(why);
//   QString file;
//   if (patchAtdFileName(poiName, "Group", file, why)) ...

#include "ancova/ancova_design.h"
#include "glm/glm_state.h"
#include "roi/region_glm.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <map>
#include <vector>

struct SurfaceMesh;
struct SurfaceMapSet;
class MeshPatchesOfInterest;

// ---- Option boxes of the patch GLM ----

enum class PatchOptionBox { SeparateSubjects, SeparateStudies, PSC, ZTransform, ZBaseline };
// The boxes a click that checked `clicked` clears.
std::vector<PatchOptionBox> patchOptionBoxesClearedBy(PatchOptionBox clicked);
// 2 with the baseline-based box, else 1 with the z box, else 0.
inline int patchZMode(bool zChecked, bool baselineChecked) { return baselineChecked ? 2 : (zChecked ? 1 : 0); }
// 2 separate subjects, else 1 separate studies, else 0.
inline int patchSeparatePredictors(bool subjects, bool studies) { return subjects ? 2 : (studies ? 1 : 0); }

// ---- ANCOVA tables ----

struct PatchAncovaTable {
    int nrOfSubjects = 0;
    int valuesPerSubject = 0;        // L: the baseline and L - 1 conditions
    std::vector<float> rows;         // subjects x L, row after row
    QStringList levelNames;          // "Baseline", then the conditions
    QStringList rowNames;            // "Subject <name>", or empty
};

// "S1: Face" and "Face" both give "Face" (the text two characters behind the first ":").
QString patchLevelName(const QString& predictorName);
// From S subjects' betas in blocks (conditions, then the constant), C
// confounds: L = (V - C) / S + 1; row s is the constant, then each condition
// beta plus the constant. False with the message when the betas do not split
// into S equal blocks.
bool patchAncovaTable(const std::vector<float>& betas, int nrOfSubjects, int nrOfConfounds,
                      const QStringList& predictorNames, const QStringList& subjectNames, PatchAncovaTable& out,
                      QString& why);

// The conditions of maps named "<subject>: <condition>" in subject blocks:
// the conditions up to the first repeat, and the subject count. False with
// the message when a name has no ":", nothing repeats or the maps do not
// fill whole blocks.
bool conditionsFromMapNames(const QStringList& mapNames, QStringList& conditions, int& nrOfSubjects,
                            QString& why);
// Subjects x conditions: the mean of map s K + k over the patch's vertices on
// the mesh. False with the message when no vertex of the patch lies on the maps.
bool smpPatchMeans(const SurfaceMapSet& maps, const std::vector<int>& vertices, int nrOfConditions,
                   int nrOfSubjects, std::vector<float>& out, QString& why);

// "POI-<patch>_<design>.atd" with folder separators replaced by "_"; false
// with the message for a name holding "..".
bool patchAtdFileName(const QString& poiName, const QString& designName, QString& fileName, QString& why);

// What a run of patch tables wrote: the files and the last patch's table.
struct PatchTablesRun {
    QStringList written;
    AncovaDesign last;
    QString lastName;
};
// The per-subject fit of one patch into the store; false ends the run (the fit reports).
using PatchSubjectFit = std::function<bool(int patch, RegionGlmStore& out)>;
// One table file per patch in `folder` from each patch's per-subject betas.
// Stops at the first refusal or failed write (reported); earlier files stay.
bool writePatchGlmTables(const MeshPatchesOfInterest& store, const QVector<int>& patches, const PatchSubjectFit& fit,
                         const QString& folder, const QString& designName, PatchTablesRun& run);
// The same from the patch means of a multi-subject SMP's maps.
bool writePatchSmpTables(const MeshPatchesOfInterest& store, const SurfaceMapSet& maps, const QVector<int>& patches,
                         const QString& folder, const QString& designName, PatchTablesRun& run);

// ---- The document's design kept across the options ----

// The design state with contrasts, without the estimated maps (which a
// region fit does not change and which may be large; they are moved aside
// for the copy and back).
GLMState snapshotGLMDesign(GLMState& state);
// Puts the snapshot back; the state's estimated maps stay.
void restoreGLMDesign(GLMState& state, const GLMState& snapshot);

// ---- Cortex-aligned patches ----

struct AlignedPatches {
    std::vector<std::int32_t> offsets, counts, vertices;
};
// Patch p's new vertices are the mesh vertices v whose entry mappings[p][v]
// lies in p's old vertices. Every mapping holds N entries. False (out
// untouched) with the message for an entry outside the mesh.
bool alignPatchVertices(const MeshPatchesOfInterest& store, int nrOfVertices,
                        const std::vector<const std::vector<int>*>& mappings, AlignedPatches& out, QString& why);
// Aligns the mesh's patches through each subject's SSM from `subjectToSSM`
// (reading each SSM once) and commits them, with the last patch's SSM as
// the mesh's own mapping, only when every patch succeeded. Reports every
// failure; the set stays as it was then.
bool alignPOIsThroughSSMs(SurfaceMesh& mesh, const std::map<QString, QString>& subjectToSSM);
// The store's POI file without extension + "_ALIGNED.poi" (in `folder` without one).
QString alignedPOIFileName(const QString& poiFileName, const QString& folder);
