/*
 * Aligns cortex spheres either one by one to a given target or as a group to their own average.
 * Both runs walk the smoothing levels from 3 down to 0, take forces and iterations for a level
 * from the scene's parameter table and start the engine through morphAtLevel(). The group run
 * keeps its progress in files: a sphere is loaded, aligned and saved under the same name, and the
 * next average is computed from those saved spheres. Meshes, morphing parameters and spherical
 * maps are shared through the scene, so loading, centring and setting parameters must come before
 * the engine starts.
 */
#include "surface/alignment/alignment_runs.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/alignment_scene.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/scene_sphere_mapping.h"
#include "surface/alignment/sphere_maps.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/morphing/flattening_cuts.h"
#include "surface/scene/surface_scene.h"

#include <QDir>
#include <QFileInfo>

#include <new>

namespace {

struct LevelParameters
{
    float alignForce = 0, smoothForce = 0;
    int iterations = 0, updates = 0;
};

// The table holds four values in a row per level, so level 3 starts at index 12. Iterations and
// updates are stored as numbers of the table's type and converted to int here.
LevelParameters levelParameters(const GroupAlignParameters& p, int level)
{
    const size_t b = size_t(4 * level);
    return {p[b + kAlignForce], p[b + kSmoothForce], int(p[b + kIterations]), int(p[b + kUpdates])};
}

// The display the runs use: source and target blended, not the target alone.
void setAlignmentDisplay(SurfaceScene& scene)
{
    // Switches off step saving that an earlier run may have left on.
    scene.morphing.saveSteps = false;
    SurfaceMapService& maps = SurfaceMapService::of(scene);
    maps.blendSphereMapsWithSMPs = true;
    maps.showSphereMaps = false;
}

// Shows map `level` on mesh 0, compares it with target map level + 1 and
// runs the engine; false when the run was cancelled or could not run.
bool morphAtLevel(AlignmentSceneOps& ops, int level)
{
    SurfaceScene& scene = ops.scene();
    if (!scene.current())
        return true;
    // The list of shown maps is replaced by this single entry, so exactly one source map is
    // selected.
    if (SurfaceMapSet* set = surfaceMapsOf(scene.meshes[0]))
        set->smpShownMaps.assign(1, level);
    // Source maps are counted from 0 and the target selection from 1: level 3 selects target map
    // 4.
    scene.morphing.selectedTargetMap = level + 1;
    ops.updateMapDisplay();
    return ops.startMorphing();
}

void setForces(SurfaceScene& scene, const LevelParameters& l)
{
    scene.morphing.alignmentForce = l.alignForce;
    scene.morphing.smoothingForce = l.smoothForce;
}

// Shows the message itself, so callers just return their failure value.
bool saveAlignedSphere(AlignmentSceneOps& ops, const QString& name)
{
    if (ops.saveMesh(name, true))
        return true;
    showWarningMessageBox(QStringLiteral("ERROR: Could not save the aligned sphere \"%1\".").arg(name));
    return false;
}

}  // namespace

QString folderAboveOf(const QString& file)
{
    QDir dir = QFileInfo(file).absoluteDir();
    // For "/data/s1/a.smp" the result is "/data". A failed cdUp() leaves the folder unchanged,
    // which gives the file's own folder at the root.
    dir.cdUp();
    return dir.absolutePath();
}

AlignmentRunResult alignEachSourceToTarget(AlignmentSceneOps& ops)
{
    SurfaceScene& scene = ops.scene();
    AlignmentState& a = alignmentStateOf(scene);
    // A copy, so the loop does not depend on the list in the scene staying the same during the
    // runs.
    const QStringList files = a.groupAlignmentFiles;
    if (files.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO - A minimum of one source file is required in the source group list"));
        return AlignmentRunResult::TooFewEntries;
    }
    setAlignmentDisplay(scene);
    for (const QString& entry : files) {
        // A fresh sphere per entry keeps the alignment of one source from becoming the start of
        // the next.
        if (!ops.createSphere(standardSphereTriangles(a), 80.0f, false))
            return AlignmentRunResult::Failed;
        // The alignment term needs the new sphere's own centre and radius.
        centerMorphedHemisphere(scene.current(), scene.morphing);
        if (!ops.loadSMPs(entry))
            return AlignmentRunResult::Failed;
        ops.meshesChanged();
        // The mesh is not reloaded between levels, so each level continues from the shape the
        // previous one reached.
        for (int level = 3; level >= 0; --level) {
            const LevelParameters l = levelParameters(a.groupAlignParameters, level);
            setForces(scene, l);
            scene.morphing.nrOfMorphingIterations = l.iterations;
            if (!morphAtLevel(ops, level))
                return AlignmentRunResult::Cancelled;
        }
        // Saved after the last level; a cancelled entry leaves no new sphere, while entries
        // finished before it keep their files.
        const QString sphere = pairAlignedSphereName(entry, a.sphereMapsFileName);
        if (!saveAlignedSphere(ops, sphere))
            return AlignmentRunResult::Failed;
        showBusyCursor();
        const bool written = createAndSaveSSMFile(ops, sphere);
        hideBusyCursor();
        if (!written)
            return AlignmentRunResult::Failed;
    }
    return AlignmentRunResult::Completed;
}

AlignmentRunResult alignGroupOfSpheres(AlignmentSceneOps& ops, bool continueFromAligned)
{
    SurfaceScene& scene = ops.scene();
    AlignmentState& a = alignmentStateOf(scene);
    const QStringList files = a.groupAlignmentFiles;
    const int n = int(files.size());
    if (n < 2) {
        showInfoMessageBox(QStringLiteral("INFO - A minimum of two files is required for group alignment"));
        return AlignmentRunResult::TooFewEntries;
    }
    showLogTab();
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("/* STARTING GROUP ALIGNMENT:"));
    setAlignmentDisplay(scene);
    // False for the first average at most: the standard sphere is then saved as the start of every
    // entry. After that the saved spheres are loaded, or the progress would be lost.
    bool loadAligned = continueFromAligned;
    for (int level = 3; level >= 0; --level) {
        const LevelParameters l = levelParameters(a.groupAlignParameters, level);
        setForces(scene, l);
        appendLogLine(QStringLiteral("Smooth Level: %1").arg(level + 1));
        // The markers start at %2 because arg() replaces the lowest numbers present: the two
        // strings fill %2 and %3, and the iteration count then fills %4.
        appendLogLine(QStringLiteral("Align Force: %2  Smooth Force: %3  Nr of Iterations: %4")
                          .arg(QString::number(double(l.alignForce), 'g', 6),
                               QString::number(double(l.smoothForce), 'g', 6))
                          .arg(l.iterations));
        // A level with 0 updates is skipped, which also keeps the division by l.updates below from
        // being reached with zero.
        for (int step = 0; step < l.updates; ++step) {
            appendLogLine(QStringLiteral("  Updating group average curvature map"));
            appendLogLine(QStringLiteral(" "));
            processPendingEvents();
            showBusyCursor();
            // Computed once before the inner loop, so all entries of a step are aligned to the
            // same average and their order does not matter for the target.
            const bool averaged = computeAveragePMPForGroupOfSpheresAlignment(ops, 4, level, loadAligned, true, step);
            hideBusyCursor();
            if (!averaged)
                return AlignmentRunResult::Failed;
            loadAligned = true;
            appendLogLine(QStringLiteral("  Step %1 / %2").arg(step + 1).arg(l.updates));
            for (int i = 0; i < n; ++i) {
                appendLogLine(QStringLiteral("    Aligning file %1 / %2...").arg(i + 1).arg(n));
                const QString sphere = groupAlignedSphereName(files[i]);
                if (!ops.loadMesh(sphere) || !ops.loadSMPs(files[i]))
                    return AlignmentRunResult::Failed;
                ops.meshesChanged();
                // Repeated for every loaded sphere, since the engine needs the centre and radius
                // of the mesh it is about to move.
                centerMorphedHemisphere(scene.current(), scene.morphing);
                // The level's iterations are shared out over its updates with integer division:
                // 500 iterations in 3 updates give 166 per step, 498 in all.
                scene.morphing.nrOfMorphingIterations = l.iterations / l.updates;
                if (!morphAtLevel(ops, level)) {
                    appendLogLine(QStringLiteral("Group alignment has been cancelled */"));
                    appendLogLine(QStringLiteral(" "));
                    return AlignmentRunResult::Cancelled;
                }
                // Overwrites the sphere loaded above; the next average and the next step read this
                // file.
                if (!saveAlignedSphere(ops, sphere))
                    return AlignmentRunResult::Failed;
            }
        }
    }
    appendLogLine(QStringLiteral("Creating SSM Files..."));
    const bool written = createAndSaveGroupSSMFiles(ops, files);
    // Leaves the first entry's aligned sphere in the scene, whether or not the SSM files were
    // written.
    ops.loadMesh(groupAlignedSphereName(files[0]));
    if (!written) {
        appendLogLine(QStringLiteral("Group alignment: SSM files could not be written */"));
        return AlignmentRunResult::Failed;
    }
    appendLogLine(QStringLiteral("GROUP ALIGNMENT COMPLETED*/"));
    appendLogLine(QStringLiteral(" "));
    // The last average is dropped on success, and sphereMapsChanged() must follow so that the
    // scene learns of it. After a cancel or failure the maps are not cleared here.
    a.sphereMaps.clear();
    a.sphereMapsHelp.clear();
    a.gridMask.clear();
    sphereMapsChanged(scene);
    return AlignmentRunResult::Completed;
}

bool computeAveragePMPForGroupOfSpheresAlignment(AlignmentSceneOps& ops, int mapCount, int level, bool loadAligned,
                                                 bool save, int step)
{
    SurfaceScene& scene = ops.scene();
    AlignmentState& a = alignmentStateOf(scene);
    const QStringList files = a.groupAlignmentFiles;
    const int n = int(files.size());
    // Also protects the later indexing by `level` and the access to files[0].
    if (n < 2 || level < 0 || level >= mapCount)
        return false;
    // Allocates zeroed grids for all maps, though just grid `level` is summed; running out of
    // memory becomes a message and a false result.
    try {
        a.sphereMapsHelp.assign(size_t(mapCount), SphereGrid(size_t(kSphereGridCells), 0.0f));
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("Insufficient memory!"));
        return false;
    }
    if (!loadAligned) {
        if (!ops.createSphere(standardSphereTriangles(a), 80.0f, false))
            return false;
        // The view is turned when the first path holds "_RH_" in exactly this case; the other
        // paths are not looked at.
        if (files[0].contains(QLatin1String("_RH_")))
            ops.setViewpointRotation(220, 180);
    }
    SphereGrid& sum = a.sphereMapsHelp[size_t(level)];
    for (const QString& entry : files) {
        const QString sphere = groupAlignedSphereName(entry);
        // Without loadAligned, the standard sphere created above is still in the scene and is
        // saved under each entry's name. These files are what the group run loads afterwards.
        if (loadAligned ? !ops.loadMesh(sphere) : !saveAlignedSphere(ops, sphere))
            return false;
        if (!ops.loadSMPs(entry))
            return false;
        // Without a current mesh the number of maps counts as 0, which ends in the message below.
        const int maps = scene.current() ? nrOfSurfaceMaps(*scene.current()) : 0;
        if (maps < level + 1) {
            showWarningMessageBox(QStringLiteral("ERROR: The surface maps \"%1\" hold %2 maps; smoothing level %3 "
                                                 "needs %4.")
                                      .arg(entry)
                                      .arg(maps)
                                      .arg(level + 1)
                                      .arg(level + 1));
            return false;
        }
        if (!fillSphereMapFromSMPs(scene))
            return false;
        // Fetched after the fill, which writes this entry's resampled values; the sum has to be
        // kept in a separate grid because the next entry fills sphereMaps again.
        const SphereGrid& g = a.sphereMaps[size_t(level)];
        for (size_t c = 0; c < sum.size(); ++c)
            sum[c] += g[c];
    }
    // Just this grid becomes the mean; the others stay as the last entry's fill left them. A cell
    // with sum 0.6 over 3 entries becomes 0.2.
    SphereGrid& target = a.sphereMaps[size_t(level)];
    for (size_t c = 0; c < sum.size(); ++c)
        target[c] = sum[c] / float(n);
    sphereMapsChanged(scene);
    if (save) {
        // Level 3 and step 0 give "AveragePMP-4-1.pmp".
        const QString name = combinePathAndFileName(folderAboveOf(files[0]),
                                                    QStringLiteral("AveragePMP-%1-%2.pmp").arg(level + 1).arg(step + 1));
        if (!saveSphericalCoordinateMaps(scene, name))
            return false;
    }
    return true;
}
