#pragma once

// What the averaging set-up windows compute without widgets: each run's
// protocol read once, the conditions' colours and durations, the largest TR,
// the AVG definition they write, and the expected response they preview.
//
//   std::vector<RunProtocol> runs;                       // from loadRunProtocols
//   ConditionLook look = conditionColorsAndDurations(names, runs);
//   AVGDefinition def;
//   if (!buildAvgDefinition(selected, runs, options, def, why)) report(why);

#include "protocols/avg_definition.h"
#include "protocols/protocol_state.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

// A run of the set-up windows with the protocol its header links to.
struct RunProtocol {
    QString runFile;                 // full path of the FMR, VTC or MTC file
    QString ssmFile;                 // MTC runs with SSM files
    float TR = 0.0f;                 // from the run's header; 0 when it gives none
    int resolutionOfTime = 1;        // of the protocol: 1 volumes, 2 ms
    std::vector<ProtocolCondition> conditions;
    AvgColor timeCourseColor{255, 255, 255};
    int timeCourseThick = 3;
    AvgColor backgroundColor{0, 0, 0};
    AvgColor textColor{255, 255, 255};
};

// Takes the document's temporary protocol (just loaded) into a run record.
RunProtocol runProtocolFromTemp(const QString& runFile, float TR, const ProtocolState& protocol);

// Index of the first condition named exactly `name` that has an interval; -1 when none.
int findConditionWithInterval(const std::vector<ProtocolCondition>& conditions, const QString& name);

// Per condition of the list: mean colour over the runs holding it (rounded
// half up; black when none), the length of its first interval in the first
// run holding it (0 when none), and the largest TR of the runs.
struct ConditionLook {
    std::vector<int> red, green, blue, duration;
    float maxTR = 0.0f;
};
ConditionLook conditionColorsAndDurations(const QStringList& conditions, const std::vector<RunProtocol>& runs);

// The choices of a set-up window.
struct AvgSetupOptions {
    AvgDataKind dataKind = AvgDataKind::VTC;
    bool includeSSM = false;               // MTC only
    int protocolResolution = 1;            // 1 volumes, else ms
    int resolutionOfDataPoints = -1;       // -1 volumes, -2 seconds, else ms per point
    int preInterval = 2;
    int postInterval = 16;
    int baselineMode = 1;
    int averageBaselineFrom = -2;
    int averageBaselineTo = 0;
    bool standardErrors = true;
    // The MTC window takes the event duration from the last run holding the
    // condition, the other from the first.
    bool durationFromLastRun = false;
};

// The version-4 definition of the selected conditions over the runs: event
// groups per run holding the condition (with an interval), onsets the
// intervals' starts, mean colour, duration, and the display values of the
// protocol read last. False, naming it, when a condition has no interval in
// any run; false when nothing is selected or there is no run.
[[nodiscard]] bool buildAvgDefinition(const QStringList& selected, const std::vector<RunProtocol>& runs,
                                      const AvgSetupOptions& options, AVGDefinition& out, QString& why);

// "name.avg" unless the name already ends in ".avg" (any case).
QString avgFileNameWithSuffix(const QString& name);

// ---- Expected response ----

// Turns the boxcar x (n values) into the expected response in place: kernel of
// the two-gamma parameters (volumes: step T ms with 16 sub-steps; ms
// protocols: 1 ms steps over the held boxcar, sampled every trunc(T) ms),
// normalised to sum 1, then scaled so that its maximum is beta. A flat
// result stays as it is.
void applyHRF(std::vector<float>& x, int protocolResolution, float pointDurationMs, const std::array<float, 7>& hrf,
              float beta);

// A condition's duration d (protocol units) in data points, and the point
// duration T in ms, for data points in seconds or in volumes of maxTR.
// False when maxTR is not positive and the conversion needs it.
bool expectedResponseDuration(int d, int protocolResolution, bool dataPointsInSeconds, float maxTR, int& points,
                              float& pointDurationMs);

// The first labelled point and the spacing of the time-axis ticks for pre
// points before the event and n points in all.
struct TickSpacing {
    int first = 0;
    int spacing = 1;
};
TickSpacing expectedResponseTicks(int pre, int n);

// Everything the expected response plot draws.
struct ExpectedResponsePlot {
    int preInterval = 2;
    int postInterval = 16;
    bool dataPointsInSeconds = false;
    bool dataPointsInMsecs = false;
    int protocolResolution = 1;
    float maxTR = 0.0f;
    std::array<float, 7> hrf{6.0f, 16.0f, 1.0f, 1.0f, 6.0f, 0.0f, 32.0f};
    bool hasDocument = true;               // without one, no curve is shaped
    std::vector<int> selected;             // condition indices, list order
    std::vector<int> red, green, blue, duration;
    std::vector<float> betas;
};

// Draws frame, axes, tick labels, the TR text and one curve per selected
// condition into `image` (replaced by one of `size` when it differs). With
// "Free:" data points, no selection or no TR only frame and axes are drawn.
// `lastResponse` receives the curve of the last condition drawn.
class QFont;
class QImage;
class QSize;
void drawExpectedResponsePlot(QImage& image, const QSize& size, const QFont& appFont, const ExpectedResponsePlot& plot,
                              std::vector<float>* lastResponse = nullptr);

// New peak heights: random(80) / 100 + 0.2 per condition (0.20 to 0.99).
std::vector<float> createConditionBetas(int nrOfConditions, const std::function<int(int)>& random);
