/*
 * Segments the white matter of a 256 x 256 x 256 volume in the document itself, splits it into
 * hemispheres and, on request, makes grey matter volumes and surface meshes. Run::go checks the
 * preconditions, then calls the stages in order; a stage returning false ends the run early
 * through Run::end. The stages hand data on through the document's voxels, the copies A and B and
 * two files in a temporary folder. Labels above 225 mark segments among the intensities: 240 is
 * undivided white matter, 227 and 234 are the two hemispheres. Only the label propagation is
 * spread over a worker pool here.
 */
#include "volumetools/auto_segmentation_run.h"

#include "anatomy/topology/bridge_removal.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_busy.h"
#include "document/modified_document_question.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/worker_pool.h"
#include "volumetools/volume_tools_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>

// First smoothing of a freshly reconstructed mesh, for white and grey matter alike. The cast keeps
// the float's value, about 0.1000000015; a plain 0.1 would pass a slightly different number.
MeshMorphSettings morphSettingsA()
{
    return {80, double(0.1f), 0.0, 100, true, 10, false, false};
}

// Applied to white matter meshes only, after settings A and before settings C.
MeshMorphSettings morphSettingsB()
{
    return {40, double(0.1f), double(0.1f), 200, false, 10, false, false};
}

// Last morph of a white matter mesh; it differs from settings A only in its second value.
MeshMorphSettings morphSettingsC()
{
    return {80, double(0.07f), 0.0, 100, true, 10, false, false};
}

// Without peakToPeak the given widthCut is returned unchanged. Otherwise the cut lies the fraction
// relative of the way from grey to white, rounded half up: grey 100, white 150 and 0.25 give
// 112.5, hence 113.
int estimateCutValue(int grey, int white, float relative, bool peakToPeak, int widthCut)
{
    if (!peakToPeak)
        return widthCut;
    const float product = relative * float(white - grey);
    return int(std::floor(float(grey) + product + 0.5f));
}

// One pass of growth over the 26 neighbours. The snapshot must hold the volume as it was before
// the pass: labels are read from it and written to the volume, and a voxel is written only by the
// slab that owns it. The result therefore does not depend on how the slabs are divided. Returns
// the number of voxels labelled; 0 means that nothing more can change.
long long propagateLabelsOnce(const VolumeU8& volume, const unsigned char* snapshot, const unsigned char* finalWM,
                              const int box[6], WorkerPool* pool)
{
    const int dx = volume.dimX, dy = volume.dimY, dz = volume.dimZ;
    // Centres visited: the half-open box within the volume.
    const int cx0 = std::max(box[0], 0), cx1 = std::min(box[1], dx);
    const int cy0 = std::max(box[2], 0), cy1 = std::min(box[3], dy);
    const int cz0 = std::max(box[4], 0), cz1 = std::min(box[5], dz);
    if (cx0 >= cx1 || cy0 >= cy1 || cz0 >= cz1)
        return 0;
    // Voxels reached: one further on every side.
    const int nx0 = std::max(cx0 - 1, 0), nx1 = std::min(cx1 + 1, dx);
    // Box ends 40 and 200 give centres 40..199 and reached voxels 39..200.
    const int ny0 = std::max(cy0 - 1, 0), ny1 = std::min(cy1 + 1, dy);
    const int nz0 = std::max(cz0 - 1, 0), nz1 = std::min(cz1 + 1, dz);
    const size_t sx = 1, sy = size_t(dx), sz = size_t(dx) * size_t(dy);
    std::atomic<long long> changed{0};
    auto slab = [&](int first, int end) {
        long long local = 0;
        for (int z = nz0 + first; z < nz0 + end; ++z) {
            // Neighbours are clipped to the centres, so a label just outside the box does not
            // spread, although voxels there can receive one.
            const int za = std::max(z - 1, cz0), zb = std::min(z + 1, cz1 - 1);
            for (int y = ny0; y < ny1; ++y) {
                const int ya = std::max(y - 1, cy0), yb = std::min(y + 1, cy1 - 1);
                for (int x = nx0; x < nx1; ++x) {
                    const size_t i = size_t(z) * sz + size_t(y) * sy + size_t(x) * sx;
                    // Existing labels are never overwritten, and labels stay within the final
                    // white matter.
                    if (snapshot[i] != 0 || finalWM[i] == 0)
                        continue;
                    const int xa = std::max(x - 1, cx0), xb = std::min(x + 1, cx1 - 1);
                    // The last centre visited is the highest index: search downwards.
                    unsigned char label = 0;
                    // When both hemispheres touch a voxel, the neighbour with the highest z
                    // decides, then y, then x: 227 at z + 1 beats 234 at z. Changing the loop
                    // order would move the border between the labels.
                    for (int cz = zb; cz >= za && !label; --cz)
                        for (int cy = yb; cy >= ya && !label; --cy) {
                            const unsigned char* row = snapshot + size_t(cz) * sz + size_t(cy) * sy;
                            for (int cx = xb; cx >= xa; --cx)
                                if (row[cx]) {
                                    label = row[cx];
                                    break;
                                }
                        }
                    if (label) {
                        volume.data[i] = label;
                        ++local;
                    }
                }
            }
        }
        // Each slab adds its count once, which keeps the shared counter out of the voxel loop.
        changed += local;
    };
    // Slabs receive offsets from 0, which is why the lambda adds nz0.
    runOnPool(pool, nz1 - nz0, slab, 8);
    return changed.load();
}

// Returns the passes made, including a last one that changed nothing; afterPass is not called for
// that one. Three growing passes and a quiet one return 4 after three callbacks.
int propagateHemisphereLabels(const VolumeU8& volume, const unsigned char* finalWM, const int box[6], int maxPasses,
                              WorkerPool* pool, const std::function<void()>& afterPass)
{
    std::vector<unsigned char> snapshot(volume.voxels());
    int passes = 0;
    for (int pass = 0; pass < maxPasses; ++pass) {
        // A fresh copy for each pass limits growth to one voxel per pass, so maxPasses also bounds
        // the distance a label can travel.
        std::copy(volume.data, volume.data + volume.voxels(), snapshot.begin());
        ++passes;
        if (propagateLabelsOnce(volume, snapshot.data(), finalWM, box, pool) == 0)
            break;
        if (afterPass)
            afterPass();
    }
    return passes;
}

namespace {

const QString kInsufficientMemory = QStringLiteral("ERROR: Insufficient memory!");

// Fills v with n zeros. Running out of memory becomes a message and false, so the run can still
// end through end() instead of leaving by an exception.
bool allocate(std::vector<unsigned char>& v, size_t n)
{
    try {
        v.assign(n, 0);
        return true;
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kInsufficientMemory);
        return false;
    }
}

// One run's state: the document, the progress dialog, the work volumes and files.
class Run
{
public:
    // Host, options and document are held by reference and must outlive the object. The busy scope
    // covers its whole lifetime. QTemporaryDir replaces the XXXXXX with a unique ending and
    // removes the folder with its files when the object is destroyed.
    Run(AutoSegmentationHost& host, const AutoSegmentationOptions& o, CerebrixZnDoc& doc)
        : h(host), opt(o), d(doc), busy(&doc),
          work(o.workFolderParent.isEmpty() ? QDir::temp().filePath(QStringLiteral("cxzn_autoseg_XXXXXX"))
                                            : QDir(o.workFolderParent).filePath(QStringLiteral("cxzn_autoseg_XXXXXX")))
    {
    }

    AutoSegmentationResult go();
    // The end reloads the input from its file: edits no file holds get the
    // close's question first; false (cancelled, or the save failed) starts nothing.
    bool mayReloadInput();

private:
    int dx() const { return d.dimX(); }
    int dy() const { return d.dimY(); }
    int dz() const { return d.DimZ; }
    void whole(int value, int low, int high) { d.markVoxelsInIntensityRange(value, low, high, 0, dx() - 1, 0, dy() - 1, 0, dz() - 1); }
    void widenedRange(int value, int low, int high)
    {
        d.markVoxelsInIntensityRange(value, low, high, wide[0], wide[1], wide[2], wide[3], wide[4], wide[5]);
    }
    void smoothWide() { d.smoothBorder(235, 100, 240, 0.55f, wide[0], wide[1], wide[2], wide[3], wide[4], wide[5]); }
    void prepareWide() { d.prepareBorderReconstruction(240, 100, 255, wide[0], wide[1], wide[2], wide[3], wide[4], wide[5]); }
    void cross(int x, int y, int z)
    {
        d.CrossX = float(x);
        d.CrossY = float(y);
        d.CrossZ = float(z);
    }
    // Takes no seed: callers place it with cross() beforehand, and repeated calls reuse the last
    // one.
    void grow(int mark, int low, int high, const int b[6])
    {
        d.growRegion(mark, low, high, b[0], b[1], b[2], b[3], b[4], b[5], nullptr, 1, 225);
    }
    void redraw() { h.redraw(d); }
    void title(const QString& t)
    {
        h.setTitle(t);
        h.processEvents();
    }
    // The progress test allows for a null pointer, as the dialog exists only between its creation
    // in go() and its release in end().
    bool cancelled() const { return g_StopComputations != 0 || (progress && progress->wasCanceled()); }
    // False: the run ends early.
    bool checkpoint(int v)
    {
        // Events are processed before the test so that a click on Abort already waiting in the
        // queue counts. The progress dialog must exist.
        progress->setValue(v);
        h.processEvents();
        return !cancelled();
    }
    bool save(const QString& name)
    {
        return d.saveAs(name, true);
    }
    bool read(const QString& name) { return d.readVMR(name, true, false); }

    bool stagesToWhiteMatter();
    bool separateHemispheres();
    bool removeBridges();
    bool whiteMatterMesh(bool left);
    bool greyMatter();
    // The boundary reconstructed and saved as mesh, then smoothed (morph A).
    bool reconstructAndSmooth(const QString& mesh, int checkpointValue);
    AutoSegmentationResult end(bool completed);

    AutoSegmentationHost& h;
    const AutoSegmentationOptions& opt;
    CerebrixZnDoc& d;
    DocumentBusyScope busy;
    std::unique_ptr<ProgressDialogHandle> progress;
    QTemporaryDir work;
    QString input, base, sigmaMask, tempWM;
    // Set once this run has written tempWM; the dilation and the white matter meshes depend on
    // that file.
    bool whiteMatterSaved = false;
    int whole6[6] = {0, 0, 0, 0, 0, 0};
    int tal[6] = {0, 0, 0, 0, 0, 0};
    int wide[6] = {0, 0, 0, 0, 0, 0};
    // Copies of the document's voxels. A holds in turn the intensities, the final white matter,
    // the labelled white matter and the labelled grey matter; B holds the pre-split white matter
    // from stage 10 until separateHemispheres has used it.
    std::vector<unsigned char> A, B;
    int cut = 0;
    AutoSegmentationResult result;
};

// A return before result.started is set tells the caller that no stage ran. Every later exit must
// go through end(), which closes the progress dialog, resets the global flags and shows the tools
// again.
AutoSegmentationResult Run::go()
{
    // Preconditions: nothing changes when one fails.
    if (!QFileInfo(opt.brainMaskFile).isFile()) {
        showWarningMessageBox(
            QStringLiteral("INFO - Can not open the specified Brain Mask file: \"%1\".").arg(opt.brainMaskFile));
        return result;
    }
    if (opt.acpcSpace && !QFileInfo(opt.talFile).isFile()) {
        showWarningMessageBox(QStringLiteral("INFO - Can not open the specified TAL file: \"%1\".").arg(opt.talFile));
        return result;
    }
    // Probes, seeds and walls lie in the 256-voxel grid.
    if (dx() != 256 || dy() != 256 || dz() != 256 || d.VMRData.size() != size_t(256) * 256 * 256) {
        showWarningMessageBox(QStringLiteral(
            "INFO - The automatic segmentation works on volumes of 256 x 256 x 256 voxels in Talairach or AC-PC space."));
        return result;
    }
    // The cut value needs a white peak above the grey one. If the run is to find the peaks itself,
    // the same condition is tested in stage 9 instead.
    if (!opt.findPeaks && d.meanWhiteMatterPeak <= d.meanGreyMatterPeak) {
        showWarningMessageBox(QStringLiteral("INFO - No grey and white matter intensity peaks are known for this volume: "
                                             "let the run find them."));
        return result;
    }
    if (!work.isValid()) {
        showWarningMessageBox(QStringLiteral("ERROR: Could not create a folder for the work files."));
        return result;
    }
    // The run replaces the 3D window's mesh with each one it makes.
    const bool meshes = opt.disconnectHemis && (opt.reconstructLH || opt.reconstructRH) &&
                        (opt.createWMSRF || opt.createGMSRF);
    if (meshes && !h.mayReplaceMeshes(d))
        return result;
    if (!mayReloadInput())
        return result;
    // Comes after the questions because it loads the landmarks into the document.
    if (opt.acpcSpace && !d.loadTalairachLandmarks(opt.talFile))
        return result;
    result.started = true;

    h.hideTools();
    progress = newProgressDialog(QStringLiteral("  Auto Segmentation..."), QStringLiteral("Abort"), 100, nullptr,
                                 QStringLiteral("ProgressDlg"), true);
    h.progressStarted(*progress);
    progress->setValue(1);
    h.processEvents();
    // A stop request left from earlier would otherwise end the run at its first checkpoint.
    clearStopComputations();
    g_ProcessEvents = true;
    // Taken before the stages save and read under other names; end() needs it to reload the input,
    // and the output names are built from it.
    input = d.FileName;
    base = removeExtension(input);
    sigmaMask = QDir(work.path()).filePath(QStringLiteral("TempSigmaMask.vmr"));
    tempWM = QDir(work.path()).filePath(QStringLiteral("TempWM.vmr"));
    const int w[6] = {0, dx() - 1, 0, dy() - 1, 0, dz() - 1};
    std::copy(std::begin(w), std::end(w), whole6);
    const SegmentationBox t = talSpaceBox(d.landmarks());
    const int tb[6] = {t.minX, t.maxX, t.minY, t.maxY, t.minZ, t.maxZ};
    for (int i = 0; i < 6; ++i) {
        tal[i] = tb[i];
        // Even entries are lower ends and odd ones upper ends: a range of 50..200 becomes 40..210.
        wide[i] = tb[i] + (i % 2 ? 10 : -10);
    }

    if (!stagesToWhiteMatter())
        return end(false);
    if (opt.disconnectHemis) {
        if (!separateHemispheres() || !removeBridges())
            return end(false);
        // B has served its purpose once the hemispheres are apart; this gives back its 16 MB
        // before the meshes are made.
        B = {};
        if (opt.createWMSRF) {
            if (opt.reconstructLH && !whiteMatterMesh(true))
                return end(false);
            if (opt.reconstructRH && !whiteMatterMesh(false))
                return end(false);
        }
        if (opt.createGMSRF && !greyMatter())
            return end(false);
    }
    return end(true);
}

// Runs stages 4 to 12 and the smoothing, most of them optional, and leaves the result in the
// document's voxels. With disconnectHemis it also leaves the pre-split white matter in B, which
// separateHemispheres requires.
bool Run::stagesToWhiteMatter()
{
    // 4. Sigma filter.
    if (opt.sigmaFilter) {
        title(QStringLiteral("  Apply Sigma Filter..."));
        const int n = std::max(opt.sigmaPasses, 1);
        for (int i = 1; i <= opt.sigmaPasses; ++i) {
            // Checked ahead of each pass, so an abort takes effect between passes. Three passes
            // report 3, 6 and 10.
            if (!checkpoint(int(10.0f * float(i) / float(n))))
                return false;
            d.smoothGaussianVMR(true, 1, opt.sigmaRange, tal[0], tal[1], tal[2], tal[3], tal[4], tal[5]);
            redraw();
        }
    }
    if (!allocate(A, d.VMRData.size()))
        return false;

    // 5. Ventricles.
    if (opt.fillVentricles) {
        title(QStringLiteral("  Find and Fill Ventricles..."));
        // Walks along z at x = 140, y = 107 and returns the first position with an intensity of 49
        // or less. The two calls cover 125 down to 116 and 131 up to 140. If none is dark enough
        // the result is 128, a plane that neither grow box contains.
        auto probe = [&](int from, int step, int count) {
            for (int k = 0; k < count; ++k) {
                const int z = from + k * step;
                if (d.VMRData[(size_t(z) * dy() + 107) * dx() + 140] <= 49)
                    return z;
            }
            return 128;
        };
        cross(140, 107, probe(125, -1, 10));
        const int lower[6] = {0, dx() - 1, 95, 135, 88, 125};
        grow(242, 0, 60, lower);
        redraw();
        cross(140, 107, probe(131, 1, 10));
        const int upper[6] = {0, dx() - 1, 95, 135, 131, 168};
        grow(242, 0, 60, upper);
        redraw();
        for (int i = 0; i < 2; ++i) {
            d.expandSegmentation(242, 0, 225, whole6[0], whole6[1], whole6[2], whole6[3], whole6[4], whole6[5]);
            redraw();
        }
        h.sleep(2000);
        if (!checkpoint(15))
            return false;
    }

    // 6. Brain mask.
    if (opt.applyBrainMask) {
        title(QStringLiteral("  Apply Brain Mask..."));
        if (!tryOpen(opt.brainMaskFile)) {
            showWarningMessageBox(
                QStringLiteral("ERROR - Brain mask file \"%1\" not found in Cerebrix ZN folder !").arg(opt.brainMaskFile));
            return false;
        }
        d.intersectWithMask(opt.brainMaskFile, 226, 245);
        d.mergeWithMask(opt.brainMaskFile, 245, 245);
        redraw();
        h.sleep(2000);
        if (!checkpoint(20))
            return false;
    }

    // 7. Intensity peaks.
    if (opt.findPeaks) {
        title(QStringLiteral("  Find Intensity Peaks..."));
        if (!d.computeIntensityHistogrammInAxialTALSlices())
            return false;
        h.sleep(2000);
        if (!checkpoint(25))
            return false;
    }

    // 8. Masked intensities.
    std::copy(d.VMRData.begin(), d.VMRData.end(), A.begin());
    // A was copied just before, so it lacks what this call adds. Stage 10 puts A back into the
    // document, while greyMatter starts from the sigmaMask file saved here.
    d.addMarkedSegment(input, 242, 245);
    if (!save(sigmaMask))
        return false;
    redraw();
    if (!checkpoint(25))
        return false;
    if (!allocate(B, d.VMRData.size()))
        return false;

    // 9. Cut value.
    const int GM = d.meanGreyMatterPeak, WM = d.meanWhiteMatterPeak;
    // Tested here because the peaks may come from stage 7. The upper growth limit and the dilation
    // distance below rely on WM - GM being positive.
    if (WM <= GM) {
        showWarningMessageBox(QStringLiteral("ERROR: The white matter peak (%1) does not lie above the grey matter "
                                             "peak (%2); no segmentation is made.")
                                  .arg(WM)
                                  .arg(GM));
        return false;
    }
    cut = estimateCutValue(GM, WM, opt.relativeCut, opt.peakToPeak, d.whiteMatterCut);
    h.showCutLine(cut);
    if (opt.verifyCut) {
        // An empty answer keeps the estimate.
        if (const std::optional<int> chosen = h.confirmCut(cut))
            cut = *chosen;
        h.showCutLine(cut);
    }
    h.releaseHistogramPlot();
    result.cut = cut;
    // The upper limit lies three times as far above the white peak as the cut lies below it: WM
    // 150 and cut 125 give 225.
    const int high = WM + 3 * (WM - cut);

    // 10. Pre-split of the hemispheres.
    if (opt.disconnectHemis) {
        title(QStringLiteral("  Split hemispheres I ..."));
        cross(120, 94, 110);
        grow(240, cut, high, whole6);
        redraw();
        whole(0, 1, 225);
        // Clears a piece of the single plane z = 128, x 90..175 and y 90..150, to break the
        // connection between the hemispheres.
        d.markVoxelsInBoundingBox(0, 90, 175, 90, 150, 128, 128);
        redraw();
        for (int i = 0; i < 5; ++i) {
            smoothWide();
            redraw();
            h.processEvents();
        }
        // Brings the band 235..245 back to the one label 240 before the result is parked in B.
        whole(240, 235, 245);
        std::copy(d.VMRData.begin(), d.VMRData.end(), B.begin());
        // Stage 11 grows by intensity, so the intensities have to return before it starts.
        std::copy(A.begin(), A.end(), d.VMRData.begin());
        redraw();
        if (!checkpoint(30))
            return false;
    }

    // 11. White matter.
    if (opt.segmentWM) {
        title(QStringLiteral("  Mark white matter..."));
        cross(120, 94, 110);
        grow(240, cut, high, whole6);
        redraw();
        // Saved before the intensities are cleared, because the dilation in stage 12 reads this
        // file and compares intensities.
        if (!save(tempWM))
            return false;
        whiteMatterSaved = true;
        whole(0, 1, 225);
        h.sleep(1000);
        if (!checkpoint(35))
            return false;
    }

    // 12. Dilation, only of this run's white matter.
    if (opt.dilateWM && whiteMatterSaved) {
        title(QStringLiteral("  Dilate white matter..."));
        if (!read(tempWM))
            return false;
        whole(240, 226, 255);
        redraw();
        // WM - dist comes out as the grey matter peak: with peaks 100 and 150 the distance is 50
        // and the limit passed on is 100.
        const int dist = int(float(WM - GM) + 0.5f);
        d.dilateBorderAndCheckIntensity(240, WM - dist, 240, nullptr, 1, 225, nullptr, false, false, 3000000);
        whole(0, 1, 225);
        redraw();
        h.sleep(1000);
        if (!checkpoint(40))
            return false;
    }

    // 13. Smoothing.
    if (opt.smoothWM) {
        title(QStringLiteral("  Smooth WM boundary..."));
        for (int i = 0; i < opt.smoothWMPasses; ++i) {
            smoothWide();
            redraw();
            h.processEvents();
        }
        if (!checkpoint(50))
            return false;
    }
    return true;
}

// Labels the hemispheres in the pre-split white matter, where they are easier to separate, then
// lets the labels spread into the final white matter. Needs the final white matter in the document
// and the pre-split one in B. Leaves the labelled volume in both the document and A, and one saved
// file per hemisphere.
bool Run::separateHemispheres()
{
    title(QStringLiteral("  Split hemispheres..."));
    d.markVoxelsInBoundingBox(0, 90, 175, 90, 150, 128, 128);
    std::copy(d.VMRData.begin(), d.VMRData.end(), A.begin());   // the final white matter
    std::copy(B.begin(), B.end(), d.VMRData.begin());           // the pre-split white matter
    cross(120, 94, 108);
    grow(227, 235, 245, wide);
    redraw();
    h.processEvents();
    const int total = d.countMarkedVoxels(1, 245);
    // One hemisphere should hold about half of the voxels. If the region grown from one side takes
    // more than 80 percent, say over 800 of 1000, it has crossed the midline.
    const float limit = 0.8f * float(total);
    if (float(d.countMarkedVoxels(227, 227)) > limit) {
        showInfoMessageBox(QStringLiteral("INFO: Disconnecting hemispheres failed using preferred method.\n\n"
                                          "Now simply doing midsagittal cut\nPlease check whether result is acceptable!"));
        // The first attempt cuts the plane z = 128 from x = 90 on, the second all of it. Each
        // turns 227 back into 240 before growing again from the same seed; the second is made only
        // if the first still leaves too large a region.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            d.markVoxelsInBoundingBox(0, attempt == 1 ? 90 : 0, 255, 0, 255, 128, 128);
            widenedRange(240, 227, 227);
            grow(227, 235, 245, wide);
            redraw();
            h.processEvents();
            if (attempt == 1 && float(d.countMarkedVoxels(227, 227)) < limit)
                break;
        }
    }
    // The second seed lies beyond the plane z = 128, at 148 against 108 for the first.
    cross(120, 94, 148);
    grow(234, 235, 245, wide);
    // Whatever neither growth reached is removed, so that only 227 and 234 can spread.
    widenedRange(0, 235, 240);
    redraw();
    h.processEvents();

    // Propagation into the final white matter; upper ends of the box excluded.
    {
        WorkerPool pool(std::max(opt.threads, 1));
        // Holds a raw pointer into the document's voxels; nothing called from the callback may
        // resize or replace that storage while the propagation runs.
        const VolumeU8 v{d.VMRData.data(), dx(), dy(), dz()};
        propagateHemisphereLabels(v, A.data(), wide, 10, &pool, [&] {
            redraw();
            h.processEvents();
        });
    }
    std::copy(d.VMRData.begin(), d.VMRData.end(), A.begin());   // the labelled white matter

    // Removing 227 leaves label 234 as the left hemisphere. The right one is made the same way
    // from A with 234 removed.
    widenedRange(0, 227, 227);
    prepareWide();
    result.leftName = base + QStringLiteral("_LH_WM.vmr");
    if (!save(result.leftName))
        return false;
    std::copy(A.begin(), A.end(), d.VMRData.begin());
    widenedRange(0, 234, 234);
    prepareWide();
    result.rightName = base + QStringLiteral("_RH_WM.vmr");
    if (!save(result.rightName))
        return false;
    std::copy(A.begin(), A.end(), d.VMRData.begin());
    return checkpoint(50);
}

bool Run::removeBridges()
{
    if (!opt.removeBridgesLH && !opt.removeBridgesRH)
        return true;
    // The bridge removal owns 30 progress steps, shared equally when both sides are treated.
    const int share = opt.removeBridgesLH && opt.removeBridgesRH ? 15 : 30;
    const int GM = d.meanGreyMatterPeak, WM = d.meanWhiteMatterPeak;
    // Midway between the peaks, rounded half up: 100 and 151 give 126.
    const int threshold = int(float(WM + GM) * 0.5f + 0.5f);
    for (const bool left : {true, false}) {
        if (!(left ? opt.removeBridgesLH : opt.removeBridgesRH))
            continue;
        title(left ? QStringLiteral(" Removing Bridges - LH...") : QStringLiteral(" Removing Bridges - RH..."));
        QString& name = left ? result.leftName : result.rightName;
        if (!launchBridgeRemoval(d, GM, WM, threshold, name, input, false, true, progress.get(), share))
            return false;
        redraw();
        // From here on the result name refers to the file after bridge removal, and the mesh and
        // grey matter stages read that one. The suffix has to match the name launchBridgeRemoval
        // saves under.
        name = removeExtension(name) + QStringLiteral("_BL2.vmr");
        h.processEvents();
        if (cancelled())
            return false;
    }
    return true;
}

// Saves the mesh as reconstructed, before the morph; the caller saves the smoothed one under its
// own name.
bool Run::reconstructAndSmooth(const QString& mesh, int checkpointValue)
{
    h.reconstructBoundary(d, 400000);
    h.refreshWindow(d);
    h.processEvents();
    if (!h.saveMesh(d, mesh))
        return false;
    h.morph(d, morphSettingsA());
    return checkpoint(checkpointValue);
}

bool Run::whiteMatterMesh(bool left)
{
    const QString side = left ? QStringLiteral("LH") : QStringLiteral("RH");
    title(QStringLiteral(" Create WM mesh - %1...").arg(side));
    if (!read(left ? result.leftName : result.rightName))
        return false;
    redraw();
    const bool view = h.openSurfaceView(d);
    h.processEvents();
    if (!view)
        return true;   // without a 3D view this mesh is skipped
    // Progress runs 82, 84, 86 for the left side and 88, 90, 92 for the right.
    const int base0 = left ? 82 : 88;
    if (!reconstructAndSmooth(base + QStringLiteral("_%1_RECO.srf").arg(side), base0))
        return false;
    if (!h.saveMesh(d, base + QStringLiteral("_%1_RECOSM.srf").arg(side)))
        return false;
    // Morphs B and C run with the white matter of stage 11, before the split, in the document
    // instead of the single hemisphere. If stage 11 was switched off the run ends here, with the
    // RECO and RECOSM meshes already saved.
    if (!whiteMatterSaved || !tryOpen(tempWM)) {
        showWarningMessageBox(QStringLiteral("ERROR: Could not find file \"TempWM.vmr\" !"));
        return false;
    }
    if (!read(tempWM))
        return false;
    whole(0, 1, 225);
    redraw();
    h.processEvents();
    h.morph(d, morphSettingsB());
    if (!checkpoint(base0 + 2))
        return false;
    h.morph(d, morphSettingsC());
    if (!checkpoint(base0 + 4))
        return false;
    return h.saveMesh(d, base + QStringLiteral("_%1_WM.srf").arg(side));
}

// Grows both hemispheres from their white matter into the grey matter within one volume, saves
// each as its own file, then makes the meshes from those files.
bool Run::greyMatter()
{
    title(QStringLiteral(" Create GM VMR's..."));
    if (!read(sigmaMask))
        return false;
    d.mergeWithMask(result.leftName, 235, 240);
    // Both files bring their voxels in under 235..240, so the left side must become 234 before the
    // right one is merged; otherwise the two could not be told apart.
    whole(234, 235, 240);
    d.mergeWithMask(result.rightName, 235, 240);
    whole(227, 235, 240);
    redraw();
    h.processEvents();
    // The intensity limit is 80 percent of the grey peak, rounded: a peak of 100 gives 80.
    const int g = int(std::floor(0.8f * float(d.meanGreyMatterPeak) + 0.5f));
    for (int pass = 1; pass <= 6; ++pass) {
        // The sides take turns, three passes each, so that neither can claim the tissue between
        // them before the other has had its chance.
        const int label = pass % 2 ? 227 : 234;
        d.dilateBorderAndCheckIntensity(label, g, label, nullptr, 1, 225, nullptr, true, true, 3000000);
        redraw();
        h.processEvents();
    }
    if (!checkpoint(94))
        return false;
    whole(0, 1, 225);
    std::copy(d.VMRData.begin(), d.VMRData.end(), A.begin());
    for (const bool left : {true, false}) {
        // The label removed is that of the other side: 227 goes for the left file, 234 for the
        // right.
        whole(0, left ? 227 : 234, left ? 227 : 234);
        for (int i = 0; i < 5; ++i) {
            smoothWide();
            redraw();
            h.processEvents();
        }
        prepareWide();
        QString& name = left ? result.leftName : result.rightName;
        // Replaces the white matter name, so a completed run with grey matter reports the GM files
        // in its result.
        name = base + (left ? QStringLiteral("_LH_GM.vmr") : QStringLiteral("_RH_GM.vmr"));
        if (!save(name))
            return false;
        std::copy(A.begin(), A.end(), d.VMRData.begin());
        redraw();
        h.processEvents();
    }
    for (const bool left : {true, false}) {
        if (!(left ? opt.reconstructLH : opt.reconstructRH))
            continue;
        const QString side = left ? QStringLiteral("LH") : QStringLiteral("RH");
        title(QStringLiteral(" Create GM mesh - %1...").arg(side));
        if (!read(base + QStringLiteral("_%1_GM.vmr").arg(side)))
            return false;
        redraw();
        const bool view = h.openSurfaceView(d);
        h.processEvents();
        // Without a 3D view only this mesh is skipped; the GM volumes are already saved.
        if (!view)
            continue;
        h.reconstructBoundary(d, 400000);
        h.refreshWindow(d);
        h.processEvents();
        h.morph(d, morphSettingsA());
        if (!checkpoint(left ? 96 : 98))
            return false;
        if (!h.saveMesh(d, base + QStringLiteral("_%1_GM.srf").arg(side)))
            return false;
    }
    return true;
}

bool Run::mayReloadInput()
{
    return mayReplaceModifiedDocument(d, QStringLiteral("running the automatic segmentation"),
                                      QStringLiteral(" Saving \"%1\" failed - nothing was started."));
}

// Common exit of every started run. The dialog is released before the stop flag is cleared, and
// the buffers are given back here although the object lives on until run() returns.
AutoSegmentationResult Run::end(bool completed)
{
    // Only a completed run reloads the input; one that ended early leaves the document with the
    // voxels of the stage it had reached.
    if (completed) {
        (void)read(input);
        redraw();
        progress->setValue(progress->maximum());
    } else {
        progress->setValue(100);
    }
    progress.reset();
    clearStopComputations();
    g_ProcessEvents = false;
    h.showTools();
    A = {};
    B = {};
    result.completed = completed;
    return result;
}

}  // namespace

// The Run object lives just for this call, so the busy mark and the temporary folder are gone by
// the time the caller has the result.
AutoSegmentationResult AutoSegmentationRun::run(CerebrixZnDoc& doc)
{
    Run r(m_host, m_options, doc);
    return r.go();
}
