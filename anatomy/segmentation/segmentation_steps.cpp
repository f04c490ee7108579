// The steps of the step-wise white/grey-matter segmentation over a document.
#include "anatomy/segmentation/segmentation_steps.h"

#include "anatomy/segmentation/intensity_histograms.h"
#include "anatomy/vmr_cropping.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_busy.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <new>
#include <optional>
#include <vector>

namespace {

const QString kNoMemory = QStringLiteral("ERROR - Insufficient memory!");

// Rewrites the values low..high to value across the document's grid. The steps below use it to
// fold several labels into one, so the order of successive calls matters wherever their ranges
// overlap.
void mark(CerebrixZnDoc& d, int value, int low, int high)
{
    d.markVoxelsInIntensityRange(value, low, high, 0, d.ResolutionX, 0, d.ResolutionY, 0, d.DimZ);
}

size_t voxelCount(const CerebrixZnDoc& d)
{
    // Each factor is widened first, so the product does not overflow int on large grids.
    return size_t(d.ResolutionX) * size_t(d.ResolutionY) * size_t(d.DimZ);
}

bool hasVolume(const CerebrixZnDoc& d)
{
    // The dimensions are tested before the product, as a negative one would turn into a huge
    // size_t. The buffer may be longer than the grid, so code that needs exactly one grid goes by
    // voxelCount and not by size().
    return d.ResolutionX > 0 && d.ResolutionY > 0 && d.DimZ > 0 && d.VMRData.size() >= voxelCount(d);
}

// A positive finite size, or nothing.
std::optional<float> voxelSize(const QString& text)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    // The sign test alone is not enough: NaN compares false with 0 and infinity lies above it.
    // Empty text, "abc", "0" and "-1" give nothing as well.
    if (!ok || !std::isfinite(v) || v <= 0.0f)
        return std::nullopt;
    return v;
}

// The secondary volume and its names, to put back after a failed step.
struct SecondaryState {
    // A full copy of the bytes, so it outlives a reload or clearing of the document's secondary
    // volume.
    std::vector<unsigned char> data;
    int dimZ = 0;
    QString fileName, name;
    bool show = false;
    explicit SecondaryState(const CerebrixZnDoc& d)
        : data(d.SecondaryVMRData), dimZ(d.SecondaryDimZ), fileName(d.SecondaryVMRFileName),
          name(d.SecondaryVMRName), show(d.ShowSecondaryVMR)
    {
    }
    // Good for one call: the swap hands the saved bytes over without copying and leaves the
    // discarded ones in this object.
    void restore(CerebrixZnDoc& d)
    {
        d.SecondaryVMRData.swap(data);
        d.SecondaryDimZ = dimZ;
        d.SecondaryVMRFileName = fileName;
        d.SecondaryVMRName = name;
        d.ShowSecondaryVMR = show;
    }
};

// Loads the file as the secondary volume; true only when it now fills the grid.
bool loadSecondaryChecked(CerebrixZnDoc& d, const QString& fileName)
{
    // Emptied first, so that bytes left from an earlier volume cannot pass the size test below
    // when the load brings nothing.
    d.SecondaryVMRData.clear();
    d.loadSecondaryVMR(fileName, true, false);
    return d.SecondaryVMRData.size() == voxelCount(d) && d.SecondaryDimZ == d.DimZ;
}

// Ties the busy cursor to a scope, so that every return path hides it. Steps that may show a
// message box midway hold it in a std::optional and reset it first, so the box does not come up
// under the busy cursor.
struct BusyCursor {
    BusyCursor() { showBusyCursor(); }
    ~BusyCursor() { hideBusyCursor(); }
};

}   // namespace

QString halfMillimeterSuggestion(const QString& documentFileName)
{
    return removeExtension(documentFileName) + QStringLiteral("_0.5mmISO");
}

QString resolutionText(float x, float y, float z)
{
    // Only y is looked at: a negative y selects the fixed text whatever x and z hold. Otherwise
    // each size is printed with up to six significant digits, so 0.5, 0.5, 0.5 gives "0.5 x 0.5 x
    // 0.5".
    if (y < 0.0f)
        return QStringLiteral("1 x 1 x 1");
    return QStringLiteral("%1 x %2 x %3")
        .arg(QString::number(double(x), 'g', 6), QString::number(double(y), 'g', 6),
             QString::number(double(z), 'g', 6));
}

bool halfMillimeterButtonEnabled(float x, float y, float z)
{
    // All three sizes must lie in (0, 0.5] to disable the button: 0.5, 0.5, 0.5 disables it, while
    // 0.5, 0.5, 1 or a size of 0 or below leaves it enabled.
    const auto fine = [](float s) { return s > 0.0f && s <= 0.5f; };
    return !(fine(x) && fine(y) && fine(z));
}

QString suggestedWMOutputFileName(const QString& preparedInput)
{
    return removeExtension(preparedInput) + QStringLiteral("_WM.vmr");
}

QString suggestedWMGMOutputFileName(const QString& wmInput)
{
    // The _WM part stays in the name: s1_WM.vmr gives s1_WM_GM.vmr.
    return removeExtension(wmInput) + QStringLiteral("_GM.vmr");
}

// Reads a fraction and limits it to 0..0.99: "0.4" gives 0.4, "1.5" gives 0.99, "-2" and
// unreadable text give 0.
float grayMatterInclusion(const QString& text)
{
    bool ok = false;
    float v = text.trimmed().toFloat(&ok);
    // NaN has to be caught here, because both comparisons below are false for it and would let it
    // through.
    if (!ok || std::isnan(v))
        return 0.0f;
    if (v > 0.99f)
        v = 0.99f;
    if (v < 0.0f)
        v = 0.0f;
    return v;
}

QString withVmrExtension(const QString& name)
{
    // The ending is compared without regard to case, so brain.VMR stays as it is, while brain.v16
    // becomes brain.v16.vmr.
    return name.toLower().endsWith(QStringLiteral(".vmr")) ? name : name + QStringLiteral(".vmr");
}

QString withoutWMPart(const QString& fileName, const QString& ending)
{
    QString base = removeExtension(fileName);
    base.remove(QStringLiteral("_WM"));
    return base + ending;
}

// The one place where the two gradient names are formed, so calculateGradients writes what
// loadGradientFiles later looks for: s1.vmr gives s1_GradsMag.vmr and s1_Grads.vmp.
GradientFileNames gradientFileNames(const QString& preparedInput)
{
    const QString base = removeExtension(preparedInput);
    return {base + QStringLiteral("_GradsMag.vmr"), base + QStringLiteral("_Grads.vmp")};
}

CerebrixZnDoc* SegmentationSteps::toHalfMillimeterIsoVoxel(CerebrixZnDoc& doc, const HalfMillimeterRequest& r)
{
    const auto sx = voxelSize(r.sourceX), sy = voxelSize(r.sourceY), sz = voxelSize(r.sourceZ);
    const auto tx = voxelSize(r.targetX), ty = voxelSize(r.targetY), tz = voxelSize(r.targetZ);
    if (!sx || !sy || !sz || !tx || !ty || !tz) {
        showWarningMessageBox(QStringLiteral("ERROR - The voxel sizes must be numbers above 0."));
        return nullptr;
    }
    if (r.outputName.isEmpty())
        return nullptr;
    const QString name = withVmrExtension(r.outputName);
    // The document's window closes for the result's: its unsaved work is
    // asked about first, before anything is written.
    if (!m_host.mayCloseDocumentWindow(doc))
        return nullptr;
    bool ok = false;
    {
        // The enclosing block ends the busy scope before closeDocumentWindow below, so its
        // destructor does not run on a document whose window is already closed.
        DocumentBusyScope busy(&doc);
        doc.rotationX = doc.rotationY = doc.rotationZ = 0.0f;
        doc.translationX = doc.translationY = doc.translationZ = 0.0f;
        // A scale of 256 means target and source size are equal; 1 mm to 0.5 mm gives 0.5 / 1 *
        // 256 = 128. The axes are paired crosswise (x with source y, y with source z, z with
        // source x), which makes a difference as soon as the source sizes are unequal.
        doc.scaleX = *tx / *sy * 256.0f;
        doc.scaleY = *ty / *sz * 256.0f;
        doc.scaleZ = *tz / *sx * 256.0f;
        doc.trilinearInterpolation = r.trilinear;
        doc.cubicSplineInterpolation = r.cubicSpline;
        doc.sincInterpolation = r.sinc ? 1 : 0;
        doc.sincKernelSize = r.sincRadius;
        doc.ExportTargetName = name;
        doc.applyInverseTransformation = false;
        BusyCursor cursor;
        ok = doc.applyTRFAndExportVMR(name, false, QStringLiteral("IsoVoxelation"), r.cube);
        // Back to the neutral scale whether or not the export worked, since a failed one leaves
        // this document open.
        doc.scaleX = doc.scaleY = doc.scaleZ = 256.0f;
    }
    // A failed export leaves the source open; an older file of the name is not taken.
    if (!ok)
        return nullptr;
    // From here on doc is no longer used; the result is a document of its own, opened from the
    // exported file.
    m_host.closeDocumentWindow(doc);
    m_host.processEvents();
    CerebrixZnDoc* result = m_host.openFile(name);
    if (!result)
        return nullptr;
    m_host.processEvents();
    {
        BusyCursor cursor;
        result->minimizeVMRDims(1, 255, 1);
        if (!result->save())
            return nullptr;
    }
    m_host.processEvents();
    return result;
}

// Peels the volume, turns what is left into a stencil of 240, widens the stencil and fetches the
// file's intensities inside it. The outcome goes to a new _BRAIN file, and the title is updated
// only when that save succeeds.
void SegmentationSteps::peelBrain(CerebrixZnDoc& doc, int erosions, float inclusion, int fringeSteps)
{
    if (!hasVolume(doc))
        return;
    DocumentBusyScope busy(&doc);
    BusyCursor cursor;
    doc.peelBrain(erosions, inclusion, -1, 0);
    m_host.redraw(doc);
    mark(doc, 240, 1, 225);
    // Widening comes before the reload, so that the fringe around the peeled brain gets its
    // intensities back too; 0 steps add no fringe.
    for (int i = 0; i < fringeSteps; ++i)
        doc.dilateBorder(240, 240, 0, doc.ResolutionX, 0, doc.ResolutionY, 0, doc.DimZ);
    // Reads from the document's own file, which still holds the unpeeled values here; the _BRAIN
    // file is written only afterwards.
    doc.reloadMarkedSegment(doc.FileName, 240);
    doc.minimizeVMRDims(1, 255, 10);
    if (doc.saveAs(removeExtension(doc.FileName) + QStringLiteral("_BRAIN.vmr"), false))
        m_host.updateTitle(doc);
    m_host.redraw(doc);
}

// Grows two regions of 242 on either side of the middle slice, widens them, and brings in the
// voxels of 245 from the mask file. Both labels end as 150. The result stays in memory; this step
// does not save.
bool SegmentationSteps::labelSubcorticalAsWM(CerebrixZnDoc& doc, const QString& maskFile)
{
    if (!hasVolume(doc))
        return false;
    // Subtracting the offsets turns frame coordinates into indices of a cropped volume: with an x
    // offset of 30 the seed x 280 becomes index 250.
    const int ox = doc.OffsetX, oy = doc.OffsetY, oz = doc.OffsetZ;
    const int dx = doc.ResolutionX, dy = doc.ResolutionY, dz = doc.DimZ;
    const int seedX = 280 - ox, seedY = 214 - oy, seedZ = 256 - oz;
    // The seeds and search boxes are fixed places of the 0.5 mm frame.
    const bool inside = seedX >= 0 && seedX < dx && seedY >= 0 && seedY < dy && seedZ >= 0 && seedZ < dz;
    // An overlap with the y and z extents is enough here, the search boxes need not lie wholly
    // inside; with zero offsets they span y 190..270 and z 176..336.
    const bool boxes = 190 - oy < dy && 270 - oy >= 0 && 176 - oz < dz && 336 - oz >= 0;
    if (!inside || !boxes) {
        showWarningMessageBox(QStringLiteral(
            "ERROR - The volume does not cover the subcortical region of the 0.5 mm frame (seed %1, %2, %3).")
                                  .arg(seedX)
                                  .arg(seedY)
                                  .arg(seedZ));
        return false;
    }
    DocumentBusyScope busy(&doc);
    std::optional<BusyCursor> cursor(std::in_place);
    // x runs fastest, then y, then z. The cast makes the whole index size_t, and callers must pass
    // coordinates inside the grid.
    const auto at = [&](int x, int y, int z) { return doc.VMRData[(size_t(z) * dy + y) * dx + x]; };
    // Puts the document's cross on the seed column and walks z from from to to, both included,
    // until a voxel below 50 turns up. When none does, the cross stays at seedZ. Slices outside
    // the grid are skipped before at reads them. It runs before each growRegion, whose arguments
    // name no seed.
    const auto seedAlong = [&](int from, int to, int step) {
        doc.CrossX = float(seedX);
        doc.CrossY = float(seedY);
        doc.CrossZ = float(seedZ);
        for (int z = from; step < 0 ? z >= to : z <= to; z += step)
            if (z >= 0 && z < dz && at(seedX, seedY, z) < 50) {
                doc.CrossZ = float(z);
                break;
            }
    };
    seedAlong(250 - oz, 231 - oz, -1);
    // The two passes mirror each other about slice 256 of the frame: the searches run over
    // 250..231 and 262..281, the boxes over 176..254 and 258..336, so slices 255 to 257 belong to
    // neither box.
    doc.growRegion(242, 0, 60, 0, 2 * dx - ox - 1, 190 - oy, 270 - oy, 176 - oz, 254 - oz, nullptr, 1, 225);
    m_host.redraw(doc);
    seedAlong(262 - oz, 281 - oz, 1);
    doc.growRegion(242, 0, 60, 0, 2 * dx - ox - 1, 190 - oy, 270 - oy, 258 - oz, 336 - oz, nullptr, 1, 225);
    for (int i = 0; i < 2; ++i) {
        // Two rounds, each handed the label 242 and the values 0..225, so voxels above 225 stay
        // out of the range.
        doc.expandSegmentation(242, 0, 225, 0, dx - 1, 0, dy - 1, 0, dz - 1);
        m_host.redraw(doc);
    }
    // The grown label is folded into 150 before the merge; the voxels the merge brings in as 245
    // follow in a second call.
    mark(doc, 150, 242, 242);
    if (!tryOpen(maskFile)) {
        cursor.reset();
        showWarningMessageBox(QStringLiteral("ERROR - Can not open mask file \"%1\".").arg(maskFile));
        return false;
    }
    doc.mergeWithMask(maskFile, 245, 245);
    mark(doc, 150, 245, 245);
    cursor.reset();
    m_host.redraw(doc);
    return true;
}

bool SegmentationSteps::removeCerebellum(CerebrixZnDoc& doc, const QString& maskFile)
{
    if (!hasVolume(doc))
        return false;
    // Tested before the volume is touched, so a missing mask leaves the document as it was.
    if (!tryOpen(maskFile)) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not open mask file \"%1\".").arg(maskFile));
        return false;
    }
    DocumentBusyScope busy(&doc);
    bool saved = false;
    {
        BusyCursor cursor;
        doc.intersectWithMask(maskFile, 226, 245);
        doc.minimizeVMRDims(1, 255, 10);
        saved = doc.save();
    }
    m_host.redraw(doc);
    return saved;
}

// Smooths the volume cycles times and saves it. On cancel the result is false and nothing is
// saved, but the cycles already done stay in the document's memory.
bool SegmentationSteps::enhanceTissueContrast(CerebrixZnDoc& doc, int cycles, int range)
{
    if (!hasVolume(doc))
        return false;
    // The box is taken once, from the values 1..255 of the unsmoothed volume, and serves all
    // cycles; a volume without such a box ends the step here.
    VolumeBoxRange box;
    if (!getMinDims(doc.VMRData.data(), 1, 255, doc.ResolutionX, doc.ResolutionY, doc.DimZ, 0, box))
        return false;
    DocumentBusyScope busy(&doc);
    auto progress = newSimpleProgressDialog(QStringLiteral(" Enhancing Tissue Contrast..."),
                                            QStringLiteral(" Abort "), 100, nullptr, QStringLiteral("progress"));
    progress->setValue(1);
    m_host.processEvents();
    g_ProcessEvents = true;
    bool cancelled = false;
    for (int i = 0; i < cycles; ++i) {
        // Progress counts finished cycles: with 4 cycles the bar shows 0, 24, 49 and 74, and goes
        // to its maximum only after the loop.
        progress->setValue(int(float(i) / float(cycles) * 99.0f));
        m_host.processEvents();
        // Cancelling is noticed only between cycles, after processEvents has had a chance to
        // deliver the click.
        if (g_StopComputations || progress->wasCanceled()) {
            cancelled = true;
            break;
        }
        doc.smoothGaussianVMR(true, 2, range, box.xFrom, box.xTo, box.yFrom, box.yTo, box.zFrom, box.zTo);
        m_host.redraw(doc);
    }
    if (!cancelled)
        progress->setValue(progress->maximum());
    // Done on both ways out of the loop, so a stop request from this run is not carried into the
    // next computation.
    resetComputationFlags();
    progress.reset();
    return !cancelled && doc.save();
}

bool SegmentationSteps::loadGradientFiles(CerebrixZnDoc& doc, const QString& preparedInput, GradientFileNames& names)
{
    if (!hasVolume(doc))
        return false;
    names = gradientFileNames(preparedInput);
    // Empties names before returning false, so the caller is not left with names of files that
    // cannot be opened.
    const auto missing = [&](const QString& text) {
        showInfoMessageBox(text);
        names = {};
        return false;
    };
    if (!tryOpen(names.magnitude))
        return missing(QStringLiteral("INFO - The gradient magnitude file is not available. Please press the "
                                      "\"Calculate\" button to produce this file."));
    // Both files are tested before either is loaded, so a missing map file does not leave the
    // document with only the magnitudes replaced.
    if (!tryOpen(names.maps))
        return missing(QStringLiteral("INFO - The gradient VMP file is not available. Please press the "
                                      "\"Calculate\" button to produce this file."));
    DocumentBusyScope busy(&doc);
    BusyCursor cursor;
    doc.loadSecondaryVMR(names.magnitude, true, false);
    m_host.updateTitle(doc);
    m_host.processEvents();
    doc.loadVMPs(names.maps);
    return true;
}

bool SegmentationSteps::calculateGradients(CerebrixZnDoc& doc, const QString& preparedInput, GradientFileNames& names)
{
    if (!hasVolume(doc))
        return false;
    DocumentBusyScope busy(&doc);
    std::optional<BusyCursor> cursor(std::in_place);
    doc.SecondaryVMRData.clear();
    try {
        // Copies exactly one grid, as VMRData may be longer, and the size of the secondary volume
        // is compared with voxelCount elsewhere.
        doc.SecondaryVMRData.assign(doc.VMRData.begin(), doc.VMRData.begin() + std::ptrdiff_t(voxelCount(doc)));
    } catch (const std::bad_alloc&) {
        // Leaves an empty secondary volume instead of a partly built one.
        doc.SecondaryVMRData.clear();
        cursor.reset();
        showWarningMessageBox(kNoMemory);
        return false;
    }
    doc.SecondaryDimZ = doc.DimZ;
    const int dx = doc.ResolutionX, dy = doc.ResolutionY, dz = doc.DimZ;
    // The outermost layer is left out of the filter's range: an axis of 256 voxels is given as
    // 1..254.
    doc.applyCannyFilterVMR(3, true, 1, dx - 2, 1, dy - 2, 1, dz - 2, 2, nullptr);
    names = gradientFileNames(preparedInput);
    doc.SecondaryVMRFileName = names.magnitude;
    doc.SecondaryVMRName = getFileNameFromFullFileName(names.magnitude);
    // Shown only while the result is drawn and written; the flag is cleared again below, but the
    // secondary volume itself stays loaded.
    doc.ShowSecondaryVMR = true;
    doc.SecondaryBlendMode = 0;
    m_host.updateTitle(doc);
    m_host.redraw(doc);
    m_host.processEvents();
    doc.saveSecondaryVMR(names.magnitude);
    doc.saveVMPs(names.maps);
    cursor.reset();
    doc.ShowSecondaryVMR = false;
    m_host.updateTitle(doc);
    m_host.redraw(doc);
    return true;
}

bool SegmentationSteps::segmentAdaptively(CerebrixZnDoc& doc, float globalCut, float localCut,
                                          const QString& wmOutput)
{
    if (!hasVolume(doc))
        return false;
    DocumentBusyScope busy(&doc);
    BusyCursor cursor;
    doc.segmentAdaptiveUsingHistos(globalCut, localCut);
    m_host.redraw(doc);
    return doc.saveAs(wmOutput, false);
}

// The saved file's values inside the largest part of the values low..high, 0 outside; saved.
bool SegmentationSteps::keepLargestPartAndSave(CerebrixZnDoc& doc, int low, int high)
{
    // The label 240 is only a stencil here: the values come back from doc.FileName. Callers
    // therefore save their result first, otherwise the reload would bring back the state before
    // their step.
    mark(doc, 240, low, high);
    doc.labelLargestComponentInVMR(doc.VMRData.data(), 240, doc.ResolutionX, doc.ResolutionY, doc.DimZ);
    doc.reloadMarkedSegment(doc.FileName, 240);
    const bool saved = doc.save();
    m_host.redraw(doc);
    m_host.processEvents();
    return saved;
}

// Rebuilds the white-matter border from gradients. The volume is reduced to one label, filtered,
// labelled again as 240 and eroded, after which the voxels at 0 receive the intensities. The
// result is saved twice: once whole, then cut down to its largest part.
bool SegmentationSteps::correctWMBorder(CerebrixZnDoc& doc, const QString& preparedInput)
{
    if (!hasVolume(doc))
        return false;
    DocumentBusyScope busy(&doc);
    std::optional<BusyCursor> cursor(std::in_place);
    // Without a given name the intensities are looked for beside the document: s1_WM.vmr leads to
    // s1.vmr.
    const QString intensities =
        preparedInput.isEmpty() ? withoutWMPart(doc.FileName, QStringLiteral(".vmr")) : preparedInput;
    // Must be taken before loadSecondaryChecked, which empties the secondary volume at once.
    SecondaryState before(doc);
    // Without the intensities the step would write back whatever the secondary volume held.
    if (!loadSecondaryChecked(doc, intensities)) {
        before.restore(doc);
        cursor.reset();
        showWarningMessageBox(QStringLiteral("ERROR - Can not read the intensities \"%1\"; nothing was changed.")
                                  .arg(intensities));
        return false;
    }
    std::vector<unsigned char> work;
    try {
        work = doc.SecondaryVMRData;
    } catch (const std::bad_alloc&) {
        cursor.reset();
        showWarningMessageBox(kNoMemory);
        return false;
    }
    const int dx = doc.ResolutionX, dy = doc.ResolutionY, dz = doc.DimZ;
    // Folds 241..255 into 240 and clears 1..225, so that the hole filling works on the single
    // label 240.
    mark(doc, 240, 241, 255);
    mark(doc, 0, 1, 225);
    doc.fillHolesInSegmentedVMR(240);
    m_host.redraw(doc);
    m_host.processEvents();
    mark(doc, 225, 240, 240);
    doc.applyCannyFilterVMR(3, true, 1, dx - 2, 1, dy - 2, 1, dz - 2, 1, nullptr);
    // The two ranges share the value 100, and this call must come first: 100 becomes 245 here, so
    // the next call clears only 1..99.
    mark(doc, 245, 100, 225);
    mark(doc, 0, 1, 100);
    m_host.redraw(doc);
    m_host.processEvents();
    doc.labelInsideFromGradients(245, 240, 50, 50, doc.VMRData.data(), dx, dy, dz);
    mark(doc, 0, 50, 50);
    m_host.redraw(doc);
    m_host.processEvents();
    // Brings the edge label 245 and the inside label 240 together again, so filling and erosion
    // treat them as one body.
    mark(doc, 240, 240, 245);
    doc.fillHolesInSegmentedVMR(240);
    doc.erodeByOneStepSkinning(240, 0);
    m_host.redraw(doc);
    m_host.processEvents();
    const size_t n = voxelCount(doc);
    // Writes intensities only where the segmentation left 0, so the 240 voxels survive. work has
    // exactly voxelCount bytes, because loadSecondaryChecked accepted no other size.
    for (size_t i = 0; i < n; ++i)
        if (doc.VMRData[i] == 0)
            doc.VMRData[i] = work[i];
    m_host.redraw(doc);
    m_host.processEvents();
    const bool saved = doc.save();
    // The call stands left of &&, so it runs even when the first save failed; the result is true
    // only when both saves worked. Starting at 11 drops the faint values 1..10 from the stencil.
    return keepLargestPartAndSave(doc, 11, 255) && saved;
}

// Works in two stages. First a trial shell is grown around the white matter to obtain an intensity
// threshold from its histogram; then the white matter is read afresh and grown in earnest with
// that threshold and the gradient magnitudes.
bool SegmentationSteps::dilateToCSF(CerebrixZnDoc& doc, const QString& wmInput, const QString& gradsMagFile,
                                    const QString& wmgmOutput)
{
    if (!hasVolume(doc))
        return false;
    DocumentBusyScope busy(&doc);
    std::optional<BusyCursor> cursor(std::in_place);
    // Both volumes are kept, because the trial shell overwrites the main one and the magnitudes
    // replace the secondary one; a failed reload puts both back.
    const std::vector<unsigned char> volumeBefore = doc.VMRData;
    SecondaryState secondaryBefore(doc);
    QString magnitude = gradsMagFile;
    if (magnitude.isEmpty()) {
        magnitude = withoutWMPart(wmInput, QStringLiteral("_GradsMag.vmr"));
        // Zeroes what the secondary volume held when the derived magnitude file cannot be opened,
        // so old data of another kind does not pass for gradients.
        if (!tryOpen(magnitude) && !doc.SecondaryVMRData.empty())
            std::fill(doc.SecondaryVMRData.begin(), doc.SecondaryVMRData.end(), 0);
    }
    doc.loadSecondaryVMR(magnitude, true, false);
    // Eight rounds build the trial shell of 245; it serves only the histogram and is discarded by
    // the reload below.
    for (int i = 0; i < 8; ++i)
        doc.dilateBorderAndCheckIntensity(226, 30, 245, nullptr, 1, 225, nullptr, false, false, 3000000);
    int raw[kHistogramBins] = {}, smoothed[kHistogramBins] = {};
    doc.computeIntensityHistogramm(245, wmInput, raw, smoothed, false);
    // Stays at 80 when no peak is found in 40..180; the step then warns and goes on with this
    // value.
    int low = 80;
    int peak = 40;
    if (findPeakInHistogram(40, 180, smoothed, kHistogramBins, peak)) {
        low = thresholdLeftOfPeak(peak, smoothed, 0.33f);
    } else {
        cursor.reset();
        showWarningMessageBox(QStringLiteral("ERROR: Could not find peak in histogramm!"));
        // The step continues after the message, so the busy cursor is set up again.
        cursor.emplace();
    }
    // Growing on top of the shell instead of the white matter would save a wrong volume.
    if (!doc.readVMR(wmInput, true, false) || doc.VMRData.size() < voxelCount(doc)) {
        doc.VMRData = volumeBefore;
        secondaryBefore.restore(doc);
        cursor.reset();
        showWarningMessageBox(
            QStringLiteral("ERROR - Can not reload the white matter \"%1\"; nothing was changed.").arg(wmInput));
        m_host.redraw(doc);
        return false;
    }
    // Magnitudes are used only when they fill the grid exactly. Otherwise a zero volume takes
    // their place, so the growing gets a buffer of the right size; zeros has to stay alive until
    // that call returns.
    unsigned char* magnitudes =
        doc.SecondaryVMRData.size() == voxelCount(doc) ? doc.SecondaryVMRData.data() : nullptr;
    std::vector<unsigned char> zeros;
    if (!magnitudes) {
        zeros.assign(voxelCount(doc), 0);
        magnitudes = zeros.data();
    }
    doc.dilateFromWMToCSFUsingGradientMag(240, 243, low, magnitudes, 50, 10, doc.ResolutionX, doc.ResolutionY,
                                          doc.DimZ);
    // Clears the intensities 1..225, so that the labels 240 and 243 remain and no unlabelled
    // tissue does.
    mark(doc, 0, 1, 225);
    m_host.redraw(doc);
    m_host.processEvents();
    const bool saved = doc.saveAs(wmgmOutput, false);
    m_host.updateTitle(doc);
    return saved;
}

// Smooths the outer border of the labelled tissue, places it by gradients and lays the file's
// voxels of 240 back on top. The outcome has two values, 100 for the region of 243 and 150 for
// that of 240, and then goes through the largest-part cut.
bool SegmentationSteps::correctGMBorder(CerebrixZnDoc& doc)
{
    if (!hasVolume(doc))
        return false;
    DocumentBusyScope busy(&doc);
    std::optional<BusyCursor> cursor(std::in_place);
    const int dx = doc.ResolutionX, dy = doc.ResolutionY, dz = doc.DimZ;
    std::vector<unsigned char> work;
    try {
        // Allocated before the first change, so running out of memory here leaves the document
        // untouched.
        work.assign(voxelCount(doc), 0);
    } catch (const std::bad_alloc&) {
        cursor.reset();
        showWarningMessageBox(kNoMemory);
        return false;
    }
    const std::vector<unsigned char> volumeBefore = doc.VMRData;
    mark(doc, 240, 1, 255);
    for (int i = 0; i < 10; ++i)
        doc.smoothBorder(235, 100, 240, 0.5f, 0, dx, 0, dy, 0, dz);
    // Folds the values left by the smoothing back into 240, as the widening below is given one
    // label only.
    mark(doc, 240, 1, 255);
    for (int i = 0; i < 6; ++i)
        doc.dilateBorderAndCheckIntensity(240, 0, 245, nullptr, 0, 0, work.data(), false, false, 3000000);
    // Puts work into the document for the redraw; the reload below replaces the volume again,
    // while work is kept for the edge filter.
    std::copy(work.begin(), work.end(), doc.VMRData.begin());
    m_host.redraw(doc);
    m_host.processEvents();
    if (!doc.readVMR(doc.FileName, true, false) || doc.VMRData.size() < voxelCount(doc)) {
        doc.VMRData = volumeBefore;
        cursor.reset();
        showWarningMessageBox(
            QStringLiteral("ERROR - Can not reload \"%1\"; nothing was changed.").arg(doc.FileName));
        m_host.redraw(doc);
        return false;
    }
    // The reloaded labels become one flat body of 225, so the filter is given no inner border
    // between 240 and 243.
    mark(doc, 225, 1, 255);
    doc.applyCannyFilterVMR(3, true, 1, dx - 2, 1, dy - 2, 1, dz - 2, 1, work.data());
    // Here too the shared value 100 must go to 245 before the second call clears the rest of
    // 1..100.
    mark(doc, 245, 100, 225);
    mark(doc, 0, 1, 100);
    m_host.redraw(doc);
    m_host.processEvents();
    doc.labelInsideFromGradients(245, 243, 50, 50, doc.VMRData.data(), dx, dy, dz);
    mark(doc, 0, 50, 50);
    mark(doc, 243, 245, 245);
    doc.fillHolesInSegmentedVMR(243);
    for (int i = 0; i < 10; ++i)
        doc.smoothBorder(235, 100, 243, 0.5f, 0, dx, 0, dy, 0, dz);
    // Smoothing may leave further values, so everything above 0 becomes 243 before the largest
    // component is sought.
    mark(doc, 243, 1, 255);
    doc.labelLargestComponentInVMR(doc.VMRData.data(), 243, dx, dy, dz);
    m_host.redraw(doc);
    m_host.processEvents();
    // Reads 240 from the document's file, so it has to run before the save below replaces that
    // file's labels.
    doc.mergeWithMask(doc.FileName, 240, 240);
    mark(doc, 100, 243, 243);
    mark(doc, 150, 240, 240);
    m_host.redraw(doc);
    m_host.processEvents();
    // Saved before the cut, because keepLargestPartAndSave reads the values back from the file;
    // 1..225 covers both 100 and 150.
    const bool saved = doc.save();
    m_host.updateTitle(doc);
    return keepLargestPartAndSave(doc, 1, 225) && saved;
}

// Snaps blended values back to clean labels after interpolation: 240 becomes 245, 232 and 228
// become 229, 227 and 180 become 226, 60 becomes 0. Values 0, 226, 229 and 245 or above stay. No
// target lies in any pass's source range, so no voxel is changed twice.
void cleanUpMaskLabels(CerebrixZnDoc& mask)
{
    struct Pass { int value, low, high; };
    for (const Pass& p : {Pass{245, 235, 244}, Pass{229, 230, 234}, Pass{229, 228, 228}, Pass{226, 227, 227},
                          Pass{226, 120, 225}, Pass{0, 1, 119}})
        mark(mask, p.value, p.low, p.high);
}

// Exports the mask source through the landmarks of talFile, reopens the exported file, cleans its
// labels and saves it. Missing input files are found before any document is opened.
bool createBrainTalMaskInACPCSpace(SegmentationStepHost& host, const QString& maskSource, const QString& talFile,
                                   const QString& resultName, bool showResult)
{
    if (!QFileInfo::exists(maskSource)) {
        showWarningMessageBox(
            QStringLiteral("ERROR - Brain mask file \"%1\" not found in Cerebrix ZN folder !").arg(maskSource));
        return false;
    }
    if (talFile.isEmpty() || !QFileInfo::exists(talFile))
        return false;
    std::optional<BusyCursor> cursor(std::in_place);
    CerebrixZnDoc* source = host.openFile(maskSource);
    if (!source)
        return false;
    if (!source->loadTalairachLandmarks(talFile))
        return false;
    host.processEvents();
    // An empty resultName puts the mask beside the landmark file under a fixed name.
    const QString name =
        resultName.isEmpty() ? combinePathAndFileName(selectPath(talFile), QStringLiteral("BrainTalMask_ACPC.vmr"))
                             : resultName;
    source->trilinearInterpolation = true;
    source->cubicSplineInterpolation = false;
    source->sincInterpolation = 0;
    // A failed export must not reopen an older file of the name.
    if (!source->applyUnTALAndExportVMR(name))
        return false;
    host.processEvents();
    CerebrixZnDoc* result = host.openFile(name);
    if (!result)
        return false;
    cleanUpMaskLabels(*result);
    result->VoxelResolutionInTALmm = false;
    host.redraw(*result);
    host.processEvents();
    const bool saved = result->save();
    // The source is closed only after the result has been saved; the result's window stays open
    // only on request.
    host.closeDocumentWindow(*source);
    host.processEvents();
    if (!showResult)
        host.closeDocumentWindow(*result);
    return saved;
}

// Makes the 1 mm mask first, exports it at half the voxel size and returns the name of the fine
// mask. An empty string stands for failure at any stage, including the final save.
QString createHalfMillimeterACPCMask(SegmentationStepHost& host, const QString& maskSource, const QString& talFile,
                                     const QString& mask1mm)
{
    if (!createBrainTalMaskInACPCSpace(host, maskSource, talFile, mask1mm, false))
        return {};
    CerebrixZnDoc* mask = host.openFile(mask1mm);
    host.processEvents();
    if (!mask)
        return {};
    // The name is formed now because the mask document is closed before the fine file is opened.
    const QString half = removeExtension(mask->FileName) + QStringLiteral("_0.5.vmr");
    mask->rotationX = mask->rotationY = mask->rotationZ = 0.0f;
    mask->translationX = mask->translationY = mask->translationZ = 0.0f;
    // 128 is half of the neutral 256, the same ratio that 0.5 mm from 1 mm gives in
    // toHalfMillimeterIsoVoxel.
    mask->scaleX = mask->scaleY = mask->scaleZ = 128.0f;
    mask->trilinearInterpolation = true;
    mask->cubicSplineInterpolation = false;
    mask->sincInterpolation = 0;
    mask->ExportTargetName = half;
    mask->applyInverseTransformation = false;
    bool ok = false;
    {
        BusyCursor cursor;
        ok = mask->applyTRFAndExportVMR(half, false, QStringLiteral("IsoVoxelation"), 512);
    }
    mask->scaleX = mask->scaleY = mask->scaleZ = 256.0f;
    // Closed before ok is tested, so a failed export does not leave the intermediate document
    // open.
    host.closeDocumentWindow(*mask);
    host.processEvents();
    if (!ok)
        return {};
    CerebrixZnDoc* fine = host.openFile(half);
    host.processEvents();
    if (!fine)
        return {};
    bool saved = false;
    {
        BusyCursor cursor;
        // The second interpolation blends labels anew, so the cleaning done at 1 mm has to be
        // repeated here.
        cleanUpMaskLabels(*fine);
        fine->minimizeVMRDims(1, 255, 1);
        saved = fine->save();
    }
    host.closeDocumentWindow(*fine);
    host.processEvents();
    // The 1 mm file was only an intermediate; it is deleted once the fine mask could be opened,
    // whereas the earlier failure returns leave it on disk.
    QFile::remove(mask1mm);
    return saved ? half : QString();
}
