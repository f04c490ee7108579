#pragma once
// Everything a time-course plot window holds: up to 101 region curves of
// equal length with their region descriptions and marker colours, the
// private protocol copy, the reference time course, the averaging
// definition and the display state. TimeCoursePlotDlg derives from this
// record, so creators (slice view, surface view, region extraction) fill it
// directly, and the drawing, exports and reports work on it without a widget.
//
//   TimeCoursePlotData d;
//   d.sizeCurves(1, 120);            // one curve of 120 time points
//   d.setTCValue(0, 5, 1012.5f);
//   d.setPlotROIColor(2);            // red scheme of the third window
//
// Names used by the slice view for the same members: the curve box is
// (regionX1, regionX2, regionY1, regionY2), the curve region regionIndices,
// the curve patch funcPatchIndices, the curve colour curveRed/Green/Blue.

#include "document/functional_data_type.h"
#include "glm/glm_state.h"
#include "protocols/protocol_state.h"
#include "protocols/time_course_region.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class CerebrixZnDoc;
class SurfaceMesh;

inline constexpr int kMaxTimeCourseCurves = 101;

using TimeCourseCurveInts = std::array<int, kMaxTimeCourseCurves>;
using TimeCourseCurveBytes = std::array<std::uint8_t, kMaxTimeCourseCurves>;

// Kinds of data a window plots (sourceKind).
inline constexpr int kTimeCourseSourceSlices = FunctionalDataType::FMR;   // rectangle in a slice of an FMR
inline constexpr int kTimeCourseSourceVTC = FunctionalDataType::VTC;      // cluster of a VTC on a VMR
inline constexpr int kTimeCourseSourceMTC = FunctionalDataType::MTC;      // patch of an MTC on a mesh

// One region curve as a creator hands it to a window.
struct TimeCourseRegionCurve {
    std::vector<float> values;   // mean of the region, one per time point
    int voxelCount = 0;          // voxels, pixels or vertices averaged
    int regionIndex = -1;        // kind 1: slice (from 1); kind 2: plotted region; kind 3: -1
    int funcPatchIndex = -1;
    int x1 = -1;                 // kind 1: first/last column and row; kind 2: Talairach X, Z, Y
    int x2 = -1;
    int y1 = -1;
    int y2 = -1;
    QString sourceFile;          // the file the curve was extracted from
};

struct TimeCoursePlotData {
    TimeCoursePlotData();

    // Source and identity.
    int sourceKind = 0;                  // 1 slices, 2 VTC, 3 MTC
    CerebrixZnDoc* document = nullptr;   // not owned; null draws nothing
    SurfaceMesh* mesh = nullptr;         // not owned (kind 3)
    QString dataFileName = QStringLiteral("<none>");
    QString windowNumberText = QStringLiteral("0");
    QStringList sourceFileNames;         // one per curve

    // Curve store: value of curve c at time t is timeCourses[c * nrOfTimePoints + t].
    int nrOfTimePoints = 0;
    int nrOfCurves = 1;
    std::vector<float> timeCourses;
    std::vector<float> averagedTimeCourse;   // voxel-weighted mean, kept as float
    std::vector<float> plottedValues;        // values of the last drawn curve
    int nrOfPlottedValues = 0;
    int shownCurve = 0;
    bool rescaleRequested = true;

    // Per curve.
    TimeCourseCurveInts voxelCounts{};
    TimeCourseCurveInts regionIndices{};
    TimeCourseCurveInts funcPatchIndices{};   // -1: none
    TimeCourseCurveInts regionX1{};
    TimeCourseCurveInts regionX2{};
    TimeCourseCurveInts regionY1{};
    TimeCourseCurveInts regionY2{};
    TimeCourseCurveBytes curveRed{};
    TimeCourseCurveBytes curveGreen{};
    TimeCourseCurveBytes curveBlue{};

    // Pixel region of a slice project drawn pixel by pixel (columns, rows).
    std::vector<int> roiPixelsX;
    std::vector<int> roiPixelsY;

    // Texts of the shown curve.
    QString regionNumberText;
    QString regionX1Text;
    QString regionX2Text;
    QString regionY1Text;
    QString regionY2Text;
    QString voxelCountText;

    // Display state.
    bool optionsShown = true;
    bool firstOptionsToggle = true;
    int fixedPlotWidth = 590;
    int fixedPlotHeight = 220;
    float xStepPixels = 0.0f;
    float referenceScale = 0.3f;
    float pscLowerPercent = 0.0f;
    float pscUpperPercent = 0.0f;
    bool showCorrelation = true;
    bool percentSignalChange = true;
    float correlationR = 0.0f;
    float correlationP = 0.0f;
    int xLabelSkip = 1;
    int yLabelSkip = 1;
    bool contextMenuDismissed = false;

    // Private copy of the protocol (of the document or the mesh).
    int nrOfConditions = 0;
    std::vector<ProtocolCondition> conditions;
    QString protocolFileName;
    int protocolTR = 3000;                 // ms
    int ResolutionOfTime = 1;              // 1 volumes, else ms
    int TimeCourseThick = 2;
    std::array<int, 3> TimeCourseColor{255, 255, 30};
    int ReferenceFuncThick = 2;
    std::array<int, 3> ReferenceFuncColor{30, 200, 30};
    std::array<int, 3> BackgroundColor{255, 255, 255};
    std::array<int, 3> TextColor{255, 255, 255};

    // Reference time course.
    QString referenceTCFileName;
    std::vector<float> referenceTimeCourse;

    // Event-related averaging definition (filled by the AVG reader).
    QString avgFileName;
    int avgFileVersion = 0;
    int avgProtocolTimeResolution = 1;     // 1 volumes, 2 ms
    int avgResolutionOfDataPoints = -1;    // -1 volumes, -2 seconds, else ms
    int avgNrOfCurves = 0;
    QStringList avgCurveNames;
    TimeCourseCurveInts avgNrOfTimePoints{};
    TimeCourseCurveInts avgNrOfConditionEvents{};
    std::array<std::vector<int>, kMaxTimeCourseCurves> avgEventPoints;   // 1-based points of the run
    TimeCourseCurveInts avgEventFileSwitchCounts{};
    std::array<QStringList, kMaxTimeCourseCurves> avgEventFileNames;
    std::array<std::vector<int>, kMaxTimeCourseCurves> avgEventFileSwitchEvents;
    std::array<std::vector<int>, kMaxTimeCourseCurves> avgEventFileSwitchRuns;
    QString avgBaseDirectory;
    QStringList avgRunFiles;
    QStringList avgSSMFiles;
    bool avgIncludeSSM = false;
    int avgBaselineMode = 0;
    int avgBaselineFrom = 0;
    int avgBaselineTo = 0;
    bool avgStdErrBars = false;

    // Averaging state: per-run vertex maps (one row per run), the region's
    // time course of each run and its length.
    std::vector<std::vector<int>> ssmVertexMaps;
    std::vector<std::vector<float>> runTimeCourses;
    std::vector<int> runNrOfTimePoints;
    bool avgPlotShown = false;
    bool avgPlotNeedsUpdate = false;

    // Sphere-to-sphere mapping of mesh data.
    QString ssmFileName;
    bool useSSM = false;

    // The document's GLM design, saved while the region GLM runs.
    GLMState savedGLMDesign;
    bool hasSavedGLMDesign = false;

    // Sizes the store to curves x time points (all 0); false when the counts
    // are outside 1 .. 101 curves or below 0 points, or the memory is missing.
    [[nodiscard]] bool sizeCurves(int curves, int timePoints);
    // Writes or reads one value; indices outside the store are ignored (read: 0).
    void setTCValue(int curve, int timePoint, float value);
    float getTCValue(int curve, int timePoint) const;
    // Curve colours of the first 10 curves by scheme (0 green, 1 blue, 2 red,
    // 3 cyan, 4 magenta, 5 yellow, else grey).
    void setPlotROIColor(int scheme);
    // The curve shown for a "Nr.:" value (1-based), limited to the curves held.
    int curveForNumber(int number) const;
    // Appends a region curve: the first one refills a single-curve window
    // (also to another length), later ones need the same length. False with
    // the reason when refused (nothing changes then).
    [[nodiscard]] bool addRegionCurve(const TimeCourseRegionCurve& curve, bool refillSingle, QString& why);
    // The window's regions as the region extractions read them (current
    // region from 1, or all of them).
    TimeCourseRegionRecord regionRecord(int currentTC, bool averageRegions) const;
    // Copies a protocol (conditions, display values, TR, time unit).
    void copyProtocol(const ProtocolState& protocol, float tr, const QString& fileName);
};

// Index shifts that keep the windows of one document consistent when a
// region or patch is removed: indices above `removed` move down by one.
void shiftRegionIndicesAbove(TimeCoursePlotData& data, int removed);
void shiftPatchIndicesAbove(TimeCoursePlotData& data, int removed);

// Height of a reference curve as a fraction of the plot height; new windows copy it.
inline float G_scale_ref_func = 0.3f;
