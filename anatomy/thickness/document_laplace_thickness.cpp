// The document's cortical thickness measurement: the Laplace maps of its
// anatomical volume (laplace_thickness.h) become its native-resolution maps.
#include "anatomy/segmentation/document_views.h"
#include "anatomy/thickness/laplace_thickness.h"
#include "anatomy/thickness/thickness_names.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_busy.h"
#include "foundation/feedback.h"
#include "maps/map_store_ops.h"
#include "maps/map_type.h"
#include "preprocessing/worker_pool.h"

#include <new>

namespace {

void setColors(VolumeMapNR& m, MapColor posMin, MapColor posMax, MapColor negMin, MapColor negMax)
{
    m.cmpColorPosMin = posMin;
    m.cmpColorPosMax = posMax;
    m.cmpColorNegMin = negMin;
    m.cmpColorNegMax = negMax;
}

// Names, thresholds and colours of the five maps.
void giveLaplaceMapSettings(std::vector<VolumeMapNR>& maps)
{
    // The order matches result.maps, whose entries are moved into the store by the same index.
    const char* names[] = {"Gradient X", "Gradient Y", "Gradient Z", "Laplace Smoothed", "Cortical Thickness"};
    for (size_t i = 0; i < maps.size() && i < 5; ++i)
        maps[i].cmpMapName = QLatin1String(names[i]);
    const MapColor black{0, 0, 0};
    const MapColor gradient[3] = {{0, 255, 0}, {0, 0, 255}, {255, 0, 0}};
    for (size_t i = 0; i < 3; ++i) {
        VolumeMapNR& m = maps[i];
        m.cmpThreshMin = 0.01f;
        m.cmpThreshMax = 0.7f;
        // Positive and negative values share one colour pair, so the colours show how strong a
        // gradient component is but not its sign.
        setColors(m, black, gradient[i], black, gradient[i]);
        m.cmpUseMapColors = true;
        m.cmpOpacity = -1.0f;
    }
    VolumeMapNR& potential = maps[kLaplaceSmoothed];
    potential.cmpThreshMin = 50.1f;
    potential.cmpThreshMax = 150.0f;
    setColors(potential, {1, 1, 11}, {245, 245, 255}, {100, 0, 0}, {100, 0, 0});
    potential.cmpUseMapColors = true;
    VolumeMapNR& thickness = maps[kCorticalThickness];
    thickness.cmpMapType = kMapTypeThickness;
    thickness.cmpThreshMin = 0.5f;
    thickness.cmpThreshMax = 5.0f;
    setColors(thickness, {0, 0, 255}, {255, 255, 128}, {100, 0, 0}, {100, 0, 0});
    // The only one of the five with its map colours off; it names a colour table file instead.
    thickness.cmpUseMapColors = false;
    thickness.cmpOpacity = 1.0f;
    thickness.cmpShowPosNeg = 1;
    thickness.cmpLUTFileName = thicknessColorTableFile();
}

}  // namespace

// Measures into a local result and touches the stored maps only once the status is Done, so a
// stop, absent grey matter or lack of memory during the measurement leaves the earlier maps in
// place. An invalid volume and a stop return false without a message.
bool CerebrixZnDoc::createCortexThicknessVMPUsingLaplaceApproach(bool trilinear)
{
    const VolumeU8 volume = anatomicalVolume(*this);
    if (!volume.valid())
        return false;
    DocumentBusyScope busy(this);
    std::unique_ptr<ProgressDialogHandle> progress = newSimpleProgressDialog(
        QStringLiteral(" Measuring Cortical Thickness..."), QStringLiteral(" Abort "), 100, nullptr,
        QStringLiteral("progress"), true);
    progress->setValue(1);
    processPendingEvents();
    // The caller's setting is kept and put back below, since it may already have been true.
    const bool processEvents = g_ProcessEvents;
    g_ProcessEvents = true;
    // Events are handled before the answer, so a press of Abort can be noticed in the same step;
    // true asks the measurement to stop.
    const LaplaceProgress step = [&](int value) {
        progress->setValue(value);
        processPendingEvents();
        return g_StopComputations != 0 || progress->wasCanceled();
    };
    LaplaceThicknessMaps result;
    LaplaceStatus status = LaplaceStatus::NoMemoryForLaplace;
    try {
        // The pool is built inside the try as well, so a bad_alloc from it ends in the same status
        // as one from the measurement.
        WorkerPool pool(NrOfWorkerThreads);
        status = measureLaplaceThickness(volume, VoxelSizeX, trilinear, &pool, step, result);
    } catch (const std::bad_alloc&) {
        status = LaplaceStatus::NoMemoryForLaplace;
    }
    // Runs for every status, ahead of the returns below, so that a stop request does not carry
    // over into a later computation and the dialog is gone before a message appears.
    g_ProcessEvents = processEvents;
    clearStopComputations();
    progress.reset();
    switch (status) {
    case LaplaceStatus::Done:
        break;
    case LaplaceStatus::Stopped:
        return false;
    case LaplaceStatus::NoGreyMatter:
        showWarningMessageBox(kNoGreyMatterMessage);
        return false;
    case LaplaceStatus::NoMemoryForList:
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory for GM voxel list!"));
        return false;
    case LaplaceStatus::NoMemoryForLaplace:
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory for Laplace calculation!"));
        return false;
    }
    // The measured maps replace the store only now.
    if (!freeCMPsMemory())
        return false;
    cmpResolution = 1;
    cmpXStart = result.box.xStart, cmpXEnd = result.box.xEnd;
    cmpYStart = result.box.yStart, cmpYEnd = result.box.yEnd;
    cmpZStart = result.box.zStart, cmpZEnd = result.box.zEnd;
    // The earlier maps have been freed by now, so a failure here cannot return to them.
    if (!allocateCMPsMemory1(5, 0, 0))
        return false;
    // Moved rather than copied, as result is not read again after this loop.
    for (size_t i = 0; i < 5; ++i)
        CMPs[i].cmpData = std::move(result.maps[i]);
    giveLaplaceMapSettings(CMPs);
    return true;
}
