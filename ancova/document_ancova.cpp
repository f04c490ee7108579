// The document's ANCOVA: façade over ancova/ (design, AVA file, map-wise run, overlay).

#include "ancova/ancova_compute.h"
#include "ancova/ancova_design.h"
#include "ancova/ancova_overlay.h"
#include "ancova/ancova_surface.h"
#include "ancova/ava_file.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_busy.h"
#include "document/functional_data_type.h"
#include "document/unsaved_document_results.h"
#include "foundation/content_stamp.h"
#include "foundation/feedback.h"
#include "glm/design_model.h"
#include "glm/glm_publish.h"
#include "maps/map_store_ops.h"
#include "maps/map_type.h"

#include <QFileInfo>

#include <algorithm>
#include <new>

namespace {

// A stamp of the document's ANCOVA: its design, inputs and fitted box.
std::size_t ancovaModelStamp(const CerebrixZnDoc& d)
{
    // Hashes the scalar fields first and then the bytes of four lists, each step seeded with the h
    // before it, so both order and content count. overlayANCOVA hands the stamp to
    // ModelContrastMaps; a new field that changes what the model means has to be added here too.
    std::size_t h = qHashMulti(0, d.ancovaXStart, d.ancovaXEnd, d.ancovaYStart, d.ancovaYEnd, d.ancovaZStart,
                               d.ancovaZEnd, d.ancovaResolution, d.ancovaDesignType, d.ancovaNrOfWithinFactors,
                               d.ancovaNrOfBetweenFactors, d.ancovaNrOfCovariates, d.ancovaNrOfSubjects);
    h = qHashMulti(h, d.ancovaNrOfConditions, d.ancovaInputSource, d.ancovaMaps.size());
    // The length is in bytes, so a list of 10 floats feeds 40 bytes into the stamp.
    const auto add = [&h](const auto& v) { h = contentStamp(v.data(), v.size() * sizeof(v[0]), h); };
    add(d.ancovaCovariatesMatrix);
    add(d.ancovaSubjectValues);
    add(d.ancovaGroupingMatrix);
    add(d.ancovaAssignedConditions);
    return h;
}

}  // namespace

namespace {

// Null until setAncovaSurfaceAccess is called; this file reaches mesh data only through it.
AncovaSurfaceAccess* g_surfaceAccess = nullptr;

const QString kNoSurface = QStringLiteral("ERROR - Surface ANCOVAs need the surface window, which is not available!");

// Gives -1 when no surface access is set, when it lacks a vertexCount function or when mesh is
// null. For MTC data the callers take a negative count as "no surface window" and stop; for VTC
// the -1 is simply passed on.
std::int64_t verticesOf(SurfaceMesh* mesh)
{
    const AncovaSurfaceAccess* s = ancovaSurfaceAccess();
    return s && s->vertexCount && mesh ? s->vertexCount(mesh) : -1;
}

} // namespace

// Keeps its own copy of access and frees the one before. A pointer fetched earlier through
// ancovaSurfaceAccess() dangles after this call, which is why the functions here fetch it anew
// instead of storing it.
void setAncovaSurfaceAccess(const AncovaSurfaceAccess& access)
{
    delete g_surfaceAccess;
    g_surfaceAccess = new AncovaSurfaceAccess(access);
}

const AncovaSurfaceAccess* ancovaSurfaceAccess() { return g_surfaceAccess; }

void CerebrixZnDoc::removeANCOVA() { removeAncovaBlock(*this); }

void CerebrixZnDoc::saveANCOVAFile(const QString& fileName, int dataType, SurfaceMesh* mesh)
{
    if (dataType == FunctionalDataType::MTC && verticesOf(mesh) < 0) {
        showWarningMessageBox(kNoSurface);
        return;
    }
    QString why;
    if (!writeAvaFile(fileName, *this, dataType, verticesOf(mesh), why)) {
        showWarningMessageBox(why);
        return;
    }
    // The block takes on the name and type only after the write succeeded, so a failed save leaves
    // these fields as they were.
    ancovaFileVersion = 2;
    ancovaDataType = dataType;
    ancovaFileName = fileName;
}

bool CerebrixZnDoc::readANCOVAFile(const QString& fileName, int dataType, SurfaceMesh* mesh)
{
    if (dataType == FunctionalDataType::MTC && verticesOf(mesh) < 0) {
        showWarningMessageBox(kNoSurface);
        return false;
    }
    // The file is read into a separate state, and the document's block is replaced only once the
    // reader reports Read. On any other status the reader's reason is shown and next is dropped.
    ANCOVAState next;
    QString why;
    if (readAvaFile(fileName, dataType, verticesOf(mesh), *this, next, why) != AvaReadStatus::Read) {
        showWarningMessageBox(why);
        return false;
    }
    // The cast limits the move to the ANCOVAState base, so the rest of the document keeps its
    // values. The study list comes after it because it has to be made from the state just read.
    static_cast<ANCOVAState&>(*this) = std::move(next);
    listAncovaStudies(*this, ancovaStudyFiles);
    return true;
}

void CerebrixZnDoc::loadANCOVA(int dataType, SurfaceMesh* mesh)
{
    QString name = feedbackSink().openFileName(nullptr, QStringLiteral("Open AVA File"), QString(),
                                               QStringLiteral("ANCOVA RFX statistics file (*.ava)"));
    if (name.isEmpty())
        return;
    // The suffix test ignores case: "group.AVA" stays as it is, while "group.v2" has the suffix
    // "v2" and becomes "group.v2.ava".
    if (QFileInfo(name).suffix().toLower() != QLatin1String("ava"))
        name += QStringLiteral(".ava");
    (void)readANCOVAFile(name, dataType, mesh);
}

void CerebrixZnDoc::saveANCOVA(int dataType, SurfaceMesh* mesh)
{
    QString name = feedbackSink().saveFileName(nullptr, QStringLiteral("Save AVA File"), QString(),
                                               QStringLiteral("ANCOVA RFX statistics file (*.ava)"));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().toLower() != QLatin1String("ava"))
        name += QStringLiteral(".ava");
    saveANCOVAFile(name, dataType, mesh);
}

// Runs the map-wise ANCOVA on the design already placed in the document's block. All results
// gather in a copy that replaces the block only after the AVA file is written, so each false
// return leaves the block as it was on entry. runAncovaCommand relies on that result: on false it
// puts back the block from before the design was handed over.
bool CerebrixZnDoc::computeANCOVA(bool /*saveFile*/, int dataType, SurfaceMesh* mesh)
{
    DocumentBusyScope busy(this);
    auto progress = newProgressDialog(QStringLiteral(" Computing RFX ANCOVA..."), QStringLiteral("Abort"), 100,
                                      nullptr, QStringLiteral("ProgressDlg"));
    // Completes the progress dialog before the message box opens, and returns false so that a
    // caller can write "return fail(...)".
    const auto fail = [&](const QString& why, bool info = false) {
        if (progress)
            progress->setValue(100);
        if (info)
            showInfoMessageBox(why);
        else
            showWarningMessageBox(why);
        return false;
    };
    if (dataType != FunctionalDataType::VTC && dataType != FunctionalDataType::MTC)
        return fail(QStringLiteral("ERROR - ANCOVAs are computed for volume or surface data only!"));
    const std::int64_t vertices = verticesOf(mesh);
    if (dataType == FunctionalDataType::MTC && vertices < 0)
        return fail(kNoSurface);

    // From here on the design is read from next and changed only there, never in the document's
    // own block.
    ANCOVAState next = *this;
    next.ancovaDataType = dataType;
    const int n = next.ancovaNrOfSubjects;
    // Used for volume data only, to take over the box of the maps that serve as input. For a
    // surface the grid gets the vertex count instead.
    const auto setBox = [&](int xs, int xe, int ys, int ye, int zs, int ze, int res) {
        next.ancovaXStart = xs, next.ancovaXEnd = xe, next.ancovaYStart = ys, next.ancovaYEnd = ye;
        next.ancovaZStart = zs, next.ancovaZEnd = ze, next.ancovaResolution = res;
    };
    AncovaMapSource maps;
    AncovaGlmSource glm;
    bool fromGlm = false;
    // Source 1 takes the betas of the document's GLM, 2 its volume maps and 3 the maps of the
    // mesh. Each case must leave V, the number of values per subject, and a way to reach the maps.
    switch (next.ancovaInputSource) {
    case 1: {
        if (glmBetaMaps.empty() || NrOfPredictors < 1)
            return fail(QStringLiteral("ERROR - The document holds no GLM for the ANCOVA!"));
        listGlmStudies(*this);
        // An RFX GLM skips the matching of studies to subjects. For other GLMs it is required,
        // since studySubjectIndex is handed to the run below.
        if (!glmRFX && !fillSubjectStudyList())
            return fail(QStringLiteral("ERROR - The subjects of the GLM's studies can not be told from the study "
                                       "file names!"));
        if (dataType == FunctionalDataType::VTC)
            setBox(GLMBox.XStart, GLMBox.XEnd, GLMBox.YStart, GLMBox.YEnd, GLMBox.ZStart, GLMBox.ZEnd,
                   GLMBox.Resolution);
        glm.predictors = NrOfPredictors;
        glm.studies = NrOfStudies;
        glm.rfxLayout = glmRFX;
        // The offset also enters the size check below: with 5 predictors and 1000 voxels, an RFX
        // GLM must hold (1 + 5) * 1000 = 6000 values, another GLM 7000.
        glm.betaOffset = glmRFX ? 1 : 2;
        glm.studySubject = studySubjectIndex;
        QString why;
        glm.V = ancovaValuesPerSubject(glm, n, why);
        // An empty reason means there is no subject to divide the values among and gets a fixed
        // text. Either way the user sees an information box, not a warning.
        if (glm.V < 1)
            return fail(why.isEmpty() ? QStringLiteral("ERROR - The design has no subjects!") : why, true);
        fromGlm = true;
        break;
    }
    case 2: {
        if (dataType == FunctionalDataType::VTC)
            setBox(cmpXStart, cmpXEnd, cmpYStart, cmpYEnd, cmpZStart, cmpZEnd, cmpResolution);
        // Whole-number division: 12 maps for 4 subjects give V = 3. Without subjects V is 0, which
        // also avoids dividing by zero.
        maps.V = n > 0 ? cmpNrOfMaps / n : 0;
        // Only pointers into the document's maps are collected, so CMPs must not be reallocated or
        // freed until the run has ended.
        for (int i = 0; i < n * maps.V && i < int(CMPs.size()); ++i)
            maps.maps.push_back(CMPs[size_t(i)].cmpData.data());
        break;
    }
    case 3: {
        const AncovaSurfaceAccess* s = ancovaSurfaceAccess();
        if (dataType != FunctionalDataType::MTC || !s || !s->mapCount || !s->mapValues)
            return fail(kNoSurface);
        maps.V = n > 0 ? s->mapCount(mesh) / n : 0;
        for (int i = 0; i < n * maps.V; ++i)
            maps.maps.push_back(s->mapValues(mesh, i));
        break;
    }
    default:
        return fail(QStringLiteral("ERROR - Unknown input data type for ANCOVA calculation!"));
    }
    // Has to follow the switch, because for volume data the input case has just set the box that
    // the grid is computed from.
    const AncovaGrid grid = ancovaGridFor(next, dataType, vertices);
    if (grid.nVox <= 0)
        return fail(QStringLiteral("ERROR - The ANCOVA's box holds no voxels!"));
    if (fromGlm && glmBetaMaps.size() < size_t(glm.betaOffset + glm.predictors) * size_t(grid.nVox))
        return fail(QStringLiteral("ERROR - The GLM's maps do not fit its box!"));
    // mapValues can hand back null for a mesh map, and data() of an empty volume map can be null
    // too, so this is checked before any voxel is read.
    if (!fromGlm)
        for (const float* m : maps.maps)
            if (!m)
                return fail(QStringLiteral("ERROR - A map of the ANCOVA input holds no values!"));
    // Index i names the same map in both lists: volume data that is not from a GLM can only come
    // from source 2, which adds the CMPs in order from 0.
    if (!fromGlm && dataType == FunctionalDataType::VTC)
        for (int i = 0; i < int(maps.maps.size()); ++i)
            if (CMPs[size_t(i)].cmpData.size() < size_t(grid.nVox))
                return fail(QStringLiteral("ERROR - A map of the ANCOVA input does not fit its box!"));
    glm.glmMaps = glmBetaMaps.data();

    AncovaRun run;
    run.threads = std::max(1, NrOfWorkerThreads);
    // A stop flag left set by an earlier computation would otherwise cancel this run at its first
    // check.
    clearStopComputations();
    // Events are processed first so that a click on Abort can arrive before the flags are read.
    run.cancelled = [&] {
        feedbackSink().processEvents();
        return g_StopComputations != 0 || (progress && progress->wasCanceled());
    };
    // Capped at 99, since 100 is kept for the end of the whole job, after the AVA file is written.
    run.progress = [&](int percent) {
        if (progress)
            progress->setValue(std::min(99, percent));
    };
    AncovaResult result;
    QString why;
    const AncovaRunStatus status = fromGlm ? computeAncovaMaps(next, glm, grid.nVox, run, result, why)
                                           : computeAncovaMaps(next, maps, grid.nVox, run, result, why);
    // Cancelling is the user's own choice, so it returns false without a message.
    if (status == AncovaRunStatus::Cancelled) {
        if (progress)
            progress->setValue(100);
        return false;
    }
    if (status != AncovaRunStatus::Done)
        return fail(why);
    if (result.leftOutVoxels > 0) {
        const bool surface = dataType == FunctionalDataType::MTC;
        showInfoMessageBox(QStringLiteral("INFO: %1 %2 left out of the ANCOVA: a subject's value there is 0 (not "
                                          "fitted) or not a number.")
                               .arg(result.leftOutVoxels)
                               .arg(result.leftOutVoxels == 1 ? (surface ? "vertex was" : "voxel was")
                                                              : (surface ? "vertices were" : "voxels were")));
    }
    // The run reports the design type it used, which replaces the requested one; the branches
    // below go by the reported type as well.
    next.ancovaDesignType = result.designType;
    next.ancovaMaps = std::move(result.maps);
    if (result.designType == kAncovaRegression) {
        next.ancovaCovariateGroupMeans = std::move(result.covariateGroupMeans);
        next.ancovaInverseXtX = std::move(result.inverseXtX);
    }
    if (result.designType == kAncovaCovariatesOnly)
        next.ancovaCovariateIndex = 0;
    next.ancovaTestType = 1;
    // Written from next before the document changes: if the file cannot be written, the computed
    // maps are discarded along with next.
    if (!writeAvaFile(next.ancovaFileName, next, dataType, vertices, why))
        return fail(why);
    next.ancovaFileVersion = 2;
    static_cast<ANCOVAState&>(*this) = std::move(next);
    if (progress)
        progress->setValue(100);
    return true;
}

// Turns the chosen test into a map, added to the mesh for MTC or to the document's volume maps
// otherwise. Does nothing before an ANCOVA has been computed or loaded.
void CerebrixZnDoc::overlayANCOVA(int dataType, SurfaceMesh* mesh, int minSubjectsForRFXFDR)
{
    if (ancovaMaps.empty())
        return;
    if (dataType == FunctionalDataType::MTC) {
        const AncovaSurfaceAccess* s = ancovaSurfaceAccess();
        if (!s || !s->addMap || verticesOf(mesh) < 0) {
            showWarningMessageBox(kNoSurface);
            return;
        }
        AncovaOverlay o = buildAncovaOverlay(*this, verticesOf(mesh), true);
        ancovaTestType = o.testType;
        // A test name already entered is kept; only an empty one takes the built name.
        if (ancovaTestName.isEmpty())
            ancovaTestName = o.name;
        float threshold = 0.0f;
        try {
            if (fdrEnabled &&
                ancovaSurfaceFDRThreshold(o.values, o.mapType, o.df1, o.df2, fdrQ, fdrIndependent, threshold)) {
                o.lower = threshold;
                // Keeps the upper bound at least 1 above the new lower one: a threshold of 9.5
                // lifts an upper bound of 8 to 10.5, while 12 stays.
                o.upper = std::max(o.upper, threshold + 1.0f);
            }
        } catch (const std::bad_alloc&) {   // the map is shown without an FDR threshold
            showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for FDR computation!"));
        }
        s->addMap(mesh, o.values, o.mapType, o.name, o.df1, o.df2, o.lower, o.upper);
        clearRfxOverlay(*this);
        return;
    }
    const AncovaGrid grid = ancovaGridFor(*this, FunctionalDataType::VTC, -1);
    AncovaOverlay o = buildAncovaOverlay(*this, grid.nVox, false);
    ancovaTestType = o.testType;
    if (ancovaTestName.isEmpty())
        ancovaTestName = o.name;
    // Outside add mode, or with no maps yet, the new map takes the place of all volume maps;
    // otherwise it is appended.
    const bool replaces = !cmpAddMode || cmpNrOfMaps == 0 || CMPs.empty();
    // Created before the maps are touched and completed by made() once the new map is filled. The
    // early returns below leave without calling made().
    ModelContrastMaps contrast(*this, ancovaModelStamp(*this), replaces);
    if (replaces) {
        if (!freeCMPsMemory())
            return;   // the user kept the maps
        // Only after the old maps are given up may the box change, as they were laid out in the
        // old one.
        cmpXStart = ancovaXStart, cmpXEnd = ancovaXEnd, cmpYStart = ancovaYStart, cmpYEnd = ancovaYEnd;
        cmpZStart = ancovaZStart, cmpZEnd = ancovaZEnd, cmpResolution = ancovaResolution;
        if (!allocateCMPsMemory1(1, 0, 0))
            return;
        allocateCMPsMemory2();
    } else {
        reallocateCMPMemory(1);
    }
    // The new map is the last one in both cases, provided the allocation calls have already
    // updated cmpNrOfMaps.
    const int index = cmpNrOfMaps - 1;
    VolumeMapNR& m = CMPs[size_t(index)];
    m.cmpData.assign(o.values.begin(), o.values.end());
    // Names end up with at most 100 characters: one of 130 is cut to 99 plus a space.
    m.cmpMapName = o.name.size() > 100 ? o.name.left(99) + QLatin1Char(' ') : o.name;
    m.cmpLUTFileName = QStringLiteral("<default>");
    m.cmpMapType = o.mapType;
    m.cmpThreshMin = o.lower;
    m.cmpThreshMax = o.upper;
    m.cmpDF1 = o.df1;
    m.cmpDF2 = o.df2;
    // An F value is never negative, so F maps get a different display setting from the other map
    // types.
    m.cmpShowPosNeg = o.mapType == kMapTypeF ? 1 : 3;
    m.cmpClusterSize = 4;
    m.cmpClusterCheck = false;
    m.cmpFDRNrOfPValues = 0;
    m.cmpUseMapColors = false;
    m.cmpUseFDR = false;
    // The table call stands first in the condition, so the FDR table is requested even with too
    // few subjects; the subject count only decides whether it sets the threshold.
    if (computeFDRThresholdTableCMP(index) && ancovaNrOfSubjects >= minSubjectsForRFXFDR) {
        m.cmpUseFDR = true;
        m.cmpFDRLevelIndex = 1;
        if (m.cmpFDRNrOfLevels > 1 && m.cmpFDRTable.size() > 4) {
            m.cmpThreshMin = m.cmpFDRTable[4];
            // If the FDR threshold passes the upper bound, the range is reopened: a lower bound of
            // 5.2 over an upper one of 4 gives 6.2.
            if (m.cmpThreshMax < m.cmpThreshMin)
                m.cmpThreshMax = m.cmpThreshMin + 1.0f;
        }
    }
    contrast.made();
    cmpNrOfShownMaps = 1;
    cmpShownMaps = {index};
    clearRfxOverlay(*this);
    // Sent last, so that listeners find the finished map, its thresholds and the list of shown
    // maps in place.
    emitVolumeMapsChangedSignal();
}
