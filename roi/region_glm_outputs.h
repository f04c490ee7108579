#pragma once
// What the region GLM dialog builds from the fit besides the report: the
// curves and settings of its plot windows, the conditions of an event-related
// deconvolution design, the removal of all-zero design columns, the contrast
// list read from a document's GLM state, the random-effects contrast name and
// the stacking of the studies' region time courses.
//
//   Plot2DData plot;
//   regionDataModelResidualPlot(result.ols, y, n / 10, "GLM - Data, Model and Residuals", plot);
//   static_cast<Plot2DData&>(*window) = plot;   // then init(), the curve names, resize, show

#include "glm/glm_state.h"
#include "plots/plot2d_data.h"
#include "roi/region_glm.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

// Three curves of n points: the residuals shifted to the data mean, the data
// and the model. Names are set (the window's init() renames curves, so the
// creator sets them again after it).
void regionDataModelResidualPlot(const RegionGlmModel& m, const std::vector<float>& y, int tickSeparation,
                                 const QString& title, Plot2DData& plot);

// One curve r_0 .. r_L labelled from lag 0, y range -1 .. 1 locked.
void regionAutocorrelationPlot(const std::vector<float>& acf, const QString& title, Plot2DData& plot);

// A condition of a deconvolution design: the predictors first .. first + lags - 1.
struct RegionDeconvolutionCondition {
    QString name;
    int first = 0;
    int lags = 0;
};
// Every predictor before the confounds must be named "<condition>_D..." (at
// least one character after the D); empty when one is not, or for no predictor.
std::vector<RegionDeconvolutionCondition> regionDeconvolutionConditions(const QStringList& predictorNames,
                                                                         int nrOfNonConfounds);
// One curve per condition: its betas with their standard errors as error bars.
// colors[k] is the curve colour, or {-1, -1, -1} for the plot's default.
void regionDeconvolutionPlot(const RegionGlmModel& m, const std::vector<RegionDeconvolutionCondition>& conditions,
                             const std::vector<std::array<int, 3>>& colors, const QString& title, Plot2DData& plot);
// Protocol colour of every condition: the first protocol condition whose name
// the condition's name contains; {-1, -1, -1} when there is none or when
// the protocol has fewer conditions than conditions / groups.
std::vector<std::array<int, 3>> regionDeconvolutionColors(const std::vector<RegionDeconvolutionCondition>& conditions,
                                                          const QStringList& protocolNames,
                                                          const std::vector<std::array<int, 3>>& protocolColors,
                                                          int groups);

// Removes the all-zero columns (a NaN counts as non-zero) of the row-major
// rows x cols matrix in place: the kept columns end up left-aligned with the
// new width, the buffer keeps its size. removed[k] is the k-th removed
// column's index in the numbering after the earlier removals. Returns the
// remaining column count.
int removeZeroPredictorColumns(std::vector<float>& X, int rows, int cols, std::vector<int>& removed);

// The contrasts of the document (weights as floats, missing ones 0).
std::vector<RegionGlmContrast> regionContrastsOf(const GLMState& g);
// Empties the document's contrasts, as every region GLM caller does after its dialog.
void clearRegionContrasts(GLMState& g);

// "A + B > C + D" from the first n predictor names by the signs of the weights.
QString rfxContrastNameFromPredictorNames(const std::vector<int>& weights, const QStringList& names, int n);

// The region time courses of all studies one after the other: the reader
// fills `values` for study i (file i); each study must give at least its
// number of time points. False with a message otherwise (the reader reports
// its own failures).
using RegionStudyReader = std::function<bool(int study, const QString& file, std::vector<float>& values)>;
bool stackRegionTimeCourses(const QStringList& files, const std::vector<int>& studyNrOfTimePoints,
                            const RegionStudyReader& read, std::vector<float>& y, QString& error);

// Mesh time courses of the region GLM, installed by the surface side; unset
// entries make the mesh routes fail with a message.
struct SurfaceMesh;
struct RegionGlmMeshHooks {
    std::function<QString(SurfaceMesh* mesh)> linkedMTCFile;
    std::function<QString(SurfaceMesh* mesh)> ssmFile;   // the mesh's sphere-to-sphere mapping file
    std::function<QString(SurfaceMesh* mesh, int poi)> poiName;
    // Mean time course of patch `poi` in the MTC (through the mapping file
    // when one is named; study is the column of a multi-study mapping).
    std::function<bool(SurfaceMesh* mesh, int poi, const QString& mtcFile, const QString& ssmFile, int study,
                       std::vector<float>& out)>
        poiTimeCourse;
};
inline RegionGlmMeshHooks g_RegionGlmMeshHooks;

// What a VOI caller presets in the region GLM dialog (outputs and the
// transformation and predictor options it writes into the document first).
struct RegionGlmCallerOptions {
    bool graphs = false, tables = false, autocorrelationGraphs = false, afterCorrection = false;
    bool showConfounds = false;
    int zTransformation = 0;          // 0 none, 1 z of each run, 2 z on the baseline
    float baselineThreshold = 0.1f;
    bool psc = false;
    int separatePredictors = 0;       // 0 none, 1 per study, 2 per subject
};
