// Host functions for the anatomical volume of the current document.
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/vmr_framing.h"
#include "foundation/feedback.h"
#include "glm/glm_publish.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_host_context.h"
#include "spatial/header_alignment.h"

#include <algorithm>
#include <cstring>

namespace {

// Each target may be null, so a plug-in can ask for just one of the three values.
void writeThree(int* a, int* b, int* c, int x, int y, int z)
{
    if (a)
        *a = x;
    if (b)
        *b = y;
    if (c)
        *c = z;
}

// The parameters have 64 bits so that int sizes are widened before they are multiplied: 2048 x
// 2048 x 1024 is 4294967296, more than an int can hold. A size of zero or less gives no voxels.
size_t voxelCount(qint64 x, qint64 y, qint64 z)
{
    return x > 0 && y > 0 && z > 0 ? size_t(x * y * z) : 0;
}

// Replaces the list of past transformations with the record's (at most 10,
// each with at most 100 values).
void pastTransformationsFromRecord(const PluginPastTransformationsHeader& header, AnatomicalHeader& to)
{
    // The count comes from the plug-in and steers the loop over the record's fixed arrays, so it
    // is limited first: -3 becomes 0 and 25 becomes 10.
    const int count = std::clamp(header.NrOfPastSpatialTransformations, 0, CXZN_MAX_PAST_TRANSFORMATIONS);
    to.NrOfPastSpatialTransformations = count;
    // The two text lists are emptied and grow in the loop, while the number vectors get their full
    // length now. All of them must end with count entries, since they are read by the same index.
    to.NameOfSpatialTransformation.clear();
    to.AppliedToFileName.clear();
    to.TypeOfSpatialTransformation.assign(size_t(count), 0);
    to.NrOfTransformationValues.assign(size_t(count), 0);
    to.TransformationValuesStart.assign(size_t(count), 0);
    to.TransformationValues.clear();
    for (int i = 0; i < count; ++i) {
        // The limits of 100 here and 500 below keep a text without a closing zero from being read
        // past its field. The getter fills the same fields with sizes 101 and 501, closing zero
        // included.
        to.NameOfSpatialTransformation << QString::fromLatin1(header.NameOfSpatialTransformation[i],
                                                              qstrnlen(header.NameOfSpatialTransformation[i], 100));
        to.TypeOfSpatialTransformation[size_t(i)] = header.TypeOfSpatialTransformation[i];
        to.AppliedToFileName << QString::fromLatin1(header.AppliedToFileName[i],
                                                    qstrnlen(header.AppliedToFileName[i], 500));
        const int n = std::clamp(header.NrOfTransformationValues[i], 0, CXZN_MAX_TRANSFORMATION_VALUES);
        to.NrOfTransformationValues[size_t(i)] = n;
        // The values of all transformations stand end to end in one list, so each start is the
        // length of that list before the entry's own values are added. Counts of 16, 0 and 9 give
        // the starts 0, 16 and 16.
        to.TransformationValuesStart[size_t(i)] = int(to.TransformationValues.size());
        to.TransformationValues.insert(to.TransformationValues.end(), header.TransformationValues[i],
                                       header.TransformationValues[i] + n);
    }
}

// Lets znCalculateIAMatrix pass on result pointers that the plug-in left null.
void writeFloat(float* to, float value)
{
    if (to)
        *to = value;
}

} // namespace

extern "C" {

unsigned char* znGetCurrentVMR(int* dimX, int* dimY, int* dimZ)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    if (!doc || doc->VMRData.empty()) {
        // The sizes are set to 0 on failure, so a plug-in that loops over them without testing the
        // pointer does nothing.
        writeThree(dimX, dimY, dimZ, 0, 0, 0);
        return nullptr;
    }
    writeThree(dimX, dimY, dimZ, doc->ResolutionX, doc->ResolutionY, doc->DimZ);
    // These are the document's own voxels, so writing to them changes the volume. After a
    // successful znReframeCurrentVMR the pointer is stale and must be fetched again.
    return doc->VMRData.data();
}

int znGetMainHeaderOfCurrentVMR(PluginVmrMainHeader* header)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    if (!doc || !header)
        return 0;
    copyTextToPluginBuffer(doc->FileName.toLatin1(), header->FileName, 301, true);
    header->DimX = doc->ResolutionX;
    header->DimY = doc->ResolutionY;
    header->DimZ = doc->DimZ;
    header->OffsetX = doc->OffsetX;
    header->OffsetY = doc->OffsetY;
    header->OffsetZ = doc->OffsetZ;
    header->FramingCube = doc->FramingCubeDim;
    header->VoxelSizeX = doc->VoxelSizeX;
    header->VoxelSizeY = doc->VoxelSizeY;
    header->VoxelSizeZ = doc->VoxelSizeZ;
    // Flags go out as 0 or 1, while the setter takes any value other than 0 as true.
    header->VoxelResolutionVerified = doc->VoxelResolutionVerified ? 1 : 0;
    header->VoxelResolutionInTALmm = doc->VoxelResolutionInTALmm ? 1 : 0;
    header->LeftRightConvention = doc->RadiologicalConvention ? 1 : 0;
    header->V16MinIntensity = doc->V16MinIntensity;
    header->V16MedianIntensity = doc->V16MedianIntensity;
    header->V16MaxIntensity = doc->V16MaxIntensity;
    return 1;
}

// Takes over everything the getter fills in except FileName, which is ignored.
int znSetMainHeaderOfCurrentVMR(PluginVmrMainHeader* header)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    if (!doc || !header)
        return 0;
    // Sizes are kept only together with a matching voxel buffer (znReframeCurrentVMR changes both).
    if (voxelCount(header->DimX, header->DimY, header->DimZ) != doc->VMRData.size())
        return 0;
    // Only the product of the sizes was compared, so the split between the axes may change: 256 x
    // 256 x 128 and 128 x 256 x 256 both have 8388608 voxels.
    doc->ResolutionX = header->DimX;
    doc->ResolutionY = header->DimY;
    doc->DimZ = header->DimZ;
    doc->OffsetX = header->OffsetX;
    doc->OffsetY = header->OffsetY;
    doc->OffsetZ = header->OffsetZ;
    doc->FramingCubeDim = header->FramingCube;
    doc->VoxelSizeX = header->VoxelSizeX;
    doc->VoxelSizeY = header->VoxelSizeY;
    doc->VoxelSizeZ = header->VoxelSizeZ;
    doc->VoxelResolutionVerified = header->VoxelResolutionVerified != 0;
    doc->VoxelResolutionInTALmm = header->VoxelResolutionInTALmm != 0;
    doc->RadiologicalConvention = header->LeftRightConvention != 0;
    doc->V16MinIntensity = header->V16MinIntensity;
    doc->V16MedianIntensity = header->V16MedianIntensity;
    doc->V16MaxIntensity = header->V16MaxIntensity;
    return 1;
}

int znGetPastTransformationsHeaderOfCurrentVMR(PluginPastTransformationsHeader* header)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    if (!doc || !header)
        return 0;
    // The record holds the first 10 transformations and 100 values of each.
    const int count = std::clamp(doc->NrOfPastSpatialTransformations, 0, CXZN_MAX_PAST_TRANSFORMATIONS);
    header->NrOfPastSpatialTransformations = count;
    // Position of the current entry's values in the document's single list, built up from the
    // counts of the entries before it.
    size_t start = 0;
    for (int i = 0; i < count; ++i) {
        // value(i) gives an empty string when the list of names is shorter than the count, so a
        // gap comes out as empty text.
        copyTextToPluginBuffer(doc->NameOfSpatialTransformation.value(i).toLatin1(),
                               header->NameOfSpatialTransformation[i], 101, true);
        header->TypeOfSpatialTransformation[i] =
            size_t(i) < doc->TypeOfSpatialTransformation.size() ? doc->TypeOfSpatialTransformation[size_t(i)] : 0;
        copyTextToPluginBuffer(doc->AppliedToFileName.value(i).toLatin1(), header->AppliedToFileName[i], 501, true);
        // A missing or negative count is taken as 0, so it neither copies values nor moves the
        // start backwards.
        const int stored = size_t(i) < doc->NrOfTransformationValues.size()
                               ? std::max(0, doc->NrOfTransformationValues[size_t(i)])
                               : 0;
        // The comparison protects the unsigned subtraction, which would wrap to a huge number if
        // start lay behind the end.
        const size_t available = start < doc->TransformationValues.size() ? doc->TransformationValues.size() - start : 0;
        const int n = int(std::min<size_t>({size_t(stored), size_t(CXZN_MAX_TRANSFORMATION_VALUES), available}));
        header->NrOfTransformationValues[i] = n;
        std::copy_n(doc->TransformationValues.begin() + qsizetype(start), n, header->TransformationValues[i]);
        // Advances by the stored count and not by the copied one. Of an entry with 120 values only
        // 100 are copied, but the next entry still begins 120 values further on.
        start += size_t(stored);
    }
    return 1;
}

int znSetPastTransformationsHeaderOfCurrentVMR(PluginPastTransformationsHeader* header)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    if (!doc || !header)
        return 0;
    // The document itself serves as the AnatomicalHeader here, so its lists are replaced in place;
    // znCalculateIAMatrix uses the same helper on a separate header.
    pastTransformationsFromRecord(*header, *doc);
    return 1;
}

int znGetScannerPositionHeaderOfCurrentVMR(PluginScannerPositionHeader* header)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    if (!doc || !header)
        return 0;
    positionRecordFromBlock(doc->AnatomicalPosition, *header);
    return 1;
}

int znSetScannerPositionHeaderOfCurrentVMR(PluginScannerPositionHeader* header)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    if (!doc || !header)
        return 0;
    // The same conversion prepares both inputs of znCalculateIAMatrix, so a record is read alike
    // in both places.
    positionBlockFromRecord(*header, doc->AnatomicalPosition);
    return 1;
}

int znReframeCurrentVMR(int newDimX, int newDimY, int newDimZ)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    // The stored sizes must describe the buffer exactly, because frameVolumeInDims gets just a
    // pointer and these sizes and cannot check the length itself.
    if (!doc || newDimX <= 0 || newDimY <= 0 || newDimZ <= 0 ||
        voxelCount(doc->ResolutionX, doc->ResolutionY, doc->DimZ) != doc->VMRData.size())
        return 0;
    std::vector<unsigned char> framed;
    if (!frameVolumeInDims(doc->VMRData.data(), doc->ResolutionX, doc->ResolutionY, doc->DimZ, newDimX, newDimY,
                           newDimZ, framed)) {
        // The volume and its sizes stay as they were.
        showWarningMessageBox(QStringLiteral("Not enough memory to reframe the volume."));
        return 0;
    }
    // Exchanges the buffers without copying; the old voxels are released when framed goes out of
    // scope.
    doc->VMRData.swap(framed);
    // Must run before the sizes are overwritten below. Half of the difference moves the offset:
    // going from 256 to 200 adds 28, and going from 200 to 256 subtracts 28. An odd difference is
    // cut towards zero, so 255 to 200 adds 27.
    doc->OffsetX += (doc->ResolutionX - newDimX) / 2;
    doc->OffsetY += (doc->ResolutionY - newDimY) / 2;
    doc->OffsetZ += (doc->DimZ - newDimZ) / 2;
    doc->FramingCubeDim = std::max({newDimX, newDimY, newDimZ});
    doc->ResolutionX = newDimX;
    doc->ResolutionY = newDimY;
    doc->DimZ = newDimZ;
    return 1;
}

int znGetCrossPositionOfCurrentVMR(int* x, int* y, int* z)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    if (!doc) {
        writeThree(x, y, z, 0, 0, 0);
        return 0;
    }
    // The casts to int cut a fraction off and do not round.
    writeThree(x, y, z, int(doc->CrossX), int(doc->CrossY), int(doc->CrossZ));
    return 1;
}

int znLoadMaskToCurrentVMR(const char* fileName)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc || !fileName)
        return 0;
    // The file name has to be set first, because the load call below is not given one.
    setGlmMaskFile(*doc, QString::fromLatin1(fileName));
    return doc->loadCortexBasedMaskFile(1) ? 1 : 0;
}

unsigned char* znGetMaskOfCurrentVMR(void)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    // Points into the document's mask, so loading another mask can make it stale. Null means that
    // no mask is held.
    return doc && !doc->vtcMask.empty() ? doc->vtcMask.data() : nullptr;
}

// Returns 1 on success and -1 on failure, unlike the 0 of the functions above. Each result pointer
// may be null, and so may pastTransformations; source and target are required.
int znCalculateIAMatrix(const PluginScannerPositionHeader* source, const PluginScannerPositionHeader* target,
                        const PluginPastTransformationsHeader* pastTransformations, float* iaMatrix,
                        float* pastMatrix, float* translationX, float* translationY, float* translationZ,
                        float* rotationX, float* rotationY, float* rotationZ)
{
    if (!source || !target)
        return -1;
    PositionBlock functional, anatomical;
    positionBlockFromRecord(*source, functional);
    positionBlockFromRecord(*target, anatomical);
    // The order turns round here: the target is the anatomical side and goes first, although
    // source is the first parameter.
    const HeaderAlignment a = computeHeaderAlignment(anatomical, functional, 1);
    a.anatomical.centreOriginal.log(QStringLiteral("VMR Translation vector (original)"), false);
    if (anatomical.CoordinateSystem == 2)
        return -1;
    const C3dMatrix& m = a.functionalToAnatomical;
    // A flipped coordinate system is a mirroring, which three rotation angles cannot express. Both
    // refusals come before the first result is written, so the plug-in's variables keep their
    // values on failure.
    if (m.checkCoordinateSystemFlip())
        return -1;
    float rx = 0.0f, ry = 0.0f, rz = 0.0f;
    m.decomposeRotationZYX(rx, ry, rz);
    writeFloat(rotationX, rx);
    writeFloat(rotationY, ry);
    writeFloat(rotationZ, rz);
    // The last column of the matrix holds the translation.
    writeFloat(translationX, m(0, 3));
    writeFloat(translationY, m(1, 3));
    writeFloat(translationZ, m(2, 3));
    // Without a record this header stays as constructed, and the matrix computed from it is still
    // written to pastMatrix.
    AnatomicalHeader past;
    if (pastTransformations)
        pastTransformationsFromRecord(*pastTransformations, past);
    const C3dMatrix extra = extraAnatomicalTransformation(past);
    for (int e = 0; e < 16; ++e) {
        // The 16 values are written row by row: e = 6 is row 1, column 2. The null test must come
        // before the addition, because null plus an offset would no longer look null to
        // writeFloat.
        writeFloat(iaMatrix ? iaMatrix + e : nullptr, m(e / 4, e % 4));
        writeFloat(pastMatrix ? pastMatrix + e : nullptr, extra(e / 4, e % 4));
    }
    return 1;
}

} // extern "C"
