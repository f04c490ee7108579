#pragma once
// ANCOVA input tables of VOIs: one table per VOI, one row per subject, one
// column per condition, from the per-subject region GLM (a multi-subject
// MDM design) or from a multi-subject native-resolution map file. Every
// table is written as "VOI-<name>_<input>.atd"; the last one is handed to
// the ANCOVA dialog.
//
//   VoiAncovaRun run;
//   if (voiAncovaTablesFromGlm(list, vois, mdm, fit, QDir::currentPath(), run) && ancovaTableHook())
//       ancovaTableHook()(window, "ROI ANCOVADlg", run.tableName, run.design);

#include "ancova/ancova_design.h"
#include "roi/region_glm.h"
#include "roi/voi_list.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

class CerebrixZnDoc;

// The VOI name of a selected index: the pure name with subject-specific VOIs.
QString voiAncovaName(const VoiList& list, int voi);
// "VOI-%1_%2.atd" with the VOI name and the input's file name without folder
// and extension; path separators, control characters and the characters
// that file systems refuse (: * ? " < > |) become '_'.
QString voiAncovaFileName(const QString& voiName, const QString& inputFile);

// The outcome of a run: the last VOI's table and the files written.
struct VoiAncovaRun {
    AncovaDesign design;
    QString tableName;            // "VOI: " + name
    QStringList writtenFiles;
    QStringList warnings;         // shown by the caller
};

// ---- From the per-subject region GLM ----

// The checks before the fits; false with the information text.
bool checkVoiAncovaGlmRequest(const QString& designFile, const std::vector<int>& vois, bool separateSubjectPredictors,
                              QString& info);
// The design of one VOI from a per-subject store: "Baseline" and the
// predictor names (cut after ": ") as levels of one within factor; baseline,
// then baseline + beta for each subject. False with the message for a store
// without subjects or whose values do not divide by the subjects.
bool voiAncovaDesignFromStore(const RegionGlmStore& store, AncovaDesign& design, QString& why);
// Fits every VOI with `fit` (the per-subject fit into `store`), builds its
// table and writes its file into `folder`. Stops at the first failing fit
// (false, why empty: the fit reported) or refused store (false with why).
using VoiAncovaFit = std::function<bool(int voi, RegionGlmStore& store)>;
bool voiAncovaTablesFromGlm(const VoiList& list, const std::vector<int>& vois, const QString& designFile,
                            const VoiAncovaFit& fit, const QString& folder, VoiAncovaRun& run, QString& why);

// ---- From a multi-subject native-resolution map file ----

// Subject after subject with the same k conditions: map names "ID: condition".
struct AncovaMapLayout {
    int nrOfConditions = 0;       // k
    int nrOfSubjects = 0;         // S
    QStringList conditions;
    QStringList subjectIDs;
};
// False when a map name has no ':', no condition repeats or the count is no
// multiple of k (the window shows "ERROR - Can not assign maps to subject's
// conditions!\nPlease edit map VMP names or load appropriate VMP file.").
bool ancovaMapLayout(const QStringList& mapNames, AncovaMapLayout& out);
// The checks before the extraction; false with the information text.
bool checkVoiAncovaMapRequest(const QString& vmpFile, const std::vector<int>& vois, QString& info);
// Loads vmpFile as the document's native-resolution maps, then takes the
// means of each subject's condition maps over the VOI's map cells (a cell
// listed twice counts twice; 0 without cells). With subject-specific VOIs
// each subject's own VOI; a missing one gives a warning and zeros. False
// with the information text for a file that is no native-resolution map
// file or whose names do not give the layout.
bool voiAncovaTablesFromMaps(const VoiList& list, const std::vector<int>& vois, const QString& vmpFile,
                             CerebrixZnDoc& doc, const QString& folder, VoiAncovaRun& run, QString& why);
