// VTC and VDW creation: every volume of a functional or diffusion run is
// sampled through the alignment, AC-PC and Talairach steps into the
// anatomical grid, reduced to the VTC resolution inside the box, written
// volume after volume to a ".$$$" file and finally transposed so that every
// voxel's time course is contiguous. The ".$$$" file has a name of the run's
// own in the target's folder and is unlinked as soon as it is open. The
// numerics are the free functions of spatial/functional_sampling.h; these
// methods keep the messages, progress and document side effects. A failed
// run writes nothing and leaves the document as it was.

#include "app/settings_globals.h"

#include "foundation/regular_file.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "foundation/binary_stream.h"
#include "foundation/feedback.h"
#include "foundation/process_temporary_tag.h"
#include "foundation/numeric_helpers.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "preprocessing/fmr_dmr_probe.h"
#include "spatial/functional_sampling.h"
#include "spatial/tal_file.h"
#include "spatial/vtc_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <new>

namespace {

FunctionalSourceGeometry geometryOfProbe(const FmrDmrProbe& p)
{
    // The values are passed by position, so their order must follow the members of
    // FunctionalSourceGeometry: matrix size and slices first, then the voxel sizes and the gap.
    return {p.probeResolutionX, p.probeResolutionY, p.probeNrOfSlices,  p.probeInplaneResolutionX,
            p.probeInplaneResolutionY, p.probeSliceThickness, p.probeSliceGap};
}

GridBox boxOfDocument(const VTCCreationBox& d)
{
    // A GridBox counts its axes in the order Y, Z, X of the box members. Axis 0 is therefore the
    // box's Y and axis 2 its X; setBoxOfDocument and headerOfRun rely on the same order.
    return {{d.vtcBoxYStart, d.vtcBoxZStart, d.vtcBoxXStart}, {d.vtcBoxYEnd, d.vtcBoxZEnd, d.vtcBoxXEnd}};
}

void setBoxOfDocument(VTCCreationBox& d, const GridBox& b)
{
    d.vtcBoxYStart = b.start[0];
    d.vtcBoxZStart = b.start[1];
    d.vtcBoxXStart = b.start[2];
    d.vtcBoxYEnd = b.end[0];
    d.vtcBoxZEnd = b.end[1];
    d.vtcBoxXEnd = b.end[2];
}

// The file must exist before it is read; the reader reports every other failure.
bool loadTrfChecked(CerebrixZnDoc& d, const QString& name)
{
    // loadTransformation returns false without a message when a file can't be opened, so that case
    // has to be told here.
    if (!tryOpen(name)) {
        showWarningMessageBox(QStringLiteral("ERROR - Specified file \"%1\" not found!").arg(name));
        return false;
    }
    return d.loadTransformation(name, false, false);
}

// The sampling matrix of the run into trfMatrix (first volume).
bool composeSamplingMatrix(CerebrixZnDoc& d, bool talairach)
{
    // The identity stands for "no fine alignment" and clears what an earlier run may have left, as
    // the second file is optional.
    d.fineAlignmentMatrix.makeIdentity();
    const int savedMode = d.trfMode;
    d.trfMode = 1;
    bool ok = loadTrfChecked(d, d.vtcIATRFFileName);
    if (ok && !d.vtcFATRFFileName.isEmpty()) {
        // Loading the fine alignment overwrites trfMatrix, so the initial alignment is set aside
        // and put back. createFMR3DMethod is likewise kept from the first file; the second one
        // contributes its matrix.
        const C3dMatrix ia = d.trfMatrix;
        const int cm = d.createFMR3DMethod;
        ok = loadTrfChecked(d, d.vtcFATRFFileName);
        d.createFMR3DMethod = cm;
        d.fineAlignmentMatrix = d.trfMatrix;
        d.trfMatrix = ia;
        d.fineAlignmentMatrix.invertRotationTranslationMatrix();
    }
    // Restored before the error return, so the mode is back in place on both paths.
    d.trfMode = savedMode;
    if (!ok)
        return false;
    const int cm = d.createFMR3DMethod;
    const FunctionalSourceGeometry g = geometryOfProbe(d.headerProbe);
    // A file that holds a matrix goes through the matrix composition; otherwise the matrix is
    // built from the parameters now in the document. This has to happen before the AC-PC file is
    // loaded, which replaces those parameters.
    C3dMatrix m = d.trfMatrixFormatLoaded
                      ? functionalMatrixFromAlignment(d.trfMatrix, d.fineAlignmentMatrix, d.extraVMRTransf, cm, g)
                      : functionalMatrixFromParameters(d, cm, g);
    if (talairach || d.vtcTargetSpace == 2) {
        // The AC-PC file is needed for its transformation alone. The coordinate system and
        // createFMR3DMethod belong to the functional alignment and are put back, even when the
        // load fails.
        const int cs = d.coordinateSystem;
        ok = loadTrfChecked(d, d.vtcACPCTRFFileName);
        d.coordinateSystem = cs;
        d.createFMR3DMethod = cm;
        if (!ok)
            return false;
        // The AC-PC matrix stands on the right, so with column vectors a grid point passes through
        // it first and through the functional alignment second.
        m = m * acpcSamplingMatrix(d);
    }
    // From here on trfMatrix holds the composed matrix for the whole run. Later volumes reuse it
    // without composing again, so nothing may change it between volumes.
    d.trfMatrix = m;
    return true;
}

// One volume of the run into the work volume (both sampling operations).
bool sampleVolumeForVTC(CerebrixZnDoc& d, bool talairach)
{
    // The volume number comes from the document, not from an argument. Volume 0 must be sampled
    // first: it composes the matrix and, where needed, finds the box that the following volumes
    // use.
    const int t = d.vtcCurrentVolume;
    setStatusBarString(talairach
                           ? QStringLiteral(" Single-threaded transformation of FMR to VTC in Talairach space, volume: %1")
                                 .arg(t + 1)
                           : QStringLiteral(" Single-threaded FMR-VMR coregistration, volume: %1").arg(t + 1));
    // Methods above 0 need the functional voxel sizes, so unverified values end the run here
    // instead of giving a wrongly scaled result.
    if (d.createFMR3DMethod > 0 && !d.headerProbe.probeVoxelResolutionVerified) {
        showInfoMessageBox(QStringLiteral("ERROR: Source FMR file \"%1\" does not contain voxel resolution "
                                          "information.<br><br>Load FMR file, specify resolution in <b>FMR Project "
                                          "Properties</b> dialog, save it and then try again.")
                               .arg(d.vtcSourceFileName));
        return false;
    }
    const std::array<int, 3> dims = d.vtcWorkDims;
    // The product is formed in 64 bits so that large grids can't overflow int. The load of the
    // functional volume is attempted after the size check has passed, and it fills the buffer
    // sampled below.
    if (qint64(d.vtcWorkVolume.size()) < qint64(dims[0]) * dims[1] * dims[2] || !d.loadSTCVolumeFromSecondaryFMR(t))
        return false;
    if (t == 0 && !composeSamplingMatrix(d, talairach))
        return false;

    FunctionalSampling s;
    s.matrix = d.trfMatrix;
    s.columnsFirst = d.createFMR3DMethod >= 1;
    s.method = d.vtcInterpolationMethod;
    s.sincRadius = d.sincKernelSize;
    // In AC-PC space the axes are centred at 127.5, the middle of indices 0 to 255. In native
    // space the middle follows the grid: 256 voxels give 127.5 and 255 give 127.
    if (talairach)
        s.axes = talairachAxes(d.landmarks());
    else if (d.vtcTargetSpace == 2)
        s.axes = centredAxes(256, 256, 256, 127.5f, 127.5f, 127.5f);
    else
        s.axes = centredAxes(dims[0], dims[1], dims[2], float(dims[0] - 1) / 2.0f, float(dims[1] - 1) / 2.0f,
                             float(dims[2] - 1) / 2.0f);
    FunctionalWorkVolume work{dims, d.vtcWorkVolume.data()};
    const FunctionalSourceGeometry g = geometryOfProbe(d.headerProbe);
    // The search is for the first volume without a box given by the user. In Talairach space
    // createVTC has set the box before the first volume.
    const bool findBox = t == 0 && !talairach && !d.vtcUseFixedBoundingBox;
    if (findBox) {
        BoxSearch search;
        search.threshold = d.vtcIntensityThreshold;
        // The box isn't known yet, so the whole grid is sampled while the search notes where
        // values pass the threshold. The result is the raw box; createVTC checks and completes it
        // before use.
        sampleFunctionalVolume(d.stcVolume.data(), g, s, GridBox{{0, 0, 0}, dims}, work, NrOfWorkerThreads, &search);
        setBoxOfDocument(d, search.box(dims));
    } else {
        // With a known box the sampling is limited to the region its cells draw on, which saves
        // the work for the rest of the grid.
        const GridBox region = cellRegion(boxOfDocument(d), d.vtcResolution, dims);
        sampleFunctionalVolume(d.stcVolume.data(), g, s, region, work, NrOfWorkerThreads);
    }
    return true;
}

// Direction transformation records of a VDW (trfMatrix, coordinate system
// and slice-direction code are kept; the AC-PC parameters stay as loaded).
bool vdwTransformations(CerebrixZnDoc& d, std::vector<VdwTransformation>& out)
{
    // Cleared first, so the list never holds records from an earlier call. Without verified
    // position information it stays empty, which counts as success: the file then simply has no
    // direction records.
    out.clear();
    const PositionBlock& p = d.AnatomicalPosition;
    if (p.PosInfosVerified == 0)
        return true;
    C3dVector a(p.RowDirX, p.RowDirY, p.RowDirZ), b(p.ColDirX, p.ColDirY, p.ColDirZ);
    // The cross product of row and column direction gives the slice normal, but its sign says
    // nothing about the slice order. It is flipped to point from the first slice to the last: row
    // (1,0,0) and column (0,1,0) give (0,0,1); with slices running towards negative z the dot
    // product is -1 and the normal becomes (0,0,-1).
    C3dVector c = a * b;
    C3dVector slab(p.SliceNCenterX - p.Slice1CenterX, p.SliceNCenterY - p.Slice1CenterY,
                   p.SliceNCenterZ - p.Slice1CenterZ);
    slab.Normalize();
    if (c.Dot(slab) < 0.0f)
        c = -c;
    VdwTransformation scanner;
    scanner.Name = QStringLiteral("From Scanner Space to Scanned 3D Space (DICOM)");
    scanner.Matrix = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
    out.push_back(scanner);
    // In native space the scanner record is the complete list; AC-PC and Talairach runs add a
    // second one.
    if (d.vtcTargetSpace < 2)
        return true;
    // This runs after the first volume, when trfMatrix already holds the sampling matrix the
    // remaining volumes need. The load overwrites it, so it is put back together with the two
    // settings before the result is looked at.
    const C3dMatrix saved = d.trfMatrix;
    const int cs = d.coordinateSystem, cm = d.createFMR3DMethod;
    const bool ok = loadTrfChecked(d, d.vtcACPCTRFFileName);
    const C3dMatrix acpc = d.trfMatrix;
    d.trfMatrix = saved;
    d.coordinateSystem = cs;
    d.createFMR3DMethod = cm;
    if (!ok)
        return false;
    VdwTransformation toAcpc;
    toAcpc.Name = QStringLiteral("From Scanned 3D Space to AC-PC Space");
    toAcpc.FirstValueIndex = 9;
    // The rotation is stored transposed: entry 1 (r = 0, col = 1) takes acpc(1, 0). The
    // translation isn't part of this record.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            toAcpc.Matrix[size_t(3 * r + col)] = acpc(col, r);
    out.push_back(toAcpc);
    return true;
}

VtcFileRecord headerOfRun(const CerebrixZnDoc& d, bool vdw, const QString& protocol, const GridBox& box)
{
    const FmrDmrProbe& p = d.headerProbe;
    VtcFileRecord r;
    r.IsVDW = vdw;
    r.Version = vdw ? 1 : 2;
    r.SourceFile = d.vtcSourceFileName;
    r.ProtocolFile = protocol;
    r.NrOfVolumes = p.probeNrOfVolumes;
    r.Resolution = d.vtcResolution;
    // The box arrives in the axis order of GridBox, so index 0 goes to Y, 1 to Z and 2 to X. The
    // file's dimensions follow from these values and the resolution, so the box must be final by
    // now.
    r.YStart = box.start[0];
    r.YEnd = box.end[0];
    r.ZStart = box.start[1];
    r.ZEnd = box.end[1];
    r.XStart = box.start[2];
    r.XEnd = box.end[2];
    r.HemoDelay = G_hemodelay;
    r.TR = p.probeTR;
    r.HemoDelta = G_hemo_delta;
    r.HemoTau = G_hemo_tau;
    r.SegmentSize = G_segsize;
    r.SegmentOffset = G_segmoffset;
    if (vdw) {
        r.TE = p.probeTE;
        r.GradientDirectionsVerified = p.gradientDirectionsVerified;
        r.GradientXDirInterpretation = p.gradientXDirInterpretation;
        r.GradientYDirInterpretation = p.gradientYDirInterpretation;
        r.GradientZDirInterpretation = p.gradientZDirInterpretation;
        // The gradient table is passed on only if there is a direction and a b-value for each
        // volume. With a shorter list the flag stays false and both tables are left empty.
        r.GradientInformationAvailable = p.gradientInformationAvailable &&
                                         qint64(p.gradientDirections.size()) >= p.probeNrOfVolumes &&
                                         qint64(p.gradientBValues.size()) >= p.probeNrOfVolumes;
        if (r.GradientInformationAvailable) {
            r.GradientDirections = p.gradientDirections;
            r.BValues = p.gradientBValues;
        }
    }
    return r;
}

// Writes the target from the volume-ordered temporary file (open, written
// through), time fastest.
bool transposeIntoTarget(QFile& temp, const QString& tempName, const QString& target, const VtcFileRecord& header,
                         QString& why)
{
    // Reading goes through the same open file that was written, so buffered data must be flushed
    // first. The file can't be opened a second time by name, as its name may already be gone from
    // the folder.
    if (!temp.flush() || !temp.seek(0)) {
        why = QStringLiteral("ERROR - Unable to open temporary file \"%1\"!").arg(tempName);
        return false;
    }
    const qint64 n = header.NrOfVolumes, dy = header.dimY(), dz = header.dimZ(), dx = header.dimX();
    // One plane is the Y-Z layer at a fixed x. Working layer by layer keeps the memory at two
    // buffers of n * plane values: 300 volumes with a layer of 58 by 40 cells need 696000 values
    // in each, not the whole run.
    const qint64 plane = dy * dz;
    std::vector<std::int16_t> planes, line;
    try {
        planes.resize(size_t(n * plane));
        line.resize(size_t(n * plane));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR - Insufficient memory for creating temporary memory!");
        return false;
    }
    const qint64 headerSize = vtcHeaderSize(header);
    // Two bytes per value after the header. A file that is too short is refused before the target
    // is touched.
    if (temp.size() < headerSize + 2 * n * plane * dx) {
        why = QStringLiteral("ERROR - Unable to open temporary file \"%1\"!").arg(tempName);
        return false;
    }
    QString inner;
    const bool ok = saveFileSafely(
        target,
        [&](QIODevice& device, QString& w) {
            if (!writeVtcHeader(device, header))
                return false;
            BinaryReader in(&temp);
            BinaryWriter out(&device);
            // x is the outermost loop because it is the slowest axis in both files; the target can
            // thus be written straight through without seeking.
            for (qint64 x = 0; x < dx; ++x) {
                for (qint64 t = 0; t < n; ++t) {
                    // Skips t whole volumes and then x layers. With a plane of 6 cells and dx = 4,
                    // layer 2 of volume 1 starts at 2 * (24 + 12) = 72 bytes after the header.
                    in.seek(headerSize + 2 * (t * plane * dx + x * plane));
                    in.readArray(planes.data() + t * plane, plane);
                }
                // Turns "volume, then voxel" into "voxel, then time". With n = 3 and a plane of 6,
                // voxel 2 at time 1 moves from planes[8] to line[7], next to its other two time
                // points.
                for (qint64 v = 0; v < plane; ++v)
                    for (qint64 t = 0; t < n; ++t)
                        line[size_t(v * n + t)] = planes[size_t(t * plane + v)];
                out.writeArray(line.data(), n * plane);
                // Tested after each layer, so a stop or an error ends a long run early. The return
                // value below repeats the tests, which makes a broken-off loop count as failure.
                if (!in.ok() || !out.ok() || g_StopComputations)
                    break;
            }
            if (!in.ok())
                w = temp.errorString();
            return in.ok() && out.ok() && !g_StopComputations;
        },
        inner);
    // Stopped (a TERM): nothing is written under the target's name, and that is no error to tell.
    if (!ok && !g_StopComputations)
        why = QStringLiteral("ERROR - Unable to open %1 file for writing!").arg(header.IsVDW ? "VDW" : "VTC");
    return ok;
}

// The document as a run found it; put back unless the run succeeded.
class RunRollback
{
public:
    // The initialisers copy just the TransformationState and VTCCreationBox parts of the document,
    // not the document itself. The reference means the guard must not outlive it.
    explicit RunRollback(CerebrixZnDoc& d)
        : m_doc(d), m_transformation(d), m_box(d), m_probe(d.headerProbe), m_probeVolumes(d.probeNrOfVolumes)
    {
        // The large work volume needn't be kept, since it is emptied at the end in either case.
        m_box.vtcWorkVolume.clear();
    }
    ~RunRollback()
    {
        // The buffers are released after success as well as failure. shrink_to_fit is there
        // because clear alone keeps the memory reserved.
        m_doc.vtcWorkVolume.clear();
        m_doc.vtcWorkVolume.shrink_to_fit();
        m_doc.stcVolume.clear();
        m_doc.stcVolume.shrink_to_fit();
        if (m_committed)
            return;
        // The casts restrict the assignment to these parts of the document; other members keep
        // what the run gave them.
        static_cast<TransformationState&>(m_doc) = m_transformation;
        static_cast<VTCCreationBox&>(m_doc) = m_box;
        m_doc.headerProbe = m_probe;
        m_doc.probeNrOfVolumes = m_probeVolumes;
    }
    // Must be the last step of a successful run: a return before it makes the destructor restore
    // the old state.
    void commit() { m_committed = true; }

private:
    CerebrixZnDoc& m_doc;
    TransformationState m_transformation;
    VTCCreationBox m_box;
    FmrDmrProbe m_probe;
    int m_probeVolumes;
    bool m_committed = false;
};

}  // namespace

bool CerebrixZnDoc::transformFMRtoVMRforVTC()
{
    return sampleVolumeForVTC(*this, false);
}

bool CerebrixZnDoc::transformFMRtoVMRtoACPCtoTALforVTC()
{
    return sampleVolumeForVTC(*this, true);
}

// The names, files, resolution and grid are checked before the document is changed. The volumes
// are then sampled in order, the first one settling matrix, box and header, and appended to the
// temporary file, which is transposed at the end. With scripted set, the question about a missing
// landmark file is skipped; error messages still appear.
bool CerebrixZnDoc::createVTC(bool scripted, bool vdw)
{
    const QString word = vdw ? QStringLiteral("VDW") : QStringLiteral("VTC");
    if (vtcSourceFileName.isEmpty()) {
        showWarningMessageBox(vdw ? QStringLiteral("ERROR - No DMR file specified !")
                                  : QStringLiteral("ERROR: No FMR file specified !"));
        return false;
    }
    if (vtcTargetFileName.isEmpty()) {
        showWarningMessageBox(QStringLiteral("ERROR - No resulting %1 file specified !").arg(word));
        return false;
    }
    if (vtcIATRFFileName.isEmpty() && vtcFATRFFileName.isEmpty()) {
        showWarningMessageBox(QStringLiteral("ERROR - Spatial transformation (TRF) file for aligning slice-based "
                                             "data to 3D VMR volume not specified !"));
        return false;
    }
    // The files named decide the target space: 3 is Talairach, 2 is AC-PC and 1 the document's own
    // grid. A landmark file takes precedence over the AC-PC file.
    const int space = !vtcTALFileName.isEmpty() ? 3 : (!vtcACPCTRFFileName.isEmpty() ? 2 : 1);
    if (vtcTALFileName.isEmpty() && !scripted &&
        !showYesNoMessageBox(QStringLiteral("INFO - No Talairach landmark (TAL) file specified. \nResulting \"%1\" "
                                            "file will not be in Talairach space! \n\nDo you want to continue?\n")
                                 .arg(word)))
        return false;
    if (!tryOpen(vtcSourceFileName)) {
        // Before the temporary file beside it, whose failure would hide what is missing.
        showWarningMessageBox(QStringLiteral("ERROR - Can not open %1 file: \"%2\" !")
                                  .arg(vdw ? QStringLiteral("DMR") : QStringLiteral("FMR"), vtcSourceFileName));
        return false;
    }
    // Every named file, the fine alignment too: a stale transformation must not make a file.
    QStringList needed{vtcIATRFFileName};
    if (!vtcFATRFFileName.isEmpty())
        needed << vtcFATRFFileName;
    // Talairach runs need the AC-PC file too, because their sampling matrix includes that step.
    if (space >= 2)
        needed << vtcACPCTRFFileName;
    if (space == 3)
        needed << vtcTALFileName;
    for (const QString& name : needed)
        if (!tryOpen(name)) {
            showWarningMessageBox(QStringLiteral("ERROR - Specified file \"%1\" not found!").arg(name));
            return false;
        }
    const int r = vtcResolution;
    if (r < 1 || r > 3) {
        showWarningMessageBox(QStringLiteral("ERROR - The %1 resolution must be 1, 2 or 3!").arg(word));
        return false;
    }
    // Native runs use the dimensions of the loaded volume, the other spaces a cube of 256.
    const std::array<int, 3> grid = space == 1 ? std::array<int, 3>{ResolutionX, ResolutionY, DimZ}
                                               : std::array<int, 3>{256, 256, 256};
    if (grid[0] < 1 || grid[1] < 1 || grid[2] < 1 || qint64(VMRData.size()) < qint64(ResolutionX) * ResolutionY * DimZ) {
        showWarningMessageBox(QStringLiteral("ERROR - No anatomical volume to create the %1 file for!").arg(word));
        return false;
    }

    // Created after the checks and before the first change to the document, so that the returns
    // from here on undo what the run did.
    RunRollback rollback(*this);
    vtcTargetSpace = space;
    auto progress = newProgressDialog(QStringLiteral(" Creating %1 File...").arg(word),
                                      QStringLiteral(" Abort computation "), 100, nullptr,
                                      QStringLiteral("ProgressDlg"));
    processPendingEvents();
    progress->setValue(1);
    try {
        // A failed table is turned into the same exception as a failed allocation, so both end in
        // one message.
        if (!createSinCosTable())
            throw std::bad_alloc();
        vtcWorkVolume.assign(size_t(grid[0]) * size_t(grid[1]) * size_t(grid[2]), 0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory for creating 3D functional volume!"));
        return false;
    }
    // The dimensions must describe the buffer just allocated; sampleVolumeForVTC compares the two
    // before it writes.
    vtcWorkDims = grid;

    // The source's folder becomes the current one (below); relative targets are taken from it.
    const QString sourceFolder = selectPath(vtcSourceFileName);
    const QString target = QFileInfo(vtcTargetFileName).isRelative() && !sourceFolder.isEmpty()
                               ? combinePathAndFileName(sourceFolder, vtcTargetFileName)
                               : vtcTargetFileName;
    // The volume-ordered intermediate file: a name of this run's own in the
    // target's folder (two creations from one run never share it), unlinked
    // at once, so that no exit path, a killed program neither, leaves it behind.
    const QFileInfo targetInfo(target);
    // Named with the run's tag for the moment it has a name.
    QTemporaryFile temp(taggedTemporaryName(targetInfo.absoluteDir().filePath(targetInfo.completeBaseName()),
                                            QStringLiteral(".XXXXXX.$$$")));
    if (!temp.open()) {
        showWarningMessageBox(
            QStringLiteral("ERROR: Unable to open temporary file for writing in routine \"createVTC\"!"));
        return false;
    }
    const QString tempName = temp.fileName();
    // If the open file can't be removed by name, as on Windows, automatic removal stays on and the
    // destructor deletes it instead.
    if (QFile::remove(tempName))
        temp.setAutoRemove(false);   // gone from the folder; the open file lives until it is closed

    // Emptied first, so that a file name or sizes left by an earlier project can't pass the checks
    // below if the probe fails.
    headerProbe = FmrDmrProbe{};
    // The return value is used solely for whether a protocol is named. Whether the probe worked is
    // seen from probeFileName.
    const bool namesProtocol = getInfosFromFMRDMR(vtcSourceFileName);
    const FmrDmrProbe& p = headerProbe;
    if (p.probeFileName.isEmpty())
        return false;   // the probe reported why
    if (p.probeNrOfVolumes < 1 || p.probeResolutionX < 1 || p.probeResolutionY < 1 || p.probeNrOfSlices < 1) {
        showWarningMessageBox(QStringLiteral("ERROR - The project \"%1\" holds no volumes!").arg(vtcSourceFileName));
        return false;
    }
    const QString protocol = namesProtocol && !p.probeProtocolFile.isEmpty() ? p.probeProtocolFile
                                                                             : QStringLiteral("<none>");
    try {
        // Sized for one functional volume and reused for each time point, so the memory needed
        // doesn't grow with the length of the run.
        stcVolume.assign(size_t(p.probeResolutionX) * size_t(p.probeResolutionY) * size_t(p.probeNrOfSlices), 0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR - Insufficient memory for the functional volume!"));
        return false;
    }

    // The Talairach box doesn't depend on the data, so it is settled before sampling. The
    // landmarks must also be loaded by now, because the sampling axes are made from them.
    if (space == 3) {
        QString why;
        if (!loadTalairachLandmarks(vtcTALFileName))
            return false;
        if (!checkTalairachLandmarkOrder(landmarks(), why)) {
            showWarningMessageBox(why);
            return false;
        }
        const int zEnd = vtcUseExtendedTALBox ? talBoxZEndExtended : talBoxZEnd;
        GridBox b{{talBoxYStart, talBoxZStart, talBoxXStart}, {talBoxYEnd, zEnd, talBoxXEnd}};
        if (vtcUseFixedBoundingBox) {
            const GridBox f = boxOfDocument(*this);
            // The user's box is held inside the Talairach box with room for at least one voxel at
            // either end. With limits 50 and 200, a start of 20 becomes 50 and one of 230 becomes
            // 199; an end of 250 becomes 200 and one of 10 becomes 51.
            for (size_t a = 0; a < 3; ++a) {
                const int lo = b.start[a], hi = b.end[a];
                const int startLimit = a == 1 ? talBoxZEnd - 1 : hi - 1;   // 171 also for the extended box
                b.start[a] = std::max(lo, std::min(f.start[a], startLimit));
                b.end[a] = std::max(std::min(f.end[a], hi), lo + 1);
            }
        }
        setBoxOfDocument(*this, completeVtcBox(b, r, grid));
    } else if (vtcUseFixedBoundingBox) {
        setBoxOfDocument(*this, completeVtcBox(boxOfDocument(*this), r, grid));
    }

    const int volumes = p.probeNrOfVolumes;
    VtcFileRecord header;
    std::vector<std::int16_t> cells;
    BinaryWriter out(&temp);
    for (int t = 0; t < volumes; ++t) {
        // The bar reaches 99 with the last volume: volume 50 of 200 gives int(24.75) = 24.
        progress->setValue(int(float(t + 1) / float(volumes) * 99.0f));
        // Pending events are handled first, so that a click on the abort button is seen by the
        // test that follows.
        processPendingEvents();
        // Its Cancel, a stop of the running script, a TERM: the flag they all set.
        if (progress->wasCanceled() || g_StopComputations) {
            progress->setValue(100);
            return false;
        }
        // Must be set before the call, since both sampling methods read the volume number from the
        // document.
        vtcCurrentVolume = t;
        const bool ok = space == 3 ? transformFMRtoVMRtoACPCtoTALforVTC() : transformFMRtoVMRforVTC();
        if (!ok) {
            progress->setValue(100);
            return false;
        }
        if (t == 0) {
            if (space != 3 && !vtcUseFixedBoundingBox) {
                if (vtcBoxYStart >= 4096) {   // nothing above the threshold
                    showWarningMessageBox(QStringLiteral("ERROR - No voxel of the first volume lies above the "
                                                         "intensity threshold %1: no %2 file written!")
                                              .arg(double(vtcIntensityThreshold))
                                              .arg(word));
                    return false;
                }
                // Comes after the test for an empty result, so only a box found in the data is
                // completed to the resolution.
                setBoxOfDocument(*this, completeVtcBox(boxOfDocument(*this), r, grid));
            }
            // Built once, when the box is final. The same record later gives the offsets for
            // reading the temporary file, so the box must not change after this.
            header = headerOfRun(*this, vdw, protocol, boxOfDocument(*this));
            if (vdw && !vdwTransformations(*this, header.Transformations))
                return false;
            // The temporary file starts with the same header as the target, so
            // vtcHeaderSize(header) is where its data begin. The volumes must follow without gaps,
            // as transposeIntoTarget computes their positions.
            if (!writeVtcHeader(temp, header)) {
                showWarningMessageBox(
                    QStringLiteral("ERROR: Unable to open temporary file for writing in routine \"createVTC\"!"));
                return false;
            }
        }
        // The work volume is overwritten by the next time point, so it is reduced and written out
        // before the loop goes on. cells is reused from volume to volume.
        reduceToCells({vtcWorkDims, vtcWorkVolume.data()}, boxOfDocument(*this), r, NrOfWorkerThreads, cells);
        if (!out.writeArray(cells.data(), qint64(cells.size()))) {
            showWarningMessageBox(
                QStringLiteral("ERROR: Unable to open temporary file for writing in routine \"createVTC\"!"));
            return false;
        }
    }
    // Released early, since the transposition needs large buffers of its own.
    vtcWorkVolume.clear();
    vtcWorkVolume.shrink_to_fit();
    stcVolume.clear();
    stcVolume.shrink_to_fit();

    // The directory changes after the last volume is sampled; until then relative TRF and TAL
    // names keep the meaning they had when they were checked.
    if (!sourceFolder.isEmpty())
        QDir::setCurrent(sourceFolder);
    QString why;
    if (!transposeIntoTarget(temp, tempName, target, header, why)) {
        // An empty reason means the computation was stopped, which ends the run without a message.
        if (!why.isEmpty())
            showWarningMessageBox(why);
        return false;
    }
    // The document takes over the header size and the direction records once the target has been
    // written, so they can't describe a file that failed.
    VTCHeaderSize = int(vtcHeaderSize(header));
    if (vdw)
        VDWTransformations = header.Transformations;
    rollback.commit();
    return true;
}
