#pragma once
// The automatic segmentation run without its windows: from the options it
// filters, fills the ventricles, masks the brain, finds the cut between grey
// and white matter, segments and smooths the white matter, splits it into
// hemispheres, removes bridges and writes white- and grey-matter volumes and
// meshes per hemisphere beside the input file. The windows around it (slice
// view redraw, events, the cut question, the 3D view) come through a host.
// Work files live in a temporary folder removed at the end; every end clears
// the stop and event flags; a normal end reloads the input volume, so a run
// over edits no file holds asks first what the document's close asks.
//
//   AutoSegmentationRun run(host, options);
//   AutoSegmentationResult r = run.run(doc);

#include "anatomy/volume_view.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class CerebrixZnDoc;
class WorkerPool;
class ProgressDialogHandle;

struct AutoSegmentationOptions {
    bool sigmaFilter = true;
    int sigmaPasses = 10;
    int sigmaRange = 5;
    bool fillVentricles = true;
    bool applyBrainMask = true;
    QString brainMaskFile;
    bool acpcSpace = false;   // the TAL file's landmarks are loaded first
    QString talFile;
    bool findPeaks = true;
    bool peakToPeak = true;   // else the width method's cut
    float relativeCut = 0.5f;
    bool verifyCut = true;
    bool disconnectHemis = true;
    bool segmentWM = true;
    bool dilateWM = true;
    bool smoothWM = true;
    int smoothWMPasses = 5;
    bool removeBridgesLH = false;
    bool removeBridgesRH = false;
    bool createWMSRF = true;
    bool createGMSRF = false;
    bool reconstructLH = true;
    bool reconstructRH = true;
    // Where the run's work folder is made; empty: the system's temporary folder.
    QString workFolderParent;
    int threads = 1;   // worker threads of the run
};

// The settings of one mesh morphing.
struct MeshMorphSettings {
    int iterations = 0;
    double smoothingForce = 0.0;
    double volumeForce = 0.0;
    int volumeValue = 0;
    bool smoothingMode = true;
    int screenUpdatePeriod = 10;
    bool useMaxVertexMove = false;
    bool convexConcaveColors = false;
    bool operator==(const MeshMorphSettings&) const = default;
};
// A: smoothing; B: fit to the white matter; C: final smoothing.
MeshMorphSettings morphSettingsA();
MeshMorphSettings morphSettingsB();
MeshMorphSettings morphSettingsC();

// What the run asks of the windows around the document, and of its 3D view.
class AutoSegmentationHost
{
public:
    virtual ~AutoSegmentationHost() = default;
    virtual void redraw(CerebrixZnDoc& doc) = 0;
    virtual void processEvents() = 0;
    virtual void sleep(int ms) = 0;
    virtual void setTitle(const QString& title) = 0;
    // The cut drawn into the smoothed histogram plot.
    virtual void showCutLine(int cut) = 0;
    // The user's cut (shown clamped to 20..220); nothing when rejected.
    virtual std::optional<int> confirmCut(int estimate) = 0;
    // The plot no longer follows the cut.
    virtual void releaseHistogramPlot() = 0;
    // The document's 3D window, opened or brought forward; false without one.
    virtual bool openSurfaceView(CerebrixZnDoc& doc) = 0;
    // Before a run that will replace the meshes of the document's 3D window:
    // what closing the window would ask about them; false stops the run.
    virtual bool mayReplaceMeshes(CerebrixZnDoc&) { return true; }
    virtual void reconstructBoundary(CerebrixZnDoc& doc, int vertexCapacity) = 0;
    virtual void refreshWindow(CerebrixZnDoc& doc) = 0;
    virtual void morph(CerebrixZnDoc& doc, const MeshMorphSettings& settings) = 0;
    virtual bool saveMesh(CerebrixZnDoc& doc, const QString& fileName) = 0;
    // The run's progress dialog was made (placed and bound to the stop command by the GUI).
    virtual void progressStarted(ProgressDialogHandle&) {}
    virtual void hideTools() {}
    virtual void showTools() {}
};

struct AutoSegmentationResult {
    bool started = false;    // false: refused before anything changed
    bool completed = false;  // false after started: ended early
    int cut = 0;
    QString leftName, rightName;   // the last hemisphere files written
};

// The cut between grey and white matter: GM + r (WM - GM) in single
// precision, halves up, with peak-to-peak; else the width method's cut.
int estimateCutValue(int grey, int white, float relative, bool peakToPeak, int widthCut);

// One pass of the hemisphere propagation over the voxels of the half-open
// box: every voxel of volume 0 in the snapshot and not 0 in finalWM takes
// the label of the last centre (z, y, x ascending) in the box within its
// 3x3x3 block whose snapshot value is not 0. Reads the snapshot, writes the
// volume; the number of voxels changed.
long long propagateLabelsOnce(const VolumeU8& volume, const unsigned char* snapshot, const unsigned char* finalWM,
                              const int box[6], WorkerPool* pool);
// At most maxPasses passes, each from a fresh snapshot, until one changes
// nothing; afterPass (may be empty) runs after each pass that changed voxels.
int propagateHemisphereLabels(const VolumeU8& volume, const unsigned char* finalWM, const int box[6], int maxPasses,
                              WorkerPool* pool, const std::function<void()>& afterPass = {});

class AutoSegmentationRun
{
public:
    AutoSegmentationRun(AutoSegmentationHost& host, const AutoSegmentationOptions& options)
        : m_host(host), m_options(options)
    {
    }
    // The whole run on the document; the window shows before and after it.
    AutoSegmentationResult run(CerebrixZnDoc& doc);

private:
    AutoSegmentationHost& m_host;
    AutoSegmentationOptions m_options;
};
