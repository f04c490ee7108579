#pragma once
// The outputs of the VOI analysis window as values and files: the VOI GLM
// table and VGD file, the VOI time-course tables and VVD file, the peak and
// centre-of-gravity tables, the mask file from VOIs and the voxel-level
// time-course tables. Each builder takes what it needs and returns the table
// (for DataTableDlg) or writes the file safely; the window only asks for
// names, shows the tables and reports.
//
//   QStringList vtcs; QString info;
//   if (!voiAnalysisVtcSet(list, useSelected, selectedVtc, vtcs, info)) { showInfoMessageBox(info); return; }
//   QString why;
//   if (!writeVVDFile(vvdFileName(chosen), list, vtcs, header, doc, why)) showWarningMessageBox(why);
//
// Numbers are written in 'g' notation with 6 significant digits in the C
// locale; file cells are right-aligned in 10 characters.

#include "plots/data_table_text.h"
#include "roi/region_glm.h"
#include "roi/region_glm_outputs.h"
#include "roi/voi_list.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class CerebrixZnDoc;

// ---- Shared ----

// "%g" text of v with 6 significant digits (C locale).
QString voiValueText(double v);
// The same text of a float written into out (room for 32), fast; its length.
int floatValueChars(char* out, float value);
// The VTC set of the time-course tables: the selected VTC (empty: none
// selected) when useSelectedVTC, else the VOI list's VTC files in order.
// False with the information text when the set is empty.
bool voiAnalysisVtcSet(const VoiList& list, bool useSelectedVTC, const QString& selectedVTC, QStringList& out,
                       QString& info);

// ---- VOI GLM table and VGD file ----

// The arguments of the VOI GLM table, the VGD file and the single-VOI GLM.
struct VoiGlmArguments {
    QString designFile;
    bool betaStatistics = false;
    bool includeConfounds = false;
    bool separateSubjectPredictors = false;
    bool separateStudyPredictors = false;
    int zTransformation = 0;           // 0 none, 1 each study, 2 baseline only
    bool psc = false;
    float baselineThreshold = 0.1f;
    bool serialCorrection = false;     // report after the AR(1) correction
};
enum class VoiGlmDesign { Unsupported, SingleStudy, MultiStudy };
// SDM and RTC (any case): single study; MDM: multi study; else unsupported.
VoiGlmDesign voiGlmDesignKind(const QString& designFile);
// The checks before a fit: no design file, or (voi given, >= -1) no VOI
// selected, give the information text; an unsupported extension ends
// silently (false, info empty).
bool checkVoiGlmRequest(const QString& designFile, int voi, bool checkVoi, QString& info);
// Caller options of the hidden fits: outputs off, after-correction from
// serialCorrection, separate predictors 2 (subject) over 1 (study) over 0.
RegionGlmCallerOptions voiGlmCallerOptions(const VoiGlmArguments& a);
// The same for the single-VOI GLM with its four output choices.
RegionGlmCallerOptions singleVoiGlmCallerOptions(const VoiGlmArguments& a, bool graphs, bool tables,
                                                 bool autocorrelationGraphs, bool afterCorrection);
// The regions fitted: the pure VOI names with subject-specific VOIs, else
// the VOI names. The fits use indices 0 .. size - 1.
QStringList voiGlmRegionNames(const VoiList& list);
// The statistics table: P predictors from the first fit, R = P (or 4 P with
// statistics) labelled rows, one column per region. False with the reason
// when there is no fit or a fit holds fewer values than the first.
bool voiGlmTable(const QStringList& regionNames, const std::vector<RegionGlmStore>& fits, bool betaStatistics,
                 DataTableContents& out, QString& why);
// The chosen name with ".vgd" appended unless it ends in it (any case).
QString vgdFileName(const QString& chosen);
QByteArray vgdFileBytes(const DataTableContents& table, const VoiGlmArguments& a);
bool writeVGDFile(const QString& path, const DataTableContents& table, const VoiGlmArguments& a, QString& why);

// ---- VOI time-course tables and VVD file ----

// One VTC's mean VOI time courses: T volumes, V VOIs, values[t * V + k].
struct VoiTimeCourseBlock {
    QString vtcFile;
    int nrOfVolumes = 0;
    int nrOfVOIs = 0;
    std::vector<float> values;
};
// Makes vtcFile the document's VTC and reads every VOI's mean time course
// (as the list holds the VOIs; the caller clears subjectSpecificVOIs). False
// with the reason (empty when the document or the reader reported it).
bool voiTimeCourseBlock(const VoiList& list, const QString& vtcFile, CerebrixZnDoc& doc, VoiTimeCourseBlock& out,
                        QString& why);
// " VOI-VTC Data Table - " and the VTC's file name.
QString voiTimeCourseTableTitle(const QString& vtcFile);
// T rows, V columns titled by the VOI names.
DataTableContents voiTimeCourseTable(const QStringList& voiNames, const VoiTimeCourseBlock& block);
QString vvdFileName(const QString& chosen);
// Empty when a block's values do not fit its counts.
QByteArray vvdFileBytes(const QStringList& voiNames, const std::vector<VoiTimeCourseBlock>& blocks, bool header);
// Reads the blocks of every VTC of the set, then writes the file safely.
bool writeVVDFile(const QString& path, const VoiList& list, const QStringList& vtcFiles, bool header,
                  CerebrixZnDoc& doc, QString& why);

// ---- Peak and centre-of-gravity tables ----

// First shown anatomical-resolution map, or -1 (the window shows
// "INFO - This function requires that a single map is shown.\n\nSelect only one map and try again.").
int voiPeakMapIndex(const CerebrixZnDoc& doc);
// " Cluster Peak Table  [Talairach Coordinates]"; rows by VOI name; Peak X,
// Peak Y, Peak Z, the statistic's name (for "value"), p.
QString voiPeakTableTitle();
bool voiPeakTable(const VoiList& list, const CerebrixZnDoc& doc, int map, DataTableContents& out, QString& why);
// 'g' text with 2 significant digits.
QString centreOfGravityText(double v);
QString voiCentreOfGravityTitle(bool acrossSubjects);
DataTableContents voiCentreOfGravityTable(const VoiList& list, const CerebrixZnDoc& doc);
// One row per pure VOI name over the subjects that have it; a missing
// subject VOI is left out of its row and named in `missing`. False with the
// information text outside subject-specific mode.
bool voiCentreOfGravityAcrossSubjectsTable(const VoiList& list, const CerebrixZnDoc& doc, DataTableContents& out,
                                           QStringList& missing, QString& info);
// The warning that names the subject VOIs left out (empty when none).
QString missingSubjectVoisWarning(const QStringList& missing);
// The document's frame for the peak voxel and the cross point of a
// Talairach peak; a neurological document mirrors X first.
PeakVoxelFrame peakVoxelFrameOf(const CerebrixZnDoc& doc);
std::array<float, 3> peakCrossPointOf(const CerebrixZnDoc& doc, const std::array<int, 3>& talairach);

// ---- Mask file ----

// The mask of all VOIs or of the selected ones, over the linked VTC's grid
// or else the default box at `resolution`; the secondary volume
// "MaskFromVOIs.vmr" shows it; the MSK file is written safely. False with
// the reason (empty when the builder reported it).
bool createMaskFileFromVOIs(const VoiList& list, const std::vector<int>& selected, bool allVOIs, int resolution,
                            CerebrixZnDoc& doc, const QString& path, int& nrOfMaskCells, QString& why);
// The information page of a written mask.
QString maskFromVOIsReport(int nrOfMaskCells);

// ---- Voxel-level time-course tables ----

// " Voxel-Level Data Table [VOI: name, VTC: file]".
QString voiVoxelLevelTitle(const QString& voiName, const QString& vtcFile);
// Makes vtcFile the document's VTC and lays out one column per VOI voxel:
// rows "x", "y", "z" (coordinateRows 1 stored, 2 internal) then "1" .. T.
// A voxel outside the VTC box keeps its time-course cells empty.
bool voiVoxelLevelTable(const VoiList& list, int voi, const QString& vtcFile, int coordinateRows, CerebrixZnDoc& doc,
                        DataTableContents& out, QString& why);
