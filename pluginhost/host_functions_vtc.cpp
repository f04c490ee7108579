// Host functions for the VTC linked to the current document, time courses
// read straight from referenced VTC files, and the document's GLM.
#include "document/unsaved_document_results.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_host_context.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cmath>
#include <map>
#include <memory>
#include <new>

namespace {

QString inCurrentFolderWhenBare(const QString& name)
{
    return QFileInfo(name).fileName() == name ? combinePathAndFileName(getCurrentDir(), name) : name;
}

// Counts the whole voxels of a box, or gives -1 when the box holds none. X from 57 to 231, Y from
// 52 to 172 and Z from 59 to 197 at resolution 3 give 58 x 40 x 46 = 106720. The arithmetic uses
// 64 bits, so the difference of two int bounds cannot overflow.
qint64 gridVoxels(int xs, int xe, int ys, int ye, int zs, int ze, int res)
{
    // Rejects a resolution of 0 before it is used as a divisor.
    if (res < 1)
        return -1;
    const qint64 nx = (qint64(xe) - xs) / res, ny = (qint64(ye) - ys) / res, nz = (qint64(ze) - zs) / res;
    return nx > 0 && ny > 0 && nz > 0 ? nx * ny * nz : -1;
}

// Both conditions are needed: for a linked VTC the values are taken to be in the file, whatever
// the vector holds.
bool dataInMemory(const CerebrixZnDoc& doc)
{
    return !doc.VTCLinked && !doc.VTCData.empty();
}

// One referenced VTC file: open read-only, with its header values.
struct VtcReference {
    // Keeps the file open for as long as the reference exists. The pointer also lets references
    // move inside a vector, which a QFile itself cannot do.
    std::unique_ptr<QFile> file;
    int headerSize = 0, nrOfVolumes = 0, resolution = 0;
    int xStart = 0, xEnd = 0, yStart = 0, yEnd = 0, zStart = 0, zEnd = 0;
    // Divides by the resolution without a test. znAddVTCRefForMultiVTCAnalysis stores a reference
    // only after voxels() has given at least 1, which implies a resolution of 1 or more.
    qint64 dimX() const { return (qint64(xEnd) - xStart) / resolution; }
    qint64 dimY() const { return (qint64(yEnd) - yStart) / resolution; }
    qint64 voxels() const { return gridVoxels(xStart, xEnd, yStart, yEnd, zStart, zEnd, resolution); }
};

struct VtcReferences {
    QPointer<CerebrixZnDoc> doc;
    std::vector<VtcReference> files;
};

std::map<const CerebrixZnDoc*, VtcReferences>& allReferences()
{
    static std::map<const CerebrixZnDoc*, VtcReferences> references;
    return references;
}

// Null means that no file was added for this document; after clearing, the result is an empty list
// instead. A null document is simply not found, so callers need not test for it.
std::vector<VtcReference>* referencesOf(const CerebrixZnDoc* doc)
{
    auto it = allReferences().find(doc);
    return it == allReferences().end() ? nullptr : &it->second.files;
}

// Reads the `nrOfVolumes` values of `voxel` of `ref` into `values`; false
// for a voxel outside the grid, a short file or too small a buffer.
bool readVoxel(const VtcReference& ref, qint64 voxel, int16_t* values, qint64 capacity)
{
    // The capacity counts 16-bit values, not bytes.
    if (!values || voxel < 0 || voxel >= ref.voxels() || capacity < ref.nrOfVolumes)
        return false;
    const qint64 bytes = qint64(ref.nrOfVolumes) * 2;
    // All volumes of one voxel stand together, 2 bytes each, so a time course is a single read.
    // With a header of 38 bytes and 100 volumes, voxel 5 starts at 38 + 5 x 200 = 1038.
    const qint64 at = ref.headerSize + voxel * bytes;
    if (!ref.file->seek(at)) // a file cut short reads fewer bytes below
        return false;
    // Fewer bytes than asked for count as failure, though part of the buffer may have been written
    // by then.
    return ref.file->read(reinterpret_cast<char*>(values), bytes) == bytes;
}

qint64 voxelIndexOf(const VtcReference& ref, int x, int y, int z)
{
    // The third size is derived from the total; the lower limit of 1 keeps the division away from
    // zero.
    const qint64 nx = ref.dimX(), ny = ref.dimY(), nz = ref.voxels() / std::max<qint64>(1, nx * ny);
    if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz)
        return -1;
    // x runs fastest, then y, then z. In a grid of 58 x 40 voxels per slice, (1, 2, 3) gives 1 +
    // 116 + 6960 = 7077. The -1 for a point outside is refused later by readVoxel.
    return x + y * nx + z * nx * ny;
}

// All references in turn, each file's values behind the previous one's.
bool readVoxelOfAll(const std::vector<VtcReference>& refs, const std::function<qint64(const VtcReference&)>& voxelOf,
                    int16_t* values, int capacity)
{
    // An empty list is a failure, so a plug-in does not take an untouched buffer for a result.
    if (refs.empty() || !values)
        return false;
    qint64 used = 0;
    for (const VtcReference& ref : refs) {
        // Each file gets only the room that is left. Files with 100 and 120 volumes need 220
        // values, the second starting at value 100. If a later file fails, the values of the
        // earlier ones are already in the buffer.
        if (!readVoxel(ref, voxelOf(ref), values + used, capacity - used))
            return false;
        used += ref.nrOfVolumes;
    }
    return true;
}

} // namespace

extern "C" {

// A new time course brings its own protocol: the user's changed one is asked about first.
int znLinkVTCToCurrentVMR(const char* fileName, int mode)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc || !pluginMayChangeProtocol(doc))
        return 0;
    // The user has been asked above; the guard stays alive while linkVTCFile runs and brings in
    // the new protocol.
    const ProtocolReplaceGranted asked(doc);
    return doc->linkVTCFile(pluginText(fileName), mode) ? 1 : 0;
}

int16_t* znGetVTCOfCurrentVMR(PluginVtcInfo* vtc)
{
    // Marks the record as unfilled before the checks. The plug-in needs this, because a linked VTC
    // also returns null although its record is valid.
    if (vtc)
        vtc->DataOffset = -1;
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc || !vtc || doc->VTCNrOfVolumes < 1)
        return nullptr;
    vtc->DataOffset = doc->VTCHeaderSize;
    vtc->NrOfVolumes = doc->VTCNrOfVolumes;
    vtc->DataInMemory = dataInMemory(*doc) ? 1 : 0;
    vtc->InDefaultBox = doc->VTCBoxIsCreationBox ? 1 : 0;
    // Rounds to the nearest whole number, so 1999.6 becomes 2000; a plain cast would give 1999.
    vtc->TR = int(std::floor(double(doc->TR) + 0.5));
    vtc->XStart = doc->VTCXStart;
    vtc->XEnd = doc->VTCXEnd;
    vtc->YStart = doc->VTCYStart;
    vtc->YEnd = doc->VTCYEnd;
    vtc->ZStart = doc->VTCZStart;
    vtc->ZEnd = doc->VTCZEnd;
    vtc->Resolution = doc->VTCResolution;
    copyTextToPluginBuffer(doc->LinkedVTCFile.toLocal8Bit(), vtc->FileName, int(sizeof vtc->FileName), true);
    QString protocol = doc->protocolFileName;
    if (!protocol.isEmpty() && protocol != QLatin1String("<none>") && QFileInfo(protocol).fileName() == protocol &&
        !doc->LinkedVTCFile.isEmpty())
        protocol = combinePathAndFileName(selectPath(doc->LinkedVTCFile), protocol);
    copyTextToPluginBuffer(protocol.toLocal8Bit(), vtc->ProtocolFileName, int(sizeof vtc->ProtocolFileName), true);
    copyTextToPluginBuffer(doc->VTCSourceFMR.toLocal8Bit(), vtc->SourceFileName, int(sizeof vtc->SourceFileName),
                           true);
    // The plug-in sees the unsigned 16-bit values as signed ones of the same width, without a
    // copy. The pointer is stale once znCreateVTCForCurrentVMR or a load replaces the buffer.
    return vtc->DataInMemory ? reinterpret_cast<int16_t*>(doc->VTCData.data()) : nullptr;
}

// Checks the record and reads any file data first, and changes the document only afterwards. A
// refusal up to that point leaves the document's VTC as it was; the one later failure is reading
// the linked file again.
int znSetVTCParametersOfCurrentVMR(PluginVtcInfo* vtc)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc || !vtc || doc->VTCNrOfVolumes < 1)
        return 0;
    const qint64 voxels = gridVoxels(vtc->XStart, vtc->XEnd, vtc->YStart, vtc->YEnd, vtc->ZStart, vtc->ZEnd,
                                     vtc->Resolution);
    if (voxels < 1 || vtc->NrOfVolumes < 1 || vtc->DataOffset < 0)
        return 0;
    // Another protocol, or the time courses read back from the file with theirs.
    const QString protocol = QString::fromLocal8Bit(vtc->ProtocolFileName, qstrnlen(vtc->ProtocolFileName, 260));
    // The plug-in asks to go back from memory to the file, which gives up the values held in
    // memory.
    const bool reread = vtc->DataInMemory == 0 && dataInMemory(*doc);
    if ((protocol != doc->protocolFileName || reread) && !pluginMayChangeProtocol(doc))
        return 0;
    const qint64 samples = voxels * vtc->NrOfVolumes;
    // Data held in memory keep their size: a record that does not fit them is refused.
    if (dataInMemory(*doc) && qint64(doc->VTCData.size()) != samples)
        return 0;

    std::vector<std::uint16_t> loaded;
    // Only 1 asks for loading and only 0 for going back to the file. Other values do neither, such
    // as the -1 that a failed znCreateVTCForCurrentVMR leaves in the record.
    const bool load = vtc->DataInMemory == 1 && !dataInMemory(*doc);
    if (load) {
        QFile file(doc->LinkedVTCFile);
        if (!file.open(QIODevice::ReadOnly)) {
            showWarningMessageBox(QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(doc->LinkedVTCFile));
            return 0;
        }
        // Tested before the buffer is allocated. A grid of 106720 voxels with 100 volumes needs
        // 21344000 bytes behind the header.
        if (file.size() < vtc->DataOffset + samples * 2) {
            showWarningMessageBox(QStringLiteral("ERROR: File \"%1\" is shorter than its time course data!")
                                      .arg(doc->LinkedVTCFile));
            return 0;
        }
        // Catches std::exception because resize can throw length_error for an impossible size as
        // well as bad_alloc.
        try {
            loaded.resize(size_t(samples));
        } catch (const std::exception&) {
            showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for loading .vtc 3D functional time course!"));
            vtc->DataInMemory = 0;
            return 0;
        }
        showBusyCursor();
        const bool ok = file.seek(vtc->DataOffset) &&
                        file.read(reinterpret_cast<char*>(loaded.data()), samples * 2) == samples * 2;
        // Runs before the result is looked at, so the cursor is restored on failure too.
        hideBusyCursor();
        if (!ok) {
            showWarningMessageBox(QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(doc->LinkedVTCFile));
            return 0;
        }
    }

    doc->VTCHeaderSize = vtc->DataOffset;
    doc->VTCNrOfVolumes = vtc->NrOfVolumes;
    doc->VTCXStart = vtc->XStart;
    doc->VTCXEnd = vtc->XEnd;
    doc->VTCYStart = vtc->YStart;
    doc->VTCYEnd = vtc->YEnd;
    doc->VTCZStart = vtc->ZStart;
    doc->VTCZEnd = vtc->ZEnd;
    doc->VTCResolution = vtc->Resolution;
    doc->VTCBoxIsCreationBox = vtc->InDefaultBox != 0;
    doc->TR = float(vtc->TR);
    doc->VTCSourceFMR = QString::fromLocal8Bit(vtc->SourceFileName, qstrnlen(vtc->SourceFileName, 260));
    if (load) {
        doc->VTCData.swap(loaded);
        // The flag must be cleared along with the swap, or dataInMemory would still report the
        // values as being in the file.
        doc->VTCLinked = false;
    } else if (reread) {
        doc->VTCLinked = true;
        const ProtocolReplaceGranted asked(doc);
        if (!doc->readLinkedVTCFile(0))
            return 0;
    }
    // Compared afresh, because reading the linked file again may have changed the document's
    // protocol name in the meantime.
    if (protocol != doc->protocolFileName) {
        const ProtocolReplace replace = pluginProtocolReplace(doc);   // answered above
        doc->protocolFileName = protocol;
        replace.deleteProtocol(false);
        doc->nrOfConditions = 0;
        doc->prtFileVersion = 2;
        // The result is dropped on purpose: the VTC parameters are in place by now, so a protocol
        // that cannot be loaded does not make the call fail.
        if (protocol != QLatin1String("<none>") && !protocol.isEmpty())
            (void)replace.loadStimulationProtocol(true);
    }
    return 1;
}

int znCreateVTCForCurrentVMR(int nrOfVolumes, PluginVtcInfo* vtc)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc || nrOfVolumes < 1 || !pluginMayChangeProtocol(doc))
        return 0;
    // Without a record the document's own box is used with its axes exchanged: its Y range becomes
    // x, its Z range y and its X range z. Resolution 3 and a TR of 2000 complete the defaults.
    int xs = doc->talBoxYStart, xe = doc->talBoxYEnd, ys = doc->talBoxZStart, ye = doc->talBoxZEnd;
    int zs = doc->talBoxXStart, ze = doc->talBoxXEnd, res = 3, tr = 2000;
    bool inDefaultBox = true;
    if (vtc) {
        xs = vtc->XStart, xe = vtc->XEnd, ys = vtc->YStart, ye = vtc->YEnd, zs = vtc->ZStart, ze = vtc->ZEnd;
        res = vtc->Resolution;
        inDefaultBox = vtc->InDefaultBox != 0;
        tr = vtc->TR;
    }
    const qint64 voxels = gridVoxels(xs, xe, ys, ye, zs, ze, res);
    // The new buffer is complete and cleared before it replaces the old one.
    std::vector<std::uint16_t> fresh;
    try {
        // Sends an impossible box down the same path as a lack of memory, so there is one message
        // and one way out.
        if (voxels < 1)
            throw std::bad_alloc();
        fresh.assign(size_t(voxels * nrOfVolumes), 0);
    } catch (const std::exception&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating VTC data structure!"));
        // Lets the plug-in see the failure in the record as well as in the result.
        if (vtc)
            vtc->DataInMemory = -1;
        return 0;
    }
    // From here on nothing is refused. Pointers handed out by znGetVTCOfCurrentVMR belong to the
    // old buffer, which is released when this function returns.
    doc->VTCData.swap(fresh);
    doc->VTCLinked = false;
    doc->LinkedVTCFile.clear(); // the new data belong to no file yet
    doc->VTCXStart = xs, doc->VTCXEnd = xe, doc->VTCYStart = ys, doc->VTCYEnd = ye;
    doc->VTCZStart = zs, doc->VTCZEnd = ze, doc->VTCResolution = res;
    doc->VTCBoxIsCreationBox = inDefaultBox;
    doc->TR = float(tr);
    doc->VTCSourceFMR.clear();
    doc->protocolFileName.clear();
    doc->VTCHeaderSize = 38;
    doc->VTCNrOfVolumes = nrOfVolumes;
    doc->VTCFileVersion = 2;
    return 1;
}

void znSaveVTCOfCurrentVMR(const char* fileName)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc)
        return;
    if (!dataInMemory(*doc)) {
        showInfoMessageBox(QStringLiteral("WARNING - Can not save VTC.\n\nA VTC must be loaded into working memory "
                                          "before calling this function"));
        return;
    }
    const QString path = inCurrentFolderWhenBare(pluginText(fileName));
    // The path is remembered in the document, so znGetVTCOfCurrentVMR reports it and a later load
    // in znSetVTCParametersOfCurrentVMR opens it.
    doc->LinkedVTCFile = path;
    doc->saveVTCFile(path);
}

int znClearMultiVTCAnalysis(void)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc)
        return 0;
    // Emptying the list closes the files. The map entry itself stays, so adding a file later does
    // not connect a second handler for the same document. Having nothing to clear is still a
    // success.
    if (std::vector<VtcReference>* refs = referencesOf(doc))
        refs->clear();
    return 1;
}

int znAddVTCRefForMultiVTCAnalysis(const char* fileName)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc)
        return 0;
    const QString path = pluginText(fileName);
    // Lives only in this function until all checks have passed, so a file that cannot be used or
    // opened leaves the list unchanged.
    VtcReference ref;
    if (!doc->getHeaderSizeOfVTC(path, ref.headerSize, ref.nrOfVolumes, ref.resolution, ref.xStart, ref.xEnd,
                                 ref.yStart, ref.yEnd, ref.zStart, ref.zEnd) ||
        ref.nrOfVolumes < 1 || ref.voxels() < 1)
        return 0;
    ref.file = std::make_unique<QFile>(path);
    // Unbuffered: each time course is one read of its own bytes.
    if (!ref.file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    auto found = allReferences().find(doc);
    if (found == allReferences().end()) {
        found = allReferences().emplace(doc, VtcReferences{doc, {}}).first;
        // Connected once, together with the document's first entry. The keys are plain addresses,
        // so without this a new document at the same address would inherit the old one's files.
        // The handler uses the address only as a key and does not touch the object.
        QObject::connect(doc, &QObject::destroyed, [doc] { allReferences().erase(doc); });
    }
    // The order of adding sets the index: the first file after a clear is vtcIndex 0.
    found->second.files.push_back(std::move(ref));
    return 1;
}

int znGetVoxelTimeCourseOfVTC(int vtcIndex, int voxelIndex, int16_t* values, int capacity)
{
    const std::vector<VtcReference>* refs = referencesOf(currentPluginDoc());
    if (!refs || vtcIndex < 0 || vtcIndex >= int(refs->size()))
        return 0;
    return readVoxel((*refs)[size_t(vtcIndex)], voxelIndex, values, capacity) ? 1 : 0;
}

// The same index is used for each file, so it means the same place only when their grids agree.
int znGetVoxelTimeCourseOfVTCs(int voxelIndex, int16_t* values, int capacity)
{
    const std::vector<VtcReference>* refs = referencesOf(currentPluginDoc());
    return refs && readVoxelOfAll(*refs, [voxelIndex](const VtcReference&) { return qint64(voxelIndex); }, values,
                                  capacity)
               ? 1
               : 0;
}

int znGetVoxelCoordsTimeCourseOfVTC(int vtcIndex, int x, int y, int z, int16_t* values, int capacity)
{
    const std::vector<VtcReference>* refs = referencesOf(currentPluginDoc());
    if (!refs || vtcIndex < 0 || vtcIndex >= int(refs->size()))
        return 0;
    // The coordinates are turned into an index with this file's own grid, unlike in the function
    // for all files.
    const VtcReference& ref = (*refs)[size_t(vtcIndex)];
    return readVoxel(ref, voxelIndexOf(ref, x, y, z), values, capacity) ? 1 : 0;
}

int znGetVoxelCoordsTimeCourseOfVTCs(int x, int y, int z, int16_t* values, int capacity)
{
    const std::vector<VtcReference>* refs = referencesOf(currentPluginDoc());
    if (!refs || refs->empty())
        return 0;
    // The first file's grid gives the index for all.
    const qint64 voxel = voxelIndexOf(refs->front(), x, y, z);
    // A point outside the first grid gives -1, and the first read then refuses it.
    return readVoxelOfAll(*refs, [voxel](const VtcReference&) { return voxel; }, values, capacity) ? 1 : 0;
}

float* znGetGLMOfCurrentVMR(PluginGlmInfo* glm)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    // With no GLM the record is left untouched, so the plug-in has to test the returned pointer
    // first.
    if (!doc || !glm || doc->glmBetaMaps.empty())
        return nullptr;
    // Subject numbers and confounds are reported only for more than one study; a single study gets
    // -1 for the subject fields and 0 confounds.
    const bool multiStudy = doc->NrOfStudies > 1;
    // The plug-in's numbering is one higher than the document's, so glmType 0 is reported as 1.
    glm->DataType = doc->glmType + 1;
    glm->MultiStudy = multiStudy ? 1 : 0;
    glm->NrOfSubjects = multiStudy ? doc->glmNrOfSubjects : -1;
    glm->NrOfSubjectPredictors = multiStudy ? doc->glmNrOfSubjectPredictors : -1;
    glm->XStart = doc->GLMBox.XStart;
    glm->XEnd = doc->GLMBox.XEnd;
    glm->YStart = doc->GLMBox.YStart;
    glm->YEnd = doc->GLMBox.YEnd;
    glm->ZStart = doc->GLMBox.ZStart;
    glm->ZEnd = doc->GLMBox.ZEnd;
    glm->Resolution = doc->GLMBox.Resolution;
    glm->NrOfTimePoints = doc->glmNrOfTimePoints;
    glm->NrOfPredictors = doc->NrOfPredictors;
    glm->NrOfStudies = doc->NrOfStudies;
    glm->NrOfConfounds = multiStudy ? glmNrOfConfounds(*doc) : 0;
    glm->SeparatePredictors = doc->glmSeparatePredictors;
    glm->NrOfMaskVoxels = doc->glmNrOfMaskVoxels;
    glm->MaskUsed = doc->glmMaskUsed ? 1 : 0;
    glm->IntensityThreshold = doc->glmIntensityThreshold;
    copyTextToPluginBuffer(doc->glmMaskFile.toLocal8Bit(), glm->MaskFileName, int(sizeof glm->MaskFileName), true);
    glm->MeanAR1Before = doc->glmMeanAR1Before;
    glm->MeanAR1After = doc->glmMeanAR1After;
    // Points to the document's own maps, so a new GLM can make it stale.
    return doc->glmBetaMaps.data();
}

} // extern "C"
