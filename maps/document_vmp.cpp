// The document's VMP files: anatomical-resolution maps (saveVMPs, loadVMPs,
// addVMPs) and native-resolution maps (saveCMPs, loadCMPs, addCMPs; the
// oldest component files in glm/document_glm_file.cpp). Every file is read
// whole and checked before the store changes; a load that replaces maps no
// file holds asks first, as the close does.
#include "document/cerebrix_zn_doc.h"
#include "foundation/regular_file.h"
#include "maps/map_type.h"

#include "app/settings_globals.h"
#include "document/unsaved_document_results.h"
#include "foundation/feedback.h"
#include "maps/map_store_ops.h"
#include "maps/vmp_file.h"
#include "maps/vmp_native_file.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <new>

namespace {

const QString kDimsVsVmr =
    QStringLiteral("ERROR: dimensions of statistical map file are not compatible with anatomical .vmr file!");
const QString kDimsVsMaps =
    QStringLiteral("ERROR: dimensions of statistical map files are not compatible with each other !");
const QString kUnsupportedAR = QStringLiteral(
    "ERROR: This version of 3D statistical maps is not supported!\nPlease upgrade to the latest Cerebrix release.");
const QString kUnsupportedNR =
    QStringLiteral("INFO - Can not read this file version! Upgrade to latest release of Cerebrix ZN.");

// Reads path; a failure has been reported or is one of the silent cases.
VmpReadStatus readAR(const QString& path, int firstIndex, VmpARFileRecord& rec)
{
    // Starts as Failed so that a bad_alloc thrown inside the reader ends in the unreadable-file
    // message below, with why set by the catch.
    QString why;
    VmpReadStatus status = VmpReadStatus::Failed;
    try {
        status = readVmpFileAR(path, firstIndex, rec, why, NrOfWorkerThreads);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("not enough memory for its maps");
    }
    // NativeLayout and UnsupportedVersion get no message here. The callers handle them, because
    // loading and adding answer a native file differently.
    if (status == VmpReadStatus::CannotOpen)
        showWarningMessageBox(QStringLiteral("ERROR: Can not open VMP file !"));
    else if (status == VmpReadStatus::Failed)
        showWarningMessageBox(unreadableMapFile(path, why));
    return status;
}

// The z range of a file saved on a volume of fileDimZ slices, on one of dimZ.
std::int64_t zShift(int dimZ, int fileDimZ)
{
    // Centres the file's volume in the document's by moving z by half the difference in slices. A
    // file of 256 slices on a DimZ of 300 gives 22, so a range of 50 to 200 becomes 72 to 222;
    // swapped sizes give -22. Odd differences are cut towards zero, and the 64-bit type keeps the
    // subtraction from overflowing.
    return dimZ != fileDimZ ? (std::int64_t(dimZ) - fileDimZ) / 2 : 0;
}

}  // namespace

void CerebrixZnDoc::saveVMPs(const QString& path)
{
    if (vmpNrOfMaps <= 0)
        return;
    const VmpFileHeader h{ResolutionX, ResolutionY, DimZ,     vmpXStart, vmpXEnd,      vmpYStart,
                          vmpYEnd,     vmpZStart,   vmpZEnd, vmpResolution};
    // vmpNrOfMaps and the list's length are kept separately, so the smaller of the two bounds the
    // copy and the end iterator cannot run past the list.
    const std::vector<VolumeMapAR> maps(VMPs.begin(), VMPs.begin() + std::min<size_t>(VMPs.size(), vmpNrOfMaps));
    QString why;
    if (!writeVmpFileVersion5(path, maps, h, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open specified file for saving VMP data !"));
        return;
    }
    // Name and stamp change only after a successful write; a failed save leaves both as they were.
    vmpFileName = path;
    // The document is both an anatomical and a native store. The cast picks the store to be
    // stamped.
    vmpSavedStamp = volumeMapsStamp(static_cast<const MapStoreAR&>(*this));
}

// Returns 1 when the maps are loaded, 0 when the load failed or was refused, and 2 for a
// native-layout file, with the store unchanged. Everything is read into rec and checked there; the
// maps held are not touched before freeVMPMemory.
int CerebrixZnDoc::loadVMPs(const QString& path)
{
    // A native-layout file replaces nothing here: it comes back as 2 for the
    // native loader, which asks about the maps it replaces.
    if (probeMapFile(path).kind != MapFileKind::NativeWithMagic &&
        !mayReplaceDocumentMaps(this, DocumentMaps::Volume))
        return 0;
    // A named object rather than a temporary, so it lives until the function returns and still
    // exists when freeVMPMemory runs.
    const MapsReplaceGranted asked(this, DocumentMaps::Volume);
    VmpARFileRecord rec;
    const VmpReadStatus status = readAR(path, 0, rec);
    if (status == VmpReadStatus::NativeLayout)
        return 2;
    if (status == VmpReadStatus::UnsupportedVersion)
        showWarningMessageBox(kUnsupportedAR);
    if (status != VmpReadStatus::Read)
        return 0;
    VmpFileHeader& h = rec.header;
    // The x and y sizes must match exactly. A different z size is accepted, since the shift below
    // reconciles it.
    if (h.dimX != ResolutionX || h.dimY != ResolutionY) {
        showWarningMessageBox(kDimsVsVmr);
        return 0;
    }
    if (h.resolution != 1) {
        showInfoMessageBox(QStringLiteral("INFO - Resolution %1 of VMP not yet supported.").arg(h.resolution));
        return 0;
    }
    // The shifted range must stay within 0 to 65535. With a shift of -22, a file starting at z 10
    // would begin at -12 and is refused.
    const std::int64_t shift = zShift(DimZ, h.dimZ);
    if (h.zStart + shift < 0 || h.zEnd + shift > 65535) {
        showWarningMessageBox(kDimsVsVmr);
        return 0;
    }
    // The last point at which the load can still stop. The new maps are already complete in rec,
    // so freeing the old ones cannot cost them.
    if (!freeVMPMemory())
        return 0;
    // Counted before the move, after which rec.maps no longer tells how many maps were read.
    const int n = int(rec.maps.size());
    VMPs = std::move(rec.maps);
    vmpNrOfMaps = n;
    vmpShownMaps.assign(size_t(n), 0);
    vmpNrOfShownMaps = 0;
    // These are the file's own volume sizes, z unshifted, while the z range below is stored in
    // document slices. addVMPs compares later files with both, so the two must not be mixed up.
    vmpFileVMRDimX = h.dimX, vmpFileVMRDimY = h.dimY, vmpFileVMRDimZ = h.dimZ;
    vmpXStart = h.xStart, vmpXEnd = h.xEnd, vmpYStart = h.yStart, vmpYEnd = h.yEnd;
    vmpZStart = int(h.zStart + shift), vmpZEnd = int(h.zEnd + shift);
    vmpResolution = 1;
    // Files up to version 2 give one map type and lag count for the whole file. The lag count is
    // kept for cross-correlation maps alone and is 0 for other types.
    if (rec.version <= 2) {
        currentMapType = rec.headerMapType;
        currentNrOfLags = rec.headerMapType == kMapTypeCrossCorrelation ? rec.headerNrOfLags : 0;
    }
    vmpFileName = path;
    // Taken after the new maps, ranges and type are in place, so it describes the store just as it
    // was loaded.
    vmpSavedStamp = volumeMapsStamp(static_cast<const MapStoreAR&>(*this));
    sliceMapShown[0] = true;
    return 1;
}

// With no maps held this is a plain load, return value 2 included. Otherwise it returns 1 or 0,
// and a native file is reported here instead of handed back.
int CerebrixZnDoc::addVMPs(const QString& path)
{
    if (vmpNrOfMaps <= 0)
        return loadVMPs(path);
    VmpARFileRecord rec;
    const VmpReadStatus status = readAR(path, vmpNrOfMaps, rec);
    if (status == VmpReadStatus::NativeLayout)
        showWarningMessageBox(QStringLiteral("INFO: Non-matching volume map types.\nYou can not add native "
                                             "resolution volume maps to anatomical resolution volume maps."));
    else if (status == VmpReadStatus::UnsupportedVersion)
        showWarningMessageBox(kUnsupportedAR);
    if (status != VmpReadStatus::Read)
        return 0;
    // The one type in an old header stands for the whole file, so a single comparison with the
    // first map held decides. Files of later versions are not tested for type here.
    if (rec.version <= 2 && !VMPs.empty() && rec.headerMapType != VMPs.front().vmpMapType) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not add VMP(s) - Different map types can not be merged !"));
        return 0;
    }
    const VmpFileHeader& h = rec.header;
    // A vmpFileVMRDimX of -1 means no file sizes are on record, and the volume comparison is
    // skipped; the box must match in any case.
    const bool otherVolume =
        vmpFileVMRDimX != -1 && (h.dimX != vmpFileVMRDimX || h.dimY != vmpFileVMRDimY || h.dimZ != vmpFileVMRDimZ);
    const std::int64_t shift = zShift(DimZ, h.dimZ);
    // The z range is compared after the same shift loadVMPs applies, because the store holds
    // document slices. The file's unshifted numbers would make matching files differ whenever the
    // slice counts do.
    const bool otherBox = h.xStart != vmpXStart || h.xEnd != vmpXEnd || h.yStart != vmpYStart ||
                          h.yEnd != vmpYEnd || h.zStart + shift != vmpZStart || h.zEnd + shift != vmpZEnd ||
                          h.resolution != vmpResolution;
    if (otherVolume || otherBox) {
        showWarningMessageBox(kDimsVsMaps);
        return 0;
    }
    // Set only now that no check can refuse the file any more, so a refused file leaves the lag
    // count alone.
    if (rec.version <= 2)
        currentNrOfLags = rec.headerMapType == kMapTypeCrossCorrelation ? rec.headerNrOfLags : 0;
    const int k = int(rec.maps.size());
    // Brings the list to the counted length first, so the new maps start at index vmpNrOfMaps, the
    // first index given to the reader.
    VMPs.resize(size_t(vmpNrOfMaps));
    for (VolumeMapAR& m : rec.maps)
        VMPs.push_back(std::move(m));
    vmpNrOfMaps += k;
    // Earlier entries and vmpNrOfShownMaps stay, so adding maps does not change which ones are
    // shown.
    vmpShownMaps.resize(size_t(vmpNrOfMaps), 0);
    // The merged set corresponds to no single file, so it has no name until it is saved.
    vmpFileName.clear();
    return 1;
}

void CerebrixZnDoc::saveCMPs(const QString& path)
{
    if (cmpNrOfMaps <= 0)
        return;
    QString why;
    if (!writeVmpFileVersion6(path, *this, ResolutionX, ResolutionY, DimZ, why)) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not open specified file for saving map data !"));
        return;
    }
    // The document keeps at most the first 260 characters of the name; the file itself was written
    // under the full path.
    cmpFileName = path.left(260);
    cmpSavedStamp = volumeMapsStamp(static_cast<const MapStoreNR&>(*this));
}

namespace {

// Reads a native-layout file of the probed kind into a fresh store;
// reports every failure. Version of the file in version.
bool readNative(const QString& path, const MapFileProbe& probe, const MapStoreNR& current, MapStoreNR& fresh,
                int& version)
{
    // The probe already knows the version, so an unsupported file is turned away before its maps
    // are read.
    if (probe.version > 6 || probe.version < 2) {
        showInfoMessageBox(kUnsupportedNR);
        return false;
    }
    // loadCMPs moves fresh over the document's whole native store. Without these copies the user's
    // display settings would be replaced by those of a new store.
    fresh.cmpInterpolate = current.cmpInterpolate;
    fresh.cmpShowPositive = current.cmpShowPositive;
    fresh.cmpShowNegative = current.cmpShowNegative;
    fresh.cmpAddMode = current.cmpAddMode;
    QString why;
    VmpReadStatus status = VmpReadStatus::Failed;
    try {
        status = readVmpFileNR(path, probe.kind == MapFileKind::NativeWithMagic, fresh, version, why);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("not enough memory for its maps");
    }
    if (status == VmpReadStatus::Read)
        return true;
    if (status == VmpReadStatus::CannotOpen)
        showWarningMessageBox(QStringLiteral("ERROR - Unable to open map file for reading!"));
    else if (status == VmpReadStatus::UnsupportedVersion)
        showInfoMessageBox(kUnsupportedNR);
    else if (status == VmpReadStatus::NoMaps)
        showWarningMessageBox(unreadableMapFile(path, QStringLiteral("it holds no maps")));
    else
        showWarningMessageBox(unreadableMapFile(path, why));
    return false;
}

// Opens the file only as a test; the QFile closes it again on return.
bool canOpen(const QString& path)
{
    QFile file(path);
    return openRegularFile(file);
}

}  // namespace

// Returns 1 for native maps loaded, 2 when the file was anatomical and loadVMPs has loaded it, and
// 0 otherwise. Unlike the 2 of loadVMPs, this one means that maps were replaced.
int CerebrixZnDoc::loadCMPs(const QString& path, bool componentMaps)
{
    if (!canOpen(path)) {
        showWarningMessageBox(QStringLiteral("ERROR - Unable to open map file for reading!"));
        return 0;
    }
    const MapFileProbe probe = probeMapFile(path);
    switch (probe.kind) {
    case MapFileKind::Unreadable:
        showWarningMessageBox(unreadableMapFile(path, QStringLiteral("the file is too short for a map header")));
        return 0;
    case MapFileKind::AnatomicalLayout:
        // loadVMPs asks its own question about the maps it replaces. Any result but 1, its
        // native-layout 2 included, counts as failure here, so the two loaders cannot pass a file
        // back and forth.
        return loadVMPs(path) == 1 ? 2 : 0;
    default:
        break;
    }
    // Asked after the anatomical branch, so the question about native maps comes up only when
    // those are the ones at stake.
    if (!mayReplaceDocumentMaps(this, DocumentMaps::NativeResolution))
        return 0;
    if (probe.kind == MapFileKind::ComponentsOld)
        return loadICAOld(path) ? 1 : 0;
    // A separate store takes the file, so a failed read leaves the document's maps untouched.
    MapStoreNR fresh;
    int version = 0;
    if (!readNative(path, probe, *this, fresh, version))
        return 0;
    // For files up to version 2 the caller's flag decides that the maps are components. Later
    // versions keep the type that was read.
    if (componentMaps && version <= 2)
        for (VolumeMapNR& m : fresh.CMPs)
            m.cmpMapType = kMapTypeIcaZ;
    // Replaces the native part of the document in one step; the anatomical maps stay. fresh must
    // not be used after this.
    static_cast<MapStoreNR&>(*this) = std::move(fresh);
    cmpFileVersion = version;
    cmpFileName = path.left(260);
    cmpSavedStamp = volumeMapsStamp(static_cast<const MapStoreNR&>(*this));
    return 1;
}

int CerebrixZnDoc::addCMPs(const QString& path, bool componentMaps)
{
    if (cmpNrOfMaps <= 0)
        return loadCMPs(path, false);
    if (!canOpen(path)) {
        showWarningMessageBox(QStringLiteral("ERROR - Unable to open map file for reading!"));
        return 0;
    }
    const MapFileProbe probe = probeMapFile(path);
    // Unlike loadCMPs, adding does not pass an anatomical file on to the other loader: the two
    // kinds live in separate stores.
    if (probe.kind == MapFileKind::AnatomicalLayout) {
        showInfoMessageBox(QStringLiteral("INFO - Can not add VMP file \"%1\" - this is a VMP with anatomical "
                                          "resolution.")
                               .arg(QFileInfo(path).fileName()));
        return 0;
    }
    if (probe.kind == MapFileKind::Unreadable || probe.kind == MapFileKind::ComponentsOld) {
        showWarningMessageBox(unreadableMapFile(path, probe.kind == MapFileKind::Unreadable
                                                   ? QStringLiteral("the file is too short for a map header")
                                                   : QStringLiteral("old component files can not be added")));
        return 0;
    }
    MapStoreNR fresh;
    int version = 0;
    if (!readNative(path, probe, *this, fresh, version))
        return 0;
    // Time points, component parameters, box and resolution are held once per store, not per map.
    // Added maps must therefore agree with all of them, or the maps already held would be
    // described wrongly.
    if (fresh.cmpNrOfTimePoints != cmpNrOfTimePoints) {
        showWarningMessageBox(
            QStringLiteral("ERROR - Map file can not be loaded, unequal number of associated time points !"));
        return 0;
    }
    if (fresh.cmpNrOfComponentParams != cmpNrOfComponentParams) {
        showWarningMessageBox(
            QStringLiteral("ERROR - Map file can not be loaded, unequal number of component parameters !"));
        return 0;
    }
    if (fresh.cmpXStart != cmpXStart || fresh.cmpXEnd != cmpXEnd || fresh.cmpYStart != cmpYStart ||
        fresh.cmpYEnd != cmpYEnd || fresh.cmpZStart != cmpZStart || fresh.cmpZEnd != cmpZEnd ||
        fresh.cmpResolution != cmpResolution) {
        showWarningMessageBox(QStringLiteral(
            "ERROR - Dimensions of statistical maps in file are not compatible with currently defined maps !"));
        return 0;
    }
    CMPs.resize(size_t(cmpNrOfMaps));
    for (VolumeMapNR& m : fresh.CMPs) {
        if (componentMaps && version <= 2)
            m.cmpMapType = kMapTypeIcaZ;
        CMPs.push_back(std::move(m));
    }
    cmpNrOfMaps = int(CMPs.size());
    cmpShownMaps.resize(size_t(cmpNrOfMaps), 0);
    // The count, not the entries, says that nothing is shown. The zeros filled in above would
    // otherwise read as map 0, since readers take an entry as a map index.
    cmpNrOfShownMaps = 0;
    cmpFileVersion = version;
    return 1;
}

