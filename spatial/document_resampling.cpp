// The document's resamplings of its 8-bit and 16-bit volumes and its maps
// through the current transformation, into Talairach space and back. Each
// writes a new file and leaves the document as it was.

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/vmr_document.h"
#include "document/vmr_file.h"
#include "document/vmr_framing.h"
#include "foundation/feedback.h"
#include "foundation/numeric_helpers.h"
#include "maps/vmp_file.h"
#include "spatial/spatial_hooks.h"
#include "spatial/tal_file.h"
#include "spatial/transformation_model.h"
#include "spatial/volume_resampling.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// Resamples the document's 8-bit and 16-bit volumes into a newly allocated target and hands that
// buffer to a file writer. Each export checks its source, takes a geometry from a matrix or from
// the Talairach landmarks, fills a ResampleRun from the interpolation choice and calls
// resampleVolume; the 8-bit matrix export can go through the spline hook instead. The 8-bit
// exports also build a header record that logs the transformation applied. A step that fails or is
// stopped ends the export with false before the writer is reached. transformToIsoVoxel drives the
// matrix export by way of the document's own translation, rotation and scale fields.
const QString kInsufficientMemory = QStringLiteral("ERROR - Insufficient memory!");

template <typename T>
bool allocate(std::vector<T>& v, std::int64_t n)
{
    // Only a lack of memory becomes false. A negative n turns into a huge size_t, for which assign
    // throws std::length_error, and that passes through, so dimensions must be checked before.
    try {
        // The zeros matter to callers: target voxels that a later step leaves unwritten stay
        // background.
        v.assign(size_t(n), T(0));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// A progress dialog over slices; one per call, value from map index and slice.
class SliceProgress
{
public:
    // At least one map is counted, since m_maps is a divisor in the callback.
    SliceProgress(const QString& label, int nMaps = 1) : m_maps(std::max(nMaps, 1))
    {
        m_dialog = newSimpleProgressDialog(label, QStringLiteral(" Abort transformation "), 100, nullptr,
                                           QStringLiteral("progress"));
        m_dialog->setValue(3);
        processPendingEvents();
    }
    // Runs on the early returns too, so the bar reaches its end whether the resampling finished,
    // failed or was cancelled.
    ~SliceProgress()
    {
        m_dialog->setValue(m_dialog->maximum());
    }
    // The returned function holds this, so the SliceProgress must outlive the run that calls it.
    // Callers keep it in a unique_ptr that is reset or destroyed only after resampleVolume has
    // returned.
    std::function<bool(int, int)> callback(int mapIndex)
    {
        return [this, mapIndex](int done, int total) {
            // With two maps of 100 slices, slice 50 of map 1 gives (100 + 50) / 200 * 99 = 74. The
            // last slice of the last map gives 99, which leaves the final step to the destructor.
            m_dialog->setValue(int(float(mapIndex * total + done) / float(total * m_maps) * 99.0f));
            processPendingEvents();
            // False asks the run to stop, either through the dialog's button or through the global
            // stop flag.
            return !m_dialog->wasCanceled() && !g_StopComputations;
        };
    }

private:
    int m_maps;
    std::unique_ptr<ProgressDialogHandle> m_dialog;
};

SampleMethod methodOf(bool trilinear, int sinc)
{
    // Sinc wins over trilinear when both are set. A sinc value other than 1 or 2 counts as off
    // here.
    if (sinc == 1 || sinc == 2)
        return SampleMethod::Sinc;
    return trilinear ? SampleMethod::Trilinear : SampleMethod::Nearest;
}

// The new dimension of each target axis from the source axis it comes from.
void keptDimensions(const C3dMatrix& m, const int source[3], int out[3])
{
    // Column a of the matrix shows which source axes a step along target axis a moves through. A
    // source of 256 x 200 x 180 under a quarter turn about x has its large entries at (2, 1) and
    // (1, 2), so the result is 256 x 180 x 200. If several rows of a column exceed 0.1, the
    // highest s decides.
    for (int a = 0; a < 3; ++a) {
        // Stays in force for a column without an entry above 0.1 in size.
        out[a] = source[a];
        for (int s = 0; s < 3; ++s)
            if (std::fabs(m(s, a)) > 0.1f)
                out[a] = source[s];
    }
}

// Appends one past-transformation record to a VMR record.
void appendRecord(VmrFileRecord& rec, const QString& name, int type, const QString& appliedTo,
                  const std::vector<float>& values)
{
    // The five lists run in parallel: the values of all records lie in one flat list, and the
    // counts tell where each record's values end. An entry missing from one list would shift every
    // record after it.
    rec.transformationNames.append(name);
    rec.transformationTypes.push_back(type);
    rec.appliedToFileNames.append(appliedTo);
    rec.transformationValueCounts.push_back(int(values.size()));
    rec.transformationValues.insert(rec.transformationValues.end(), values.begin(), values.end());
}

// Gives 24 numbers, x, y and z of eight points. Their order is the meaning of the stored record,
// and both Talairach directions use it, so it must stay fixed.
std::vector<float> landmarkValues(const TalairachLandmarks& m)
{
    std::vector<float> v;
    for (const TalairachPoint* p : {&m.talAC, &m.talPC, &m.talAP, &m.talPP, &m.talSP, &m.talIP, &m.talRP, &m.talLP})
        v.insert(v.end(), {float(p->x), float(p->y), float(p->z)});
    return v;
}

}  // namespace

// Resamples into a cube of cubeSize voxels per side, or, if cubeSize is negative, into a cube of
// the longest source axis that is then cut to the source's dimensions as the matrix turns them.
// The matrix is trfMatrix or is built from the document's parameters.
bool CerebrixZnDoc::applyTRFAndExportVMR(const QString& fileName, bool useCurrentMatrix,
                                         const QString& transformationName, int cubeSize)
{
    clearStopComputations();   // a stop asked from here on ends the step before it writes
    // The secondary volume shares the in-plane size of the primary one and differs only in its
    // slice count.
    const bool secondary = sourceVolumeSelector == 2;
    const int sdims[3] = {ResolutionX, ResolutionY, secondary ? SecondaryDimZ : DimZ};
    const std::vector<unsigned char>& source = secondary ? SecondaryVMRData : VMRData;
    // The product is formed in 64 bits so that it can't overflow int. A buffer shorter than its
    // dimensions is refused, as the resampling reads by dimensions alone.
    if (source.empty() || std::int64_t(source.size()) < std::int64_t(sdims[0]) * sdims[1] * sdims[2]) {
        showWarningMessageBox(QStringLiteral("ERROR: No anatomical volume to transform!"));
        return false;
    }
    const bool keepDims = cubeSize < 0;
    // A 256 x 256 x 180 source gives n = 256, so whichever way the matrix turns the axes, each
    // still fits the cube along its length.
    const int n = keepDims ? std::max({sdims[0], sdims[1], sdims[2]}) : cubeSize;
    if (n < 1 || n > 1024) {
        showWarningMessageBox(QStringLiteral("ERROR: Invalid framing cube dimension %1!").arg(cubeSize));
        return false;
    }
    const bool toSag = transformationName == QLatin1String("ToStandardSagittalOrientation");
    if (toSag && (sdims[0] % 2 || sdims[1] % 2 || sdims[2] % 2)) {
        // This sets the document's own switch, which stays on after the call and sends this run
        // into the spline branch below.
        cubicSplineInterpolation = true;
        appendLogLine(QStringLiteral(" "));
        appendLogLine(
            QStringLiteral("// Cubic spline interpolation turned on for \"To SAG\" transformation - odd source dims."));
        appendLogLine(QStringLiteral("//"));
    }
    std::vector<unsigned char> cube;
    if (!allocate(cube, std::int64_t(n) * n * n)) {
        showCriticalErrorMessageBox(kInsufficientMemory);
        return false;
    }
    const C3dMatrix m = useCurrentMatrix ? trfMatrix : resamplingMatrixFromParameters(*this, applyInverseTransformation);
    logResamplingMatrix(m, transformationName);

    QString text;
    if (cubicSplineInterpolation)
        text = QStringLiteral(", cubic spline interpolation");
    if (trilinearInterpolation)
        text = QStringLiteral(", trilinear interpolation");
    if (sincInterpolation != 0)
        text = QStringLiteral(", sinc interpolation (R=%1)").arg(sincKernelSize);
    // The sagittal step is recorded under its bare name, without an interpolation suffix.
    if (toSag)
        text.clear();

    if (cubicSplineInterpolation) {
        if (!g_SpatialHooks.applyTransformationUsingSplineInterpolation) {
            showWarningMessageBox(QStringLiteral(
                "ERROR: Cubic spline interpolation needs the image registration engine, which is not available."));
            return false;
        }
        // The engine's convention: 3 x 3 part transposed, shift negated.
        C3dMatrix e = m;
        // Works on the copy e, since m is still needed as it was for the kept dimensions, the
        // record and the voxel sizes. A shift of (5, -3, 0) becomes (-5, 3, 0).
        e(0, 3) = -e(0, 3);
        e(1, 3) = -e(1, 3);
        e(2, 3) = -e(2, 3);
        std::swap(e(0, 1), e(1, 0));
        std::swap(e(0, 2), e(2, 0));
        std::swap(e(1, 2), e(2, 1));
        const auto& spline = g_SpatialHooks.applyTransformationUsingSplineInterpolation;
        // The hook takes one set of dimensions for both source and target, so it can run directly
        // only when the source is already the cube.
        if (sdims[0] == n && sdims[1] == n && sdims[2] == n) {
            if (!spline(this, source.data(), cube.data(), e, n, n, n))
                return false;
        } else {
            // Otherwise both volumes share a box with the larger size on each axis: a 300 x 200 x
            // 100 source with n = 256 needs 300 x 256 x 256.
            const int box[3] = {std::max(sdims[0], n), std::max(sdims[1], n), std::max(sdims[2], n)};
            std::vector<unsigned char> framedSource, framedTarget, back;
            if (!frameVolumeInDims(source.data(), sdims[0], sdims[1], sdims[2], box[0], box[1], box[2], framedSource) ||
                !allocate(framedTarget, std::int64_t(box[0]) * box[1] * box[2])) {
                showCriticalErrorMessageBox(kInsufficientMemory);
                showWarningMessageBox(QStringLiteral("ERROR - Not enough memory!"));
                return false;
            }
            // Must follow the negation above, because the half voxel is added in the engine's
            // sign. An odd axis of 255 in a box of 256 leaves one spare voxel, which can't be
            // split evenly between the two sides.
            for (int a = 0; a < 3; ++a)
                if (sdims[a] % 2)
                    e(a, 3) += 0.5f;
            if (!spline(this, framedSource.data(), framedTarget.data(), e, box[0], box[1], box[2]))
                return false;
            if (!frameVolumeInDims(framedTarget.data(), box[0], box[1], box[2], n, n, n, back)) {
                showCriticalErrorMessageBox(kInsufficientMemory);
                showWarningMessageBox(QStringLiteral("ERROR - Not enough memory!"));
                return false;
            }
            // Both branches leave an n x n x n result in cube, which the framing below relies on.
            cube.swap(back);
        }
    } else {
        ResampleRun run;
        run.policy.method = methodOf(trilinearInterpolation, sincInterpolation);
        run.policy.roundResult = run.policy.method == SampleMethod::Sinc;
        // A sinc kernel has negative lobes and can overshoot at sharp edges, so its results need a
        // ceiling. It is lower here than the one for the other methods.
        run.policy.maxValue = run.policy.method == SampleMethod::Sinc ? 225.0f : 255.0f;
        run.sincRadius = limitSincRadius(sincKernelSize, 1, 8);
        run.threads = NrOfWorkerThreads;
        std::unique_ptr<SliceProgress> progress;
        // Only sinc gets a dialog. The other methods run without a progress callback and so can't
        // be cancelled from one.
        if (run.policy.method == SampleMethod::Sinc) {
            progress = std::make_unique<SliceProgress>(QStringLiteral(" Spatial Transformation with Sinc Interpolation..."));
            run.progress = progress->callback(0);
        }
        const ResampleGeometry g = affineGeometry(n, n, n, m, sdims[0], sdims[1], sdims[2]);
        if (!resampleVolume(VolumeView<unsigned char>{source.data(), sdims[0], sdims[1], sdims[2]}, g, run,
                            cube.data()))
            return false;
    }

    // Starts from the document's header, so what isn't overwritten below carries over to the new
    // file.
    VmrFileRecord rec = vmrHeaderRecordOf(*this);
    int out[3] = {n, n, n};
    if (keepDims) {
        keptDimensions(m, sdims, out);
        std::vector<unsigned char> framed;
        // If the cut fails for lack of memory, the export goes on with the whole cube and out is
        // set back to n. The dimensions in the record must match the buffer in either case.
        if (frameVolumeInDims(cube.data(), n, n, n, out[0], out[1], out[2], framed))
            cube.swap(framed);
        else {
            showCriticalErrorMessageBox(kInsufficientMemory);
            out[0] = out[1] = out[2] = n;
        }
    }
    rec.dimX = out[0];
    rec.dimY = out[1];
    rec.dimZ = out[2];
    rec.offsetX = rec.offsetY = rec.offsetZ = 0;
    rec.framingCubeDim = n;
    // The type number tells a combined matrix (3) from a single transformation (2); the values
    // stored are the matrix elements.
    const bool named = transformationName == QLatin1String("CombinedTransformationMatrix");
    appendRecord(rec, transformationName + text, named ? 3 : 2, FileName, std::vector<float>(m.m.begin(), m.m.end()));
    float s[3], r[3], t[3];
    m.decomposeScaleRotationTranslation(s[0], s[1], s[2], r[0], r[1], r[2], t[0], t[1], t[2]);
    float* sizes[3] = {&rec.voxelSizeX, &rec.voxelSizeY, &rec.voxelSizeZ};
    // A scale of exactly 1 leaves the size alone. With a verified size of 2 and a scale of 0.5 the
    // new size is 1; without a verified size there is nothing to multiply, and the scale itself is
    // stored.
    for (int a = 0; a < 3; ++a)
        if (s[a] != 1.0f)
            *sizes[a] = VoxelResolutionVerified ? *sizes[a] * s[a] : s[a];
    // Stopped (Stop Running Script, an end signal): nothing is written.
    if (g_StopComputations)
        return false;
    QString why;
    if (!writeVmrFile(fileName, rec, cube.data(), why)) {
        reportVmrSaveFailure(why);
        return false;
    }
    return true;
}

// Turns a volume in place by looking up, for each target voxel, the source voxel the matrix points
// to. The dimensions don't change, so on a volume with unequal sides, parts turned beyond the edge
// are lost and uncovered voxels become 0.
void CerebrixZnDoc::apply90DegreesTRFMatrix(const C3dMatrix& matrix, unsigned char* volume, int dimX, int dimY,
                                            int dimZ)
{
    std::vector<unsigned char> copy;
    const std::int64_t n = std::int64_t(dimX) * dimY * dimZ;
    if (!volume || n <= 0)
        return;
    try {
        // The loop overwrites volume while it still needs the old voxels, so it reads from a copy.
        // If the copy fails, the volume is untouched.
        copy.assign(volume, volume + n);
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(kInsufficientMemory);
        return;
    }
    // The turn is about the middle of the grid: 256 voxels give 127.5.
    const float c[3] = {float(dimX - 1) / 2.0f, float(dimY - 1) / 2.0f, float(dimZ - 1) / 2.0f};
    for (int z = 0; z < dimZ; ++z)
        for (int y = 0; y < dimY; ++y)
            for (int x = 0; x < dimX; ++x) {
                const C3dVector p = matrix * C3dVector(float(x) - c[0], float(y) - c[1], float(z) - c[2]);
                // Adding 0.5 before the floor rounds to the nearest voxel and absorbs small errors
                // in the matrix. For a mirrored x of 256 voxels, x = 0 gives -127.5, back to
                // 127.5, then 255.5 and floor 255.
                const int sx = floorToInt(p.x + c[0] + 0.5f), sy = floorToInt(p.y + c[1] + 0.5f),
                          sz = floorToInt(p.z + c[2] + 0.5f);
                const bool inside = sx >= 0 && sy >= 0 && sz >= 0 && sx < dimX && sy < dimY && sz < dimZ;
                volume[(std::int64_t(z) * dimY + y) * dimX + x] =
                    inside ? copy[size_t((std::int64_t(sz) * dimY + sy) * dimX + sx)] : 0;
            }
}

// Writes a 256-cube in Talairach space, optionally with the current transformation included. The
// last two parameters are ignored.
bool CerebrixZnDoc::applyTALAndExportVMR(const QString& fileName, bool withCurrentTransformation, const QString&,
                                         int)
{
    const int dims[3] = {ResolutionX, ResolutionY, DimZ};
    QString why;
    // The order of the tests matters: with an empty volume the landmarks aren't checked and why
    // stays empty, hence the separate message.
    if (VMRData.empty() || !checkTalairachLandmarkOrder(*this, why)) {
        showWarningMessageBox(VMRData.empty() ? QStringLiteral("ERROR: No anatomical volume to transform!") : why);
        return false;
    }
    std::vector<unsigned char> target;
    if (!allocate(target, 256 * 256 * 256)) {
        showCriticalErrorMessageBox(
            QStringLiteral("ERROR: Insufficient memory - can not perform Talairach transformation!"));
        return false;
    }
    ResampleRun run;
    run.policy.method = methodOf(trilinearInterpolation, sincInterpolation);
    run.policy.roundResult = true;
    run.policy.maxValue = run.policy.method == SampleMethod::Sinc ? 225.0f : 255.0f;
    run.sincRadius = limitSincRadius(sincKernelSize, 1, 8);
    run.threads = NrOfWorkerThreads;
    std::unique_ptr<SliceProgress> progress;
    if (sincInterpolation > 0) {
        progress = std::make_unique<SliceProgress>(QStringLiteral(" Talairach Transformation with sinc interpolation..."));
        run.progress = progress->callback(0);
    }
    ResampleGeometry g = talairachGeometry(*this, 256);
    // The matrix is merged into the geometry before the run, so the volume is interpolated once
    // rather than twice. 127.5 is the middle of the 256 grid, (256 - 1) / 2.
    if (withCurrentTransformation)
        applyMatrixAfterTalairach(g, trfMatrix, 127.5f, dims[0], dims[1], dims[2]);
    if (!resampleVolume(VolumeView<unsigned char>{VMRData.data(), dims[0], dims[1], dims[2]}, g, run, target.data()))
        return false;
    // Ends the dialog before the file is written.
    progress.reset();

    QString text;
    if (trilinearInterpolation)
        text = QStringLiteral(", trilinear interpolation");
    if (sincInterpolation != 0)
        text = QStringLiteral(", sinc interpolation (R=%1)").arg(sincKernelSize);
    VmrFileRecord rec = vmrHeaderRecordOf(*this);
    rec.dimX = rec.dimY = rec.dimZ = 256;
    std::vector<float> values = landmarkValues(*this);
    if (withCurrentTransformation) {
        // In the combined record the matrix elements come first and the 24 landmark numbers after
        // them; type 6 stands for this layout, type 4 for landmarks alone.
        values.insert(values.begin(), trfMatrix.m.begin(), trfMatrix.m.end());
        appendRecord(rec, QStringLiteral("CombinedSpatialTransformationAndTalairach") + text, 6, FileName, values);
    } else {
        appendRecord(rec, QStringLiteral("Talairach") + text, 4, FileName, values);
    }
    rec.voxelSizeX = rec.voxelSizeY = rec.voxelSizeZ = 1.0f;
    rec.voxelResolutionVerified = true;
    rec.voxelResolutionInTALmm = true;
    // The version 1 writer gets only dimensions and voxels, so the record with its history and
    // voxel sizes reaches the file only for versions above 1.
    const bool written = VMRVersion > 1 ? writeVmrFileVersion2(fileName, rec, target.data(), why)
                                        : writeVmrFileVersion1(fileName, 256, 256, 256, target.data(), why);
    if (!written)
        reportVmrSaveFailure(why);
    return written;
}

// The way back from Talairach space, on a target grid of the document's own dimensions. An empty
// volume returns false without a message.
bool CerebrixZnDoc::applyUnTALAndExportVMR(const QString& fileName)
{
    if (VMRData.empty())
        return false;
    const int dims[3] = {ResolutionX, ResolutionY, DimZ};
    QString why;
    if (!checkTalairachLandmarkOrder(*this, why)) {
        showWarningMessageBox(why);
        return false;
    }
    std::vector<unsigned char> target;
    if (!allocate(target, std::int64_t(dims[0]) * dims[1] * dims[2])) {
        showCriticalErrorMessageBox(
            QStringLiteral("ERROR: Insufficient memory - can not perform Talairach transformation!"));
        return false;
    }
    ResampleRun run;
    // Sinc settings are not used in this direction: it is trilinear or nearest.
    run.policy.method = trilinearInterpolation ? SampleMethod::Trilinear : SampleMethod::Nearest;
    run.policy.truncatingCentre = true;
    run.policy.truncatingBase = true;
    run.threads = NrOfWorkerThreads;
    const ResampleGeometry g = inverseTalairachGeometry(*this, dims[0], dims[1], dims[2]);
    if (!resampleVolume(VolumeView<unsigned char>{VMRData.data(), dims[0], dims[1], dims[2]}, g, run, target.data()))
        return false;
    VmrFileRecord rec = vmrHeaderRecordOf(*this);
    appendRecord(rec,
                 QStringLiteral("UnTalairach") + (trilinearInterpolation ? QStringLiteral(", trilinear interpolation")
                                                                         : QString()),
                 5, FileName, landmarkValues(*this));
    // The size is given as 1 but marked as not verified, unlike in the forward direction.
    rec.voxelSizeX = rec.voxelSizeY = rec.voxelSizeZ = 1.0f;
    rec.voxelResolutionVerified = false;
    rec.voxelResolutionInTALmm = true;
    const bool written = VMRVersion > 1
                             ? writeVmrFileVersion2(fileName, rec, target.data(), why)
                             : writeVmrFileVersion1(fileName, dims[0], dims[1], dims[2], target.data(), why);
    if (!written)
        reportVmrSaveFailure(why);
    return written;
}

// The 16-bit twin of the VMR export. Interpolation, radius and direction come as arguments, not
// from the document's switches, and there is no spline branch.
bool CerebrixZnDoc::applyTRFAndExportV16(const QString& fileName, bool trilinear, int sinc, int radius, bool inverse,
                                         bool useCurrentMatrix, int cubeSize)
{
    const int sdims[3] = {ResolutionX, ResolutionY, DimZ};
    if (V16Data.empty() || std::int64_t(V16Data.size()) < std::int64_t(sdims[0]) * sdims[1] * sdims[2]) {
        showWarningMessageBox(QStringLiteral("ERROR: No 16-bit volume to transform!"));
        return false;
    }
    const bool keepDims = cubeSize < 0;
    const int n = keepDims ? std::max({sdims[0], sdims[1], sdims[2]}) : cubeSize;
    std::vector<std::uint16_t> target;
    // The range test comes first, so allocate never sees an invalid n. At n = 1024 the target
    // takes 2 GiB.
    if (n < 1 || n > 1024 || !allocate(target, std::int64_t(n) * n * n)) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    const C3dMatrix m = useCurrentMatrix ? trfMatrix : resamplingMatrixFromParameters(*this, inverse);
    ResampleRun run;
    run.policy.method = methodOf(trilinear, sinc);
    run.policy.truncatingCentre = true;
    run.policy.maxValue = 65535.0f;
    run.sincRadius = limitSincRadius(radius, 0, 8);
    run.threads = NrOfWorkerThreads;
    std::unique_ptr<SliceProgress> progress;
    if (run.policy.method == SampleMethod::Sinc) {
        progress =
            std::make_unique<SliceProgress>(QStringLiteral(" V16 Spatial Transformation with Sinc Interpolation..."));
        run.progress = progress->callback(0);
    }
    const ResampleGeometry g = affineGeometry(n, n, n, m, sdims[0], sdims[1], sdims[2]);
    if (!resampleVolume(VolumeView<std::uint16_t>{V16Data.data(), sdims[0], sdims[1], sdims[2]}, g, run,
                        target.data()))
        return false;
    progress.reset();
    int out[3] = {n, n, n};
    if (keepDims) {
        // The same dimensions as the VMR twin: each target axis takes its source axis.
        keptDimensions(m, sdims, out);
        std::vector<std::uint16_t> framed;
        if (allocate(framed, std::int64_t(out[0]) * out[1] * out[2])) {
            // Zero or negative, because no source axis is longer than n. For 180 slices cut from
            // 256 the shift is -38, so target slice 0 reads cube slice 38 and slice 179 reads
            // slice 217.
            const int shift[3] = {(out[0] - n) / 2, (out[1] - n) / 2, (out[2] - n) / 2};
            for (int z = 0; z < out[2]; ++z)
                for (int y = 0; y < out[1]; ++y)
                    for (int x = 0; x < out[0]; ++x) {
                        const int sx = x - shift[0], sy = y - shift[1], sz = z - shift[2];
                        if (sx >= 0 && sy >= 0 && sz >= 0 && sx < n && sy < n && sz < n)
                            framed[size_t((std::int64_t(z) * out[1] + y) * out[0] + x)] =
                                target[size_t((std::int64_t(sz) * n + sy) * n + sx)];
                    }
            target.swap(framed);
        } else {
            // Without memory for the cut the whole cube is written, with dimensions to match.
            out[0] = out[1] = out[2] = n;
        }
    }
    return writeV16(fileName, target.data(), out[0], out[1], out[2]);
}

// No dialog is made here, even for sinc, so the run has no progress callback to cancel it.
bool CerebrixZnDoc::applyTALAndExportV16(const QString& fileName, bool trilinear, int sinc, int radius)
{
    const int sdims[3] = {ResolutionX, ResolutionY, DimZ};
    QString why;
    if (V16Data.empty() || std::int64_t(V16Data.size()) < std::int64_t(sdims[0]) * sdims[1] * sdims[2] ||
        !checkTalairachLandmarkOrder(*this, why)) {
        showWarningMessageBox(V16Data.empty() ? QStringLiteral("ERROR: No 16-bit volume to transform!") : why);
        return false;
    }
    std::vector<std::uint16_t> target;
    if (!allocate(target, 256 * 256 * 256)) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    ResampleRun run;
    run.policy.method = methodOf(trilinear, sinc);
    run.policy.truncatingCentre = true;
    run.policy.roundResult = true;
    run.policy.maxValue = 65535.0f;
    run.sincRadius = limitSincRadius(radius, 0, 8);
    run.threads = NrOfWorkerThreads;
    const ResampleGeometry g = talairachGeometry(*this, 256);
    if (!resampleVolume(VolumeView<std::uint16_t>{V16Data.data(), sdims[0], sdims[1], sdims[2]}, g, run,
                        target.data()))
        return false;
    return writeV16(fileName, target.data(), 256, 256, 256);
}

// Resamples a VMR with a verified voxel size into a 256-cube through the document's parameters.
// True says that the export was attempted; its own result is dropped, and failures are reported
// inside it.
bool CerebrixZnDoc::transformToIsoVoxel(int interpolation, const QString& isoVMRFileName)
{
    if (!isDocumentKind(TypeExtension, DocumentKind::VMR) || !VoxelResolutionVerified)
        return false;
    const float sizes[3] = {VoxelSizeX, VoxelSizeY, VoxelSizeZ};
    for (float s : sizes)
        if (!(s > 0.0f)) {
            showWarningMessageBox(QStringLiteral("ERROR: The voxel size of this VMR is not valid!"));
            return false;
        }
    translationX = translationY = translationZ = 0.0f;
    rotationX = rotationY = rotationZ = 0.0f;
    // 256 stands for a scale of one, the value restored below. A voxel size of 0.5 gives 512, a
    // size of 1 leaves 256.
    scaleX = 256.0f / sizes[0];
    scaleY = 256.0f / sizes[1];
    scaleZ = 256.0f / sizes[2];
    ExportTargetName = isoVMRFileName;
    // Up to 1 means trilinear, 2 cubic spline, 3 and above sinc. Exactly one switch is on, and the
    // switches keep these values after the call.
    trilinearInterpolation = interpolation <= 1;
    cubicSplineInterpolation = interpolation == 2;
    sincInterpolation = interpolation >= 3 ? 1 : 0;
    sincKernelSize = 3;
    applyInverseTransformation = false;
    (void)applyTRFAndExportVMR(isoVMRFileName, false, QStringLiteral("IsoVoxelation"), 256);
    // The scales had to hold until the export had built its matrix from them; now they return to
    // neutral.
    scaleX = scaleY = scaleZ = 256.0f;
    return true;
}
