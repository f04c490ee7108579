/*
 * Turns a document's protocol and linked time courses into one map per trial. The protocol is
 * first brought to volumes, then a single trial predictor is built, stored as the document's
 * design and inverted for the trial window. A functional document stops there with the design in
 * the result; an anatomical one goes on to fit every trial at every voxel, and its
 * native-resolution maps are replaced and saved. The fit runs before the old maps are released, so
 * a failed computation leaves them in place.
 */
#include "multivariate/document_single_trial.h"

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/hrf_convolution.h"
#include "glm/single_study_fit.h"
#include "maps/map_type.h"

#include <cmath>
#include <optional>

// Callers tell the outcomes apart by the result: ran for finished maps, designMade for a usable
// window design, message for a refusal worth showing. Several refusals leave the message empty,
// for example too few conditions or a window that is too long.
SingleTrialResult runSingleTrialGLMOnDocument(CerebrixZnDoc& doc, bool anatomical, const SingleTrialChoice& choice)
{
    SingleTrialResult result;
    if (doc.conditions.size() < 2)
        return result;
    std::vector<ProtocolCondition> conditions;
    if (!singleTrialConditionsInVolumes(doc, doc.TR, conditions, result.message))
        return result;
    const int volumes = doc.getNrOfVolumes();
    // The window holds the volumes before the onset, the onset itself and those after it: 5 + 15 +
    // 1 = 21. It has to be shorter than the run, which computeSingleTrialMaps demands as well.
    const int n = choice.pre + choice.post + 1;
    if (n >= volumes)
        return result;
    // The trial maps replace the native-resolution maps: asked before the design changes.
    std::optional<MapsReplaceGranted> asked;
    if (anatomical) {
        if (!mayReplaceDocumentMaps(&doc, DocumentMaps::NativeResolution))
            return result;   // the user kept the maps
        // Held in the optional up to the end of the function, so the consent spans the computation
        // and the later freeCMPsMemory call.
        asked.emplace(&doc, DocumentMaps::NativeResolution);
    }
    // Condition 0 is taken as the baseline, so the first interval of condition 1 sets the duration
    // for all trials. It is the difference without the end volume: 11 to 20 gives 9, and
    // singleTrialPredictor adds the missing one. The element access relies on
    // singleTrialConditionsInVolumes having refused empty intervals.
    const int duration = conditions[1].to[0] - conditions[1].from[0];
    std::vector<float> hrf;
    if (!hrfKernel(HRFModel::TwoGamma, static_cast<float>(std::lround(doc.TR)), false, doc.HRFValues, doc.HemoDelta,
                   doc.HemoTau, hrf, result.message))
        return result;
    const std::vector<float> predictor = singleTrialPredictor(volumes, choice.pre, duration, hrf);
    // The document's design becomes the one trial predictor.
    SingleStudyDesign trial;
    trial.nrOfPredictors = 1;
    trial.nrOfTimePoints = volumes;
    trial.firstConfoundPredictor = 1;
    trial.includesConstant = false;
    trial.values = predictor;
    trial.names = {QStringLiteral("TRIAL")};
    trial.hasColors = true;
    trial.colors = {{255, 0, 0}};
    // The stored design has no constant; prepareSingleTrialDesign adds its own constant column and
    // uses just the first n values of the predictor.
    setSingleStudyDesign(doc, trial);
    if (!prepareSingleTrialDesign(predictor, choice.pre, choice.post, result.design))
        return result;
    result.designMade = true;
    if (!anatomical)
        return result;

    const int res = std::max(1, doc.VTCResolution);
    const int nx = (doc.VTCXEnd - doc.VTCXStart) / res;
    const int ny = (doc.VTCYEnd - doc.VTCYStart) / res;
    const int nz = (doc.VTCZEnd - doc.VTCZStart) / res;
    TimeCourseSource source;
    source.volumes = volumes;
    source.voxels = std::int64_t(std::max(0, nx)) * std::max(0, ny) * std::max(0, nz);
    if (doc.VTCLinked) {
        source.path = doc.LinkedVTCFile;
        source.dataOffset = doc.VTCHeaderSize;
    } else {
        if (std::int64_t(doc.VTCData.size()) < source.voxels * volumes) {
            result.message = QStringLiteral("INFO - The time course data of the linked VTC are not loaded.");
            return result;
        }
        source.memory = reinterpret_cast<const std::int16_t*>(doc.VTCData.data());
    }
    SingleTrialRun run{result.design, choice.kind, choice.excludeBelow, singleTrialOnsets(conditions)};
    std::vector<std::vector<float>> maps;
    int estimated = 0;
    QString why;
    showBusyCursor();
    const bool ok = computeSingleTrialMaps(run, source, NrOfWorkerThreads, maps, estimated, why);
    hideBusyCursor();
    if (!ok) {
        // This matches the beginning of the message computeSingleTrialMaps builds when the file
        // cannot be opened; rewording it there would stop the link flag from being cleared here.
        if (doc.VTCLinked && why.startsWith(QStringLiteral("ERROR: Unable to open file")))
            doc.VTCLinked = false;
        result.message = why;
        return result;
    }
    const QStringList names = singleTrialMapNames(conditions);
    const int count = static_cast<int>(maps.size());
    if (!doc.freeCMPsMemory())
        return result;   // the user kept the maps
    doc.cmpResolution = res;
    // The ends are rebuilt from whole cells instead of copied. A start of 57, an end of 232 and a
    // resolution of 3 give 58 cells and an end of 231.
    doc.cmpXStart = doc.VTCXStart;
    doc.cmpXEnd = doc.VTCXStart + nx * res;
    doc.cmpYStart = doc.VTCYStart;
    doc.cmpYEnd = doc.VTCYStart + ny * res;
    doc.cmpZStart = doc.VTCZStart;
    doc.cmpZEnd = doc.VTCZStart + nz * res;
    doc.cmpNrOfMaps = count;
    if (!doc.allocateCMPsMemory1(count, 0, 0))
        return result;
    doc.cmpNrOfMaps = count;
    // t maps are typed t with n - 2 degrees of freedom, percent betas as percent.
    const int type = choice.kind == SingleTrialKind::TValues        ? kMapTypeT
                     : choice.kind == SingleTrialKind::PercentBetas ? kMapTypePercent
                                                                    : kMapTypeBeta;
    // Two columns are estimated, so a window of 21 volumes leaves 19 degrees of freedom; the other
    // kinds carry none.
    const int df1 = choice.kind == SingleTrialKind::TValues ? n - 2 : 0;
    doc.currentMapType = type;
    doc.currentDF1 = df1;
    doc.currentDF2 = 0;
    doc.currentThreshMin = 1.0f;
    doc.currentThreshMax = 3.0f;
    for (int m = 0; m < count; ++m) {
        VolumeMapNR& map = doc.CMPs[size_t(m)];
        // Map m, onset m and name m belong together because singleTrialOnsets and
        // singleTrialMapNames walk the conditions in the same order.
        map.cmpData = std::move(maps[size_t(m)]);
        map.cmpMapName = QString::fromLatin1(names.value(m).toLatin1());
        map.cmpMapType = type;
        map.cmpDF1 = df1;
        map.cmpDF2 = 0;
        map.cmpThreshMin = 1.0f;
        map.cmpThreshMax = 3.0f;
        map.cmpClusterSize = 0;
        map.cmpClusterCheck = false;
        map.cmpUseMapColors = false;
        map.cmpShowPosNeg = 3;
    }
    result.savedFile = removeExtension(doc.LinkedVTCFile) + QStringLiteral("_Trials.vmp");
    doc.saveCMPs(result.savedFile);
    doc.cmpFileName = result.savedFile;
    result.ran = true;
    return result;
}
