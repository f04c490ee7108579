// Reading a VMR into the document and saving it. The file is read into a
// fresh record first; the document changes only when the whole read succeeded.

#include "document/cerebrix_zn_doc.h"
#include "document/vmr_document.h"
#include "document/document_kind.h"
#include "document/vmr_file.h"
#include "foundation/content_stamp.h"
#include "foundation/feedback.h"

#include <QHashFunctions>

#include <algorithm>

namespace {

// Shows a reader failure with the document reader's messages.
void reportDocumentReadFailure(VmrReadError error, const QString& why)
{
    switch (error) {
    case VmrReadError::CannotOpen:
        showWarningMessageBox(QStringLiteral("ERROR: Can not open specified VMR file !"));
        break;
    case VmrReadError::NewerVersion:
        showInfoMessageBox(why);
        break;
    case VmrReadError::DimensionMismatch:
        showWarningMessageBox(QStringLiteral("ERROR: Dimensions of current data set do not match with reload file!"));
        break;
    case VmrReadError::OutOfMemory:
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory for VMR data set."));
        break;
    default:
        showWarningMessageBox(QStringLiteral("ERROR: ") + why + QStringLiteral(" !"));
        break;
    }
}

}  // namespace

// The file goes into a local record, so a failed read returns before any member changes. With
// `reload` it must have the document's dimensions, and the layout, cross and view transform stay.
bool CerebrixZnDoc::readVMR(const QString& fileName, bool reload, bool /*setNames*/)
{
    VmrReadOptions options;
    // The reader skips an expectation of 0 or less, so each is raised to at least 1. With
    // ResolutionX still 0 the reload expects 1 and refuses a 256-wide file, which 0 would let
    // through.
    if (reload) {
        options.expectDimX = std::max(ResolutionX, 1);
        options.expectDimY = std::max(ResolutionY, 1);
        options.expectDimZ = std::max(DimZ, 1);
    }
    VmrFileRecord rec;
    QString why;
    VmrReadError error = VmrReadError::None;
    if (!readVmrFile(fileName, rec, why, options, &error)) {
        reportDocumentReadFailure(error, why);
        return false;
    }

    TypeExtension = DocumentKind::VMR;
    ResolutionX = rec.dimX;
    ResolutionY = rec.dimY;
    DimZ = rec.dimZ;
    VMRData.swap(rec.voxels);
    // Must follow the swap: the stamp is taken from VMRData, and isModified() later compares
    // against it. The previous voxels now sit in `rec` and go with it.
    VMRDataSavedStamp = vmrDataStamp();
    if (rec.crossCorrelationMap)
        MapResolution = rec.mapResolution;
    OffsetX = rec.offsetX;
    OffsetY = rec.offsetY;
    OffsetZ = rec.offsetZ;
    FramingCubeDim = rec.framingCubeDim;

    // A version-1 file ends after its voxels, so the document keeps its position, transformations
    // and voxel sizes. The offsets and framing cube above are replaced even then, by the reader's
    // defaults.
    if (rec.version >= 2) {
        AnatomicalPosition = rec.position;
        // Counted before the next line moves the names out of the record.
        NrOfPastSpatialTransformations = int(rec.transformationNames.size());
        NameOfSpatialTransformation = std::move(rec.transformationNames);
        TypeOfSpatialTransformation = std::move(rec.transformationTypes);
        AppliedToFileName = std::move(rec.appliedToFileNames);
        NrOfTransformationValues = std::move(rec.transformationValueCounts);
        TransformationValues = std::move(rec.transformationValues);
        TransformationValuesStart.clear();
        // Running sums give each entry's first index in the flat value list: counts of 16, 16 and
        // 6 give starts of 0, 16 and 32.
        int start = 0;
        for (int count : NrOfTransformationValues) {
            TransformationValuesStart.push_back(start);
            start += count;
        }
        // A version-2 file may end before these; the document keeps its values then.
        if (rec.hasTransformationTrailer) {
            RadiologicalConvention = rec.radiologicalConvention;
            VoxelSizeX = rec.voxelSizeX;
            VoxelSizeY = rec.voxelSizeY;
            VoxelSizeZ = rec.voxelSizeZ;
            VoxelResolutionVerified = rec.voxelResolutionVerified;
            VoxelResolutionInTALmm = rec.voxelResolutionInTALmm;
            V16MinIntensity = rec.v16MinIntensity;
            V16MedianIntensity = rec.v16MedianIntensity;
            V16MaxIntensity = rec.v16MaxIntensity;
        }
    }

    if (!reload) {
        LayoutNRows = 2;
        LayoutNColumns = 2;
        CrossX = float(rec.dimX / 2);
        CrossY = float(rec.dimY / 2);
        CrossZ = float(rec.dimZ / 2);
        translationX = translationY = translationZ = 0.0f;
        rotationX = rotationY = rotationZ = 0.0f;
        scaleX = scaleY = scaleZ = 256.0f;
    }
    return true;
}

// Reads a volume for the caller and leaves the document's own alone. A dimension passed in as -1
// demands the document's; any other value accepts what the file has. An empty `buffer` receives
// the reader's allocation, a filled one is written in place.
bool CerebrixZnDoc::readVMR(const QString& fileName, std::vector<unsigned char>& buffer, int& dimX, int& dimY,
                            int& dimZ, int& offsetX, int& offsetY, int& offsetZ)
{
    if (fileName.isEmpty()) {
        setStatusBarString(QStringLiteral(" Loading of VMR aborted"));
        return false;
    }
    VmrReadOptions options;
    // The read stops after the three offsets, so a damaged trailer does not matter here. Versions
    // 4 to 10 are read with the layout of version 3.
    options.scope = VmrReadScope::Offsets;
    options.acceptNewerVersions = true;
    options.refuseCrossCorrelation = true;
    // Without a volume of its own the document has no dimension to match.
    const auto expected = [](int passed, int own) { return passed != -1 ? 0 : own >= 1 ? own : 1 << 20; };
    // 0 switches the check off. 1 << 20 lies above the 32767 a file can hold, so -1 on a document
    // without a volume refuses the file; with ResolutionX at 256, -1 demands a width of 256.
    options.expectDimX = expected(dimX, ResolutionX);
    options.expectDimY = expected(dimY, ResolutionY);
    options.expectDimZ = expected(dimZ, DimZ);
    if (!buffer.empty()) {
        options.voxelTarget = buffer.data();
        options.voxelTargetSize = qint64(buffer.size());
    }
    VmrFileRecord rec;
    QString why;
    VmrReadError error = VmrReadError::None;
    if (!readVmrFile(fileName, rec, why, options, &error)) {
        switch (error) {
        case VmrReadError::CannotOpen:
        case VmrReadError::CrossCorrelation:
            showWarningMessageBox(why);
            break;
        case VmrReadError::DimensionMismatch:
            showWarningMessageBox(
                QStringLiteral("ERROR: File dimensions of read VMR file \"%1\" do not fit to primary VMR data set!")
                    .arg(fileName));
            break;
        case VmrReadError::OutOfMemory:
            showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
            break;
        default:
            showWarningMessageBox(QStringLiteral("ERROR: ") + why + QStringLiteral(" !"));
            break;
        }
        return false;
    }
    if (buffer.empty())
        buffer.swap(rec.voxels);
    dimX = rec.dimX;
    dimY = rec.dimY;
    dimZ = rec.dimZ;
    offsetX = rec.offsetX;
    offsetY = rec.offsetY;
    offsetZ = rec.offsetZ;
    return true;
}

// The voxels are left out, as the writer takes them through a separate pointer. The transformation
// lists are cut to the shortest, so the writer finds them equally long.
VmrFileRecord vmrHeaderRecordOf(const CerebrixZnDoc& doc)
{
    VmrFileRecord rec;
    rec.dimX = doc.ResolutionX;
    rec.dimY = doc.ResolutionY;
    rec.dimZ = doc.DimZ;
    rec.offsetX = doc.OffsetX;
    rec.offsetY = doc.OffsetY;
    rec.offsetZ = doc.OffsetZ;
    rec.framingCubeDim = doc.FramingCubeDim;
    rec.position = doc.AnatomicalPosition;

    // The entries in order; the values of each taken in turn from the flat list.
    const int n = std::clamp(doc.NrOfPastSpatialTransformations, 0,
                             int(std::min({qsizetype(doc.NameOfSpatialTransformation.size()),
                                           qsizetype(doc.TypeOfSpatialTransformation.size()),
                                           qsizetype(doc.AppliedToFileName.size()),
                                           qsizetype(doc.NrOfTransformationValues.size())})));
    // A negative count is copied as it stands but adds nothing to the total; the writer's
    // consistency check then refuses the record.
    size_t totalValues = 0;
    for (int i = 0; i < n; ++i) {
        rec.transformationNames.append(doc.NameOfSpatialTransformation[i]);
        rec.transformationTypes.push_back(doc.TypeOfSpatialTransformation[size_t(i)]);
        rec.appliedToFileNames.append(doc.AppliedToFileName[i]);
        rec.transformationValueCounts.push_back(doc.NrOfTransformationValues[size_t(i)]);
        totalValues += size_t(std::max(doc.NrOfTransformationValues[size_t(i)], 0));
    }
    // Counts of 16 and 6 take the first 22 values. A shorter list is copied whole, and the writer
    // refuses the mismatch.
    rec.transformationValues.assign(doc.TransformationValues.begin(),
                                    doc.TransformationValues.begin() +
                                        std::ptrdiff_t(std::min(totalValues, doc.TransformationValues.size())));
    rec.radiologicalConvention = doc.RadiologicalConvention;
    rec.voxelSizeX = doc.VoxelSizeX;
    rec.voxelSizeY = doc.VoxelSizeY;
    rec.voxelSizeZ = doc.VoxelSizeZ;
    rec.voxelResolutionVerified = doc.VoxelResolutionVerified;
    rec.voxelResolutionInTALmm = doc.VoxelResolutionInTALmm;
    // These are the reference values read from the VMR, not v16Min, v16Median and v16Max, which
    // readV16() computes.
    rec.v16MinIntensity = doc.V16MinIntensity;
    rec.v16MedianIntensity = doc.V16MedianIntensity;
    rec.v16MaxIntensity = doc.V16MaxIntensity;

    return rec;
}

int CerebrixZnDoc::saveVMRFile()
{
    const VmrFileRecord rec = vmrHeaderRecordOf(*this);
    QString why;
    // The writer gets a bare pointer and can't tell its length, so a volume too short for its
    // dimensions has to be caught here.
    const bool sized = qint64(VMRData.size()) >= qint64(ResolutionX) * ResolutionY * DimZ;
    if (!sized)
        why = QStringLiteral("the document holds fewer voxels than its dimensions");
    if (!sized || !writeVmrFile(FileName, rec, VMRData.data(), why)) {
        SaveFailureReason = why;
        reportVmrSaveFailure(why);
        return 0;
    }
    // Renewed after a successful write alone: after a failed one the old stamp stays and
    // isModified() goes on reporting changed voxels. ModifiedFlag is not touched here.
    VMRDataSavedStamp = vmrDataStamp();
    return 1;
}

std::size_t CerebrixZnDoc::vmrDataStamp() const
{
    return contentStamp(VMRData.data(), VMRData.size());
}

// The stamp finds voxels that were changed without setting the flag. It is computed just when the
// flag is clear and an earlier stamp exists to compare with.
bool CerebrixZnDoc::isModified() const
{
    return ModifiedFlag || (VMRDataSavedStamp && *VMRDataSavedStamp != vmrDataStamp());
}

// Clearing the flag must also renew the stamp, or isModified() would go on reporting the voxel
// changes just declared saved. Setting it leaves the stamp alone.
void CerebrixZnDoc::setModifiedFlag(bool modified)
{
    ModifiedFlag = modified;
    if (!modified && !VMRData.empty() && isDocumentKind(TypeExtension, DocumentKind::VMR))
        VMRDataSavedStamp = vmrDataStamp();
}
