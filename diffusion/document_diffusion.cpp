// Diffusion operations of the document: the gradient table from a GRB file,
// the least-squares tensor estimation, DDT reading and writing, TVL export.

#include "document/cerebrix_zn_doc.h"

#include "app/settings_globals.h"
#include "diffusion/ddt_file.h"
#include "diffusion/grb_file.h"
#include "diffusion/tensor_fit.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kDDTFilter = QStringLiteral("Diagonalized diffusion tensor files (*.ddt)");

bool isDMR(const CerebrixZnDoc& d)
{
    return isDocumentKind(d.TypeExtension, DocumentKind::DMR);
}

bool isVMR(const CerebrixZnDoc& d)
{
    return isDocumentKind(d.TypeExtension, DocumentKind::VMR);
}

// For anything but a DMR the count is that of the linked time course, which VDW data share.
int diffusionVolumes(const CerebrixZnDoc& d)
{
    return isDMR(d) ? d.NrOfVolumes : d.VTCNrOfVolumes;
}

}  // namespace

float CerebrixZnDoc::getFA(float l1, float l2, float l3) const
{
    return TensorVolume::getFA(l1, l2, l3);
}

// Builds the new table aside and swaps it in at the end, so a failed read, a refused count or a
// lack of memory leaves the old gradients and b values in place. Only a result of Failed shows a
// message.
bool CerebrixZnDoc::readGRBIntoDMR(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isReadable())
        return false;
    const int n = NrOfVolumes;
    GRBTable t;
    QString why;
    // A file with as many entries as the project has volumes is accepted without asking; any other
    // count is put to the user.
    const GRBRead r = readGRBFile(
        fileName, n, [&](int m) { return m == n || showYesNoMessageBox(grbCountQuestion(m, n)); }, t, why);
    if (r == GRBRead::Failed)
        showWarningMessageBox(why);
    if (r != GRBRead::Read)
        return false;
    std::vector<GradientDirection> directions;
    std::vector<float> values;
    try {
        // The table is sized by the project, not by the file. Entries the file does not cover keep
        // a zero direction and a b value of 0, and a file without b values leaves all of them at
        // 0.
        directions.resize(size_t(std::max(n, 0)));
        values.assign(size_t(std::max(n, 0)), 0.0f);
    } catch (const std::bad_alloc&) {
        return false;   // the old table stays
    }
    for (size_t i = 0; i < t.directions.size(); ++i) {
        directions[i] = t.directions[i];
        if (t.withBValues)
            values[i] = t.bValues[i];
    }
    gradientDirections.swap(directions);
    bValues.swap(values);
    return true;
}

void CerebrixZnDoc::slotLoadGradientDirectionTable()
{
    if (!getCerebrixView())
        return;
    const QString name = chooseOpenFileName(nullptr, QStringLiteral("Open GRB File"),
                                            getCurrentDir(),
                                            QStringLiteral("Gradient directions and b values files (*.grb)"));
    if (name.isEmpty())
        return;
    // The project is saved only after a successful read, so a refused or failed one does not touch
    // its file.
    if (readGRBIntoDMR(name) && !save())
        showWarningMessageBox(QStringLiteral(" ERROR - Could not save DMR file! "));
}

bool CerebrixZnDoc::normalizeGradients()
{
    if (gradientDirections.empty())
        return false;
    normalizeGradientDirections(gradientDirections);
    return true;
}

// Writes the converted directions to the caller's vector and leaves gradientDirections in the axes
// given by the three interpretation codes. For a document that is not a VMR it returns false and
// the vector stays as it was.
bool CerebrixZnDoc::adjustGradientDirectionsToVMRSpace(std::vector<GradientDirection>& gradients)
{
    if (!isVMR(*this))
        return false;
    gradients = gradientsInAnatomicalFrame(
        gradientDirections, {gradientXDirInterpretation, gradientYDirInterpretation, gradientZDirInterpretation},
        VDWTransformations, gradientToAnatomyMatrix);
    return true;
}

// Checks the project and its table, describes the data in a TensorFitInput, loads the samples and
// runs the fit. The document's tensor volume is replaced only after a successful fit, so any
// earlier exit keeps the previous tensors.
bool CerebrixZnDoc::estimateDiffusionTensorsUsingOLS(bool useMaskFile, int intensityThreshold)
{
    const bool dmr = isDMR(*this);
    if (!dmr && !isVMR(*this)) {
        showInfoMessageBox(QStringLiteral("INFO - Estimation of tensors only available for DMR and VMR-VDW projects"));
        return false;
    }
    if (!dmr && LinkedVDWFile.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO - No diffusion-weighted data available for estimation of tensors. "
                                          "Link a VDW file and try again."));
        return false;
    }
    const int n = diffusionVolumes(*this);
    // Both tables need exactly one entry per volume, because the fit pairs them with the samples
    // by volume number. A table left over from data with another volume count is refused here too.
    if (gradientDirections.empty() || bValues.empty() || n <= 0 || gradientDirections.size() != size_t(n)
        || bValues.size() != size_t(n)) {
        showInfoMessageBox(QStringLiteral(
            "INFO - No gradients or b values defined. Please define/load gradients before estimating tensors."));
        return false;
    }
    // Codes 1, 3, 5 name each axis once and pass; 1, 2, 5 would name the left-right axis twice and
    // leave one out. DMR data skip this test because their gradients are used without conversion.
    if (!dmr && !interpretationCodesValid(gradientXDirInterpretation, gradientYDirInterpretation,
                                          gradientZDirInterpretation)) {
        showInfoMessageBox(QStringLiteral("INFO - The gradient direction codes must name the x, y and z axes once "
                                          "each. Please set them before estimating tensors."));
        return false;
    }
    // The displayed volume becomes the reference volume of a DMR fit, so it must be a valid
    // zero-based index. The message adds 1 to show the number counted from 1.
    if (dmr && (DisplayVolume < 0 || DisplayVolume >= n)) {
        showInfoMessageBox(QStringLiteral("INFO - The displayed volume %1 is not a volume of the project (1 to %2).")
                               .arg(DisplayVolume + 1)
                               .arg(n));
        return false;
    }

    TensorFitInput in;
    in.vdwData = !dmr;
    in.threads = std::max(1, NrOfWorkerThreads);
    in.intensityThreshold = qint16(intensityThreshold);
    // Changes the document's own table in place. It has to run before the directions are copied or
    // converted below, or the fit would receive them unnormalized.
    normalizeGradients();
    if (dmr) {
        in.gradients = gradientDirections;
        in.dimX = ResolutionX;
        in.dimY = ResolutionY;
        in.dimZ = NrOfSlices;
        in.voxelSize[0] = InplaneResolutionX;
        in.voxelSize[1] = InplaneResolutionY;
        in.voxelSize[2] = SliceThickness;
        in.gap[2] = SliceGap;
        in.referenceVolume = DisplayVolume;
    } else {
        adjustGradientDirectionsToVMRSpace(in.gradients);
        const VDWBox box = vdwBoxOf(*this);
        in.dimX = box.dimX();
        in.dimY = box.dimY();
        in.dimZ = box.dimZ();
        for (double& s : in.voxelSize)
            s = box.resolution;
        in.origin[0] = box.xStart;
        in.origin[1] = box.yStart;
        in.origin[2] = box.zStart;
        in.referenceVolume = 0;
        // The first volume with b value 0 becomes the reference: b values 1000, 0, 0 select volume
        // 1. If there is none, volume 0 set above remains.
        for (int i = 0; i < n; ++i)
            if (bValues[size_t(i)] == 0.0f) {
                in.referenceVolume = i;
                break;
            }
    }
    in.bValues = bValues;

    if (dmr) {
        if (!loadFullSTCDWIAsVolumeTC() || !convertSTCDWIToStorageFormatInMemOnly(3))
            return false;
        // The fit walks the raw buffer by the given dimensions, so a mismatch must stop here
        // before it reads outside the data. The first factor is widened to 64 bits to keep the
        // product from overflowing an int.
        if (volumeTimeCourses.volumes != n
            || volumeTimeCourses.voxels != qint64(in.dimX) * in.dimY * in.dimZ) {
            showWarningMessageBox(QStringLiteral("ERROR - The diffusion data do not fit the project's dimensions."));
            return false;
        }
        // The two numbers are the steps from voxel to voxel and from volume to volume. DMR samples
        // lie volume after volume: with 1000 voxels, volume 2 of voxel 5 is sample 2005.
        in.samples = {volumeTimeCourses.samples.data(), 1, volumeTimeCourses.voxels};
    } else {
        if (!readOnlyDataOfLinkedVDW())
            return false;
        if (VTCData.size() != size_t(qint64(in.dimX) * in.dimY * in.dimZ * n)) {
            showWarningMessageBox(QStringLiteral("ERROR - The VDW data do not fit their box."));
            return false;
        }
        // VDW samples keep all volumes of a voxel together, so the steps are the other way round:
        // with 7 volumes, volume 2 of voxel 5 is sample 37. The pointer refers to VTCData itself,
        // which must not be resized before the fit returns.
        in.samples = {reinterpret_cast<const std::int16_t*>(VTCData.data()), n, 1};
        // Spatial masking of VDW data: on exactly when the mask loads and fits the box
        // (the loader says why when it does not; the estimation then goes on unmasked).
        if (useMaskFile && loadCortexBasedMaskFile(2)
            && vtcMask.size() == size_t(qint64(in.dimX) * in.dimY * in.dimZ))
            in.mask = vtcMask.data();
    }

    showBusyCursor();
    TensorFitResult result;
    QString why;
    const bool ok = fitTensorsOLS(in, result, why);
    hideBusyCursor();
    if (!ok) {
        showWarningMessageBox(why);
        return false;
    }
    showLogTab();
    for (const QString& line : result.log)
        appendLogLine(line);
    // Earlier holders of the shared pointer keep the old volume; the document moves on to the new
    // one.
    tensorVolume = std::move(result.volume);
    return true;
}

// Estimates first and asks for a file name afterwards. Cancelling the file dialog therefore loses
// nothing: the tensors stay in memory, just not saved.
void CerebrixZnDoc::slotEstimateTensorsDMR()
{
    if (!estimateDiffusionTensorsUsingOLS(false, -1))
        return;
    const QString own = removeExtension(FileName);
    // A name is proposed only for a project that has been named and whose path has an extension to
    // replace; otherwise the dialog opens in the current folder.
    const bool named = !DocumentName.startsWith(QLatin1String("untitled")) && own != FileName;
    QString name = chooseSaveFileName(nullptr, QStringLiteral("Save DDT File"),
                                      named ? own + QStringLiteral(".ddt") : getCurrentDir(), kDDTFilter);
    if (name.isEmpty())
        return;
    // The extension is appended, not exchanged, so "brain.dat" becomes "brain.dat.ddt".
    if (getExtension(name) != QLatin1String("ddt"))
        name += QStringLiteral(".ddt");
    QDir::setCurrent(getPathFromFullFileName(name));
    showBusyCursor();
    saveDiffusionTensors(name, false);
    hideBusyCursor();
}

// Reports its own failures, so callers need no second message. The gradient matrix and the project
// kind go into a DDT only, and a TVL export leaves ddtFileName alone so that it keeps naming a
// DDT.
bool CerebrixZnDoc::saveDiffusionTensors(const QString& fileName, bool tvl)
{
    if (!tensorVolume)
        return false;
    QString why;
    const bool ok = tvl ? writeTVLFile(fileName, *tensorVolume, why)
                        : writeDDTFile(fileName, *tensorVolume, isDMR(*this) ? kDDTKindDMR : kDDTKindVDW,
                                       gradientToAnatomyMatrix, why);
    if (!ok) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not open .DDT file for saving !\n\n") + why);
        return false;
    }
    if (!tvl)
        ddtFileName = fileName;
    return true;
}

// Tests the project type twice: once from ddtFileKind() before the full read, and again from the
// kind actually read. A kind of 0 skips the first test and leaves it to readDDTFile() to report a
// problem. Volume and file name are replaced only after all checks have passed.
bool CerebrixZnDoc::loadDiffusionTensors(const QString& fileName)
{
    // The project type first: any kind but the DMR one is VMR data, whether
    // or not this reader knows its layout.
    const auto typeFits = [this](int kind) {
        if (kind == kDDTKindDMR && !isDMR(*this)) {
            showWarningMessageBox(QStringLiteral(
                "ERROR - Project type of diffusion tensor data (DMR-DDT) does not fit current project type!"));
            return false;
        }
        if (kind != kDDTKindDMR && !isVMR(*this)) {
            showWarningMessageBox(QStringLiteral(
                "ERROR - Project type of diffusion tensor data (VMR-DDT) does not fit current project type!"));
            return false;
        }
        return true;
    };
    const int kind = ddtFileKind(fileName);
    if (kind != 0 && !typeFits(kind))
        return false;
    DDTFile f;
    QString why;
    if (!readDDTFile(fileName, f, why)) {
        showWarningMessageBox(why);
        return false;
    }
    if (!typeFits(f.kind))
        return false;
    std::unique_ptr<TensorVolume> volume;
    if (f.kind == kDDTKindDMR) {
        // A DMR volume takes its voxel size and slice gap from the project, so the file must have
        // the same grid.
        if (f.dim[0] != ResolutionX || f.dim[1] != ResolutionY || f.dim[2] != NrOfSlices) {
            showWarningMessageBox(
                QStringLiteral("ERROR - Dimensions of diffusion tensor file do not match dimensions of DMR project!"));
            return false;
        }
        volume = std::make_unique<TensorVolume>(f.dim[0], f.dim[1], f.dim[2], InplaneResolutionX, InplaneResolutionY,
                                                SliceThickness, 0.0, 0.0, SliceGap, 0.0, 0.0, 0.0,
                                                std::move(f.records));
    } else {
        // For VMR data the geometry comes from the file: one resolution for all three axes, with
        // elements 0, 2 and 4 of the box as the origin.
        const double r = f.resolution;
        volume = std::make_unique<TensorVolume>(f.dim[0], f.dim[1], f.dim[2], r, r, r, 0.0, 0.0, 0.0, f.box[0],
                                                f.box[2], f.box[4], std::move(f.records));
        C3dMatrix m;
        // The nine rotation values are stored row by row, so row 1, column 2 is element 5.
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                m(row, c) = f.rotation[size_t(3 * row + c)];
        gradientToAnatomyMatrix = m;
    }
    tensorVolume = std::move(volume);
    ddtFileName = fileName;
    return true;
}

void CerebrixZnDoc::slotLoadTensors()
{
    if (!getCerebrixView())
        return;
    const QString name = chooseOpenFileName(nullptr, QStringLiteral("Open DDT File"),
                                            getCurrentDir(), kDDTFilter);
    if (name.isEmpty())
        return;
    QDir::setCurrent(getPathFromFullFileName(name));
    showBusyCursor();
    // The FA map is prepared for VMR projects only, and only when this load succeeded; tensors
    // from an earlier load are not processed again.
    if (loadDiffusionTensors(name) && isVMR(*this) && tensorVolume)
        tensorVolume->computeFAMap();
    hideBusyCursor();
}
