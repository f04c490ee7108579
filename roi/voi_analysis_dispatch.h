#pragma once
// The analysis the VOI analysis options asked for, with the values handed on
// to it, and the one place that runs it. The options window fills the
// request from its widgets; the VOI analysis window hands it to
// dispatchVoiAnalysis with its actions.
//
//   VoiAnalysisRequest r = optionsDlg.request();
//   VoiAnalysisActions a;  a.rawDataTable = [&](bool selectedVTC) { ... };
//   dispatchVoiAnalysis(r, a);

#include "roi/voi_analysis_tables.h"

#include <QString>

#include <functional>
#include <vector>

// The outputs of the GLM of one VOI.
struct VoiGlmFitOutputs {
    int voiRow = -1;
    bool graphs = false;
    bool tables = false;
    bool autocorrelationGraphs = false;
};

// The request flags: at most one is set, each analysis button sets its own and closes.
struct VoiAnalysisFlags {
    bool doSurfaceClusters = false;
    bool doTableOutput = false;
    bool doFileOutput = false;
    bool doVOIGLMTable = false;
    bool doVOIGLMFile = false;
    bool doVerifyVOI = false;
    bool doFitVOIGLM = false;
    bool doVoxelLevelTables = false;
    bool doCenterOfGravityTable = false;
    bool doMapPeakVoxels = false;
    bool doMirrorVOIs = false;
    bool doMaskFromVOIs = false;
    bool doExtractANCOVAValues = false;
    bool doVOIDetails = false;
};

struct VoiAnalysisRequest : VoiAnalysisFlags {
    bool useSelectedVTC = false;      // else every VTC of the list
    bool saveHeader = false;          // of the VVD file
    VoiGlmArguments glm;              // design file empty unless a GLM function is asked for
    VoiGlmFitOutputs fit;
    int voxelLevelVoiRow = -1;
    int coordinatesCode = 0;          // 0 none, 1 Talairach, 2 system coordinates
    bool acrossSubjects = false;      // centres of gravity
    bool allVOIsForMask = true;
    int maskResolution = 3;
    QString ancovaFile;
    std::vector<int> ancovaVoiRows;   // ascending
    // Copied into the VOI list after an accepted return.
    bool useSubjectsVOIs = false;
    bool voiThenSubjectNames = true;
};

// The normalisation code of the three transformation boxes (2 wins).
inline int voiNormalisationCode(bool zTransform, bool baselineZTransform)
{
    return baselineZTransform ? 2 : (zTransform ? 1 : 0);
}
// The coordinates code of the voxel-level tables (2 wins).
inline int voiCoordinatesCode(bool talairach, bool system)
{
    return system ? 2 : (talairach ? 1 : 0);
}

// What the VOI analysis window does for each request. An unset action is
// skipped.
struct VoiAnalysisActions {
    std::function<void()> surfaceClusters;
    std::function<void()> clearSubjectSpecificVOIs;    // before the VTC data outputs
    std::function<void(bool useSelectedVTC)> rawDataTable;
    std::function<void(bool useSelectedVTC, bool saveHeader)> rawDataFile;
    std::function<void(int voiRow, bool useSelectedVTC, int coordinatesCode)> voxelLevelTables;
    std::function<void(const VoiGlmArguments&)> voiGLMTable;
    std::function<void(const VoiGlmArguments&)> voiGLMFile;
    std::function<void()> verifyVOI;
    std::function<void(const VoiGlmArguments&, const VoiGlmFitOutputs&)> fitVOIGLM;
    std::function<void(bool acrossSubjects)> centreOfGravityTable;
    std::function<void()> mapPeakVoxels;
    std::function<void()> mirrorVOIs;
    std::function<void(bool allVOIs, int resolution)> maskFromVOIs;
    std::function<void(const QString& vmpFile, const std::vector<int>& voiRows)> vmpANCOVATables;
    std::function<void(const QString& mdmFile, const std::vector<int>& voiRows, const VoiGlmArguments&)>
        glmANCOVATables;
    std::function<void()> voiDetails;
};

// The ANCOVA extraction's fixed GLM switches around the request's transformation.
VoiGlmArguments ancovaGlmArguments(const VoiAnalysisRequest& request);

// Runs every requested analysis in the fixed order.
void dispatchVoiAnalysis(const VoiAnalysisRequest& request, const VoiAnalysisActions& actions);
