// The VTC or VDW linked to an anatomical document: reading its header and
// data (into a fresh record first; the document switches only when the whole
// read and the box check succeeded), finding a moved file, reading held-by-
// reference data on demand, writing, and mirroring the data in memory.

#include "document/unsaved_document_results.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "platform/platform.h"
#include "spatial/vtc_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

// Report mode of the VTC readers: 1 the log, 2 a warning box, else nothing.
void reportByMode(int mode, const QString& message)
{
    if (mode == 1) {
        showLogTab();
        appendLogLine(QStringLiteral(" ") + message);
    } else if (mode == 2) {
        showWarningMessageBox(message);
    }
}

// The record's end positions are exclusive, so one is taken off for display: XStart 57 and XEnd
// 231 print as "57-230". Each range is paired with the document size of its axis, X with DimZ, so
// a DimZ of 256 prints as "0-255".
QString boxMessage(const char* kind, const VtcFileRecord& r, const CerebrixZnDoc& doc)
{
    // Document axes: x = the record's Y (DimX), y = its Z (DimY), z = its X (DimZ).
    return QStringLiteral(" ERROR: %1 box position (%2-%3  %4-%5  %6-%7) does not fit in VMR file (0-%8  0-%9  0-%10). ")
        .arg(QLatin1String(kind))
        .arg(r.XStart)
        .arg(r.XEnd - 1)
        .arg(r.YStart)
        .arg(r.YEnd - 1)
        .arg(r.ZStart)
        .arg(r.ZEnd - 1)
        .arg(doc.DimZ - 1)
        .arg(doc.ResolutionX - 1)
        .arg(doc.ResolutionY - 1);
}

// Turns the record's axes into the document's: Y becomes x, Z becomes y and X becomes z, so an
// XStart of 57 ends up in VTCZStart. recordOfDocument() must stay the exact inverse, or a box
// would move when it is read and written again. It also sets protocolFileName, which the protocol
// load afterwards depends on.
void takeHeader(CerebrixZnDoc& d, const VtcFileRecord& r)
{
    d.VTCSourceFMR = r.SourceFile;
    d.protocolFileName = r.ProtocolFile;
    d.VTCNrOfVolumes = r.NrOfVolumes;
    d.VTCResolution = r.Resolution;
    d.VTCXStart = r.YStart;
    d.VTCXEnd = r.YEnd;
    d.VTCYStart = r.ZStart;
    d.VTCYEnd = r.ZEnd;
    d.VTCZStart = r.XStart;
    d.VTCZEnd = r.XEnd;
    d.VTCHeaderSize = int(r.HeaderSize);
    d.VTCBoxIsCreationBox = vtcInTalairachSpace(r, d);
}

// Builds the record for writing from the document's fields, with the axes turned back. Data stays
// empty for the save methods to fill. The version is fixed at 1 for a VDW and 2 for a VTC,
// whatever version was read before.
VtcFileRecord recordOfDocument(const CerebrixZnDoc& d, bool vdw)
{
    VtcFileRecord r;
    r.IsVDW = vdw;
    r.Version = vdw ? 1 : 2;
    r.SourceFile = d.VTCSourceFMR;
    r.ProtocolFile = d.protocolFileName;
    r.NrOfVolumes = d.VTCNrOfVolumes;
    r.Resolution = d.VTCResolution;
    r.YStart = d.VTCXStart;
    r.YEnd = d.VTCXEnd;
    r.ZStart = d.VTCYStart;
    r.ZEnd = d.VTCYEnd;
    r.XStart = d.VTCZStart;
    r.XEnd = d.VTCZEnd;
    r.HemoDelay = d.HemoDelay;
    r.TR = d.TR;
    r.HemoDelta = d.HemoDelta;
    r.HemoTau = d.HemoTau;
    r.SegmentSize = d.SegmentSize;
    r.SegmentOffset = d.SegmentOffset;
    // The record takes TE as a whole number, so a fraction is cut off: 82.7 becomes 82.
    r.TE = int(d.TE);
    r.GradientDirectionsVerified = d.gradientDirectionsVerified;
    r.GradientXDirInterpretation = d.gradientXDirInterpretation;
    r.GradientYDirInterpretation = d.gradientYDirInterpretation;
    r.GradientZDirInterpretation = d.gradientZDirInterpretation;
    // Told from the document's own list, because the resize below gives the record entries even
    // when the document has no directions.
    r.GradientInformationAvailable = !d.gradientDirections.empty();
    r.GradientDirections = d.gradientDirections;
    r.BValues = d.bValues;
    // Three directions with five volumes gain two default entries, and a longer list is cut. The
    // lower bound of 0 keeps a negative volume count from turning into a huge unsigned size.
    r.GradientDirections.resize(size_t(std::max(d.VTCNrOfVolumes, 0)));   // one entry a volume
    r.BValues.resize(size_t(std::max(d.VTCNrOfVolumes, 0)));
    r.Transformations = d.VDWTransformations;
    return r;
}

void setInfoPage(const CerebrixZnDoc& d, const QString& linked)
{
    feedbackSink().setInfoPageHtml(QStringLiteral("<html><head></head><body><br><h3>%1 -> %2</h3></body></html>")
                                       .arg(d.DocumentName, getFileNameFromFullFileName(linked)));
}

}   // namespace

// VTCLinked is an input here: false reads the samples into VTCData, true takes the header only and
// leaves the data in the file. A failed read sets it to false, and a box that does not fit also
// clears LinkedVTCFile, so a caller that wants the former link back must keep it, as
// linkVTCFileChecked() does.
bool CerebrixZnDoc::readLinkedVTCFile(int reportMode)
{
    // The time courses bring their own protocol: a changed one no file holds is asked about first.
    const ProtocolReplace replace = mayReplaceDocumentProtocol(this);
    // Leaves before any field has changed, so the former link and protocol stay whole.
    if (!replace)
        return false;
    VtcFileRecord r;
    QString why;
    if (!QFileInfo(LinkedVTCFile).isFile()) {
        VTCLinked = false;
        reportByMode(reportMode, QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(LinkedVTCFile));
        return false;
    }
    if (!readVtcFile(LinkedVTCFile, false, !VTCLinked, r, why)) {
        VTCLinked = false;
        showWarningMessageBox(why);
        return false;
    }
    // Has to come before takeHeader(): until it passes, the document still holds the box of its
    // former time courses.
    if (!vtcBoxInsideGrid(r, ResolutionX, ResolutionY, DimZ)) {
        showWarningMessageBox(boxMessage("VTC", r, *this));
        VTCLinked = false;
        LinkedVTCFile.clear();
        return false;
    }
    VTCFileVersion = r.Version;
    takeHeader(*this, r);
    // With a file below version 2 the document keeps the timing values it already has.
    if (r.Version >= 2) {
        HemoDelay = r.HemoDelay;
        TR = r.TR;
        HemoDelta = r.HemoDelta;
        HemoTau = r.HemoTau;
        SegmentSize = r.SegmentSize;
        SegmentOffset = r.SegmentOffset;
    }
    // Swapping with an empty temporary gives the memory back at once, whereas clear() would keep
    // the capacity.
    if (!VTCLinked)
        VTCData.swap(r.Data);
    else
        std::vector<std::uint16_t>().swap(VTCData);

    // The former protocol goes first, so that its conditions are not shown with the new time
    // courses. A protocol that cannot be read does not fail the link: the result is dropped, and
    // nrOfConditions has been set to 0 beforehand.
    replace.deleteProtocol(false);
    nrOfConditions = 0;
    if (r.Version >= 2 && protocolFileName != QLatin1String("<none>"))
        (void)replace.loadStimulationProtocol(true);
    if (r.Version < 2)
        showWarningMessageBox(QStringLiteral(
            "INFO: Please upgrade to new .vtc format.\nLink protocol file using  FILE -> EDIT .VTC INFOS  menu item."));
    setInfoPage(*this, LinkedVTCFile);
    return true;
}

QString CerebrixZnDoc::checkReadingFromSubFolder(const QString& name, const QString& folder)
{
    return fileInSubFolderOf(name, folder);
}

// Looks for the file in a fixed order: the name as given, the current directory, the folder of the
// GLM file, then subfolders of the current directory. For "/old/run1.vtc" the later places are
// searched by file name. The document's link stays as it is until linkVTCFileChecked() takes the
// name that was found.
bool CerebrixZnDoc::switchToVTC(const QString& name, bool loadData, int reportMode)
{
    QString n = name;
    convertWinDirSlashes2UnixSlashes(n);
    if (tryOpen(n)) {
        setStatusBarString(QString());
    } else {
        const QString f = getFileNameFromFullFileName(n);
        const QString current = getCurrentDir();
        const QString inCurrent = combinePathAndFileName(current, f);
        const QString glmFolder = selectPath(glmFileName);
        if (tryOpen(inCurrent)) {
            setStatusBarString(QStringLiteral("ERROR: Unable to open referenced VTC file \"%1\" for reading! File "
                                              "\"%2\" was found in current directory \"%3\".")
                                   .arg(name, f, current));
            n = inCurrent;
        } else if (!glmFolder.isEmpty() && tryOpen(combinePathAndFileName(glmFolder, f))) {
            setStatusBarString(QStringLiteral("Could not read VTC file \"%1\" from referenced location. Found \"%2\" in "
                                              "GLM path \"%3\".")
                                   .arg(name, f, glmFolder));
            n = combinePathAndFileName(glmFolder, f);
        } else {
            reportByMode(reportMode,
                         glmFolder.isEmpty()
                             ? QStringLiteral("ERROR: Unable to open referenced VTC file \"%1\" for reading!\n Tried "
                                              "to read \"%2\" from current directory \"%3\".")
                                   .arg(name, f, current)
                             : QStringLiteral("ERROR: Unable to open referenced VTC file \"%1\" for reading!\n Tried "
                                              "to read \"%2\" from current directory \"%3\";\nTried to read from GLM "
                                              "path \"%4\".")
                                   .arg(name, f, current, glmFolder));
            // An empty name means that the last place had no such file either.
            n = checkReadingFromSubFolder(name, current);
            if (n.isEmpty()) {
                showWarningMessageBox(QStringLiteral("ERROR: Unable to open referenced functional data file \"%1\" for "
                                                     "reading!\n Tried to read from several locations including sub "
                                                     "directories of current directory \"%2\".")
                                          .arg(name, current));
                return false;
            }
        }
    }
    return linkVTCFileChecked(n, loadData, reportMode);
}

// Only the name, the link flag and the samples need keeping, since readLinkedVTCFile() changes the
// header fields after its last check. The swap moves the samples out without copying them, but
// they stay allocated until the return, so a load with data needs room for the old and the new set
// together.
bool CerebrixZnDoc::linkVTCFileChecked(const QString& fileName, bool loadData, int reportMode)
{
    // The new file is read by a scratch document state; the link switches only on success.
    const QString oldName = LinkedVTCFile;
    const bool oldLinked = VTCLinked;
    std::vector<std::uint16_t> oldData;
    oldData.swap(VTCData);
    LinkedVTCFile = fileName;
    VTCLinked = !loadData;
    if (readLinkedVTCFile(reportMode))
        return true;
    LinkedVTCFile = oldName;
    VTCLinked = oldLinked;
    VTCData.swap(oldData);
    return false;
}

// A bare name is taken from the current directory. A name with a folder makes that folder current
// for the whole process, which also makes it the first fallback of switchToVTC(). The hook runs
// only once the link has succeeded.
bool CerebrixZnDoc::linkVTCFile(const QString& fileName, int loadIntoMemory)
{
    QString name = fileName;
    if (selectPath(name).isEmpty())
        name = combinePathAndFileName(getCurrentDir(), name);
    else
        QDir::setCurrent(selectPath(name));
    if (!switchToVTC(name, loadIntoMemory != 0, 2))
        return false;
    if (g_DocumentHooks.linkedVTCFile)
        g_DocumentHooks.linkedVTCFile(LinkedVTCFile);
    return true;
}

// Fetches the samples of a VTC held by reference and ignores the rest of the record. Without such
// a link the samples are taken to be in memory, and the answer is whether there are volumes.
// VTCLinked stays true after a read, so a second call reads the file again and replaces changes
// made in memory, such as a flip.
bool CerebrixZnDoc::readOnlyDataOfLinkedVTC()
{
    if (!VTCLinked)
        return VTCNrOfVolumes > 0;
    VtcFileRecord r;
    QString why;
    if (!QFileInfo(LinkedVTCFile).isFile()) {
        VTCLinked = false;
        showWarningMessageBox(QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(LinkedVTCFile));
        return false;
    }
    if (!readVtcFile(LinkedVTCFile, false, true, r, why)) {
        showWarningMessageBox(why);
        return false;
    }
    VTCData.swap(r.Data);
    return true;
}

// Follows the order of readLinkedVTCFile(): ask about the protocol, read into a fresh record,
// check the box, then change the document. With headerOnly the samples in VTCData stay as they
// were.
bool CerebrixZnDoc::readLinkedVDWFile(bool headerOnly)
{
    const ProtocolReplace replace = mayReplaceDocumentProtocol(this);   // as for a VTC
    if (!replace)
        return false;
    // Cleared before the VDW is looked at, so the VTC name stays empty even when this read fails.
    LinkedVTCFile.clear();
    VtcFileRecord r;
    QString why;
    if (!QFileInfo(LinkedVDWFile).isFile()) {
        VTCLinked = false;
        showWarningMessageBox(QStringLiteral("ERROR - Unable to open file \"%1\" for reading!").arg(LinkedVDWFile));
        return false;
    }
    if (!readVtcFile(LinkedVDWFile, true, !VTCLinked && !headerOnly, r, why)) {
        VTCLinked = false;
        showWarningMessageBox(why);
        return false;
    }
    if (!vtcBoxInsideGrid(r, ResolutionX, ResolutionY, DimZ)) {
        showWarningMessageBox(boxMessage("VDW", r, *this));
        VTCLinked = false;
        LinkedVDWFile.clear();
        return false;
    }
    VDWFileVersion = r.Version;
    takeHeader(*this, r);
    TR = r.TR;
    TE = float(r.TE);
    gradientDirectionsVerified = r.GradientDirectionsVerified;
    gradientXDirInterpretation = r.GradientXDirInterpretation;
    gradientYDirInterpretation = r.GradientYDirInterpretation;
    gradientZDirInterpretation = r.GradientZDirInterpretation;
    // Runs whether or not the file brings gradients, and before the new lists are moved in, so
    // that it cannot discard them.
    freeDWIDescriptionData(false);
    if (r.GradientInformationAvailable) {
        gradientDirections = std::move(r.GradientDirections);
        bValues = std::move(r.BValues);
    }
    VDWTransformations = std::move(r.Transformations);
    // Must match the condition passed to readVtcFile() above; otherwise the swap would put an
    // empty vector in place of the samples.
    if (!VTCLinked && !headerOnly)
        VTCData.swap(r.Data);

    replace.deleteProtocol(false);
    nrOfConditions = 0;
    if (protocolFileName != QLatin1String("<none>"))
        (void)replace.loadStimulationProtocol(true);
    setInfoPage(*this, LinkedVDWFile);
    return true;
}

// The VDW counterpart of readOnlyDataOfLinkedVTC(), with the same answer for data in memory and
// the same fresh read on each call while VTCLinked is true.
bool CerebrixZnDoc::readOnlyDataOfLinkedVDW()
{
    if (!VTCLinked)
        return VTCNrOfVolumes > 0;
    VtcFileRecord r;
    QString why;
    if (!QFileInfo(LinkedVDWFile).isFile()) {
        VTCLinked = false;
        showWarningMessageBox(QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(LinkedVDWFile));
        return false;
    }
    if (!readVtcFile(LinkedVDWFile, true, true, r, why)) {
        showWarningMessageBox(why);
        return false;
    }
    VTCData.swap(r.Data);
    return true;
}

// With data given, the caller must supply at least nrOfSamples() values, because the length cannot
// be checked here. With null, VTCData is written and has to be long enough, so a VTC held by
// reference must have its samples read first.
bool CerebrixZnDoc::saveVTCFile(const QString& fileName, const std::uint16_t* data)
{
    VtcFileRecord r = recordOfDocument(*this, false);
    const qint64 n = r.nrOfSamples();
    const std::uint16_t* source = data ? data : VTCData.data();
    QString why;
    if (n < 0 || (!data && qint64(VTCData.size()) < n)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open .VTC file for saving !"));
        return false;
    }
    // The record gets its own copy, so writing needs memory for a second set of samples.
    r.Data.assign(source, source + n);
    if (!writeVtcFile(fileName, r, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open .VTC file for saving !"));
        return false;
    }
    return true;
}

bool CerebrixZnDoc::saveVDWFile(const QString& fileName, const std::uint16_t* data)
{
    VtcFileRecord r = recordOfDocument(*this, true);
    const qint64 n = r.nrOfSamples();
    const std::uint16_t* source = data ? data : VTCData.data();
    QString why;
    // A negative count would make an invalid range for assign(), and a VTCData that is too short
    // would be read past its end.
    if (n < 0 || (!data && qint64(VTCData.size()) < n)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open .VDW file for saving !"));
        return false;
    }
    r.Data.assign(source, source + n);
    if (!writeVtcFile(fileName, r, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open .VDW file for saving !"));
        return false;
    }
    return true;
}

// Mirrors the samples in memory only; the file keeps its order until the data are saved. Samples
// held by reference are read first when VTCData is empty.
bool CerebrixZnDoc::flipXAxisVTC()
{
    if (VTCData.empty() && !readOnlyDataOfLinkedVTC())
        return false;
    // The number of slices in the box: from 57 to 231 at resolution 3 it is 174 / 3 = 58. A
    // resolution of 0 gives 0 slices, which the next check refuses.
    const int extent = VTCResolution > 0 ? (VTCZEnd - VTCZStart) / VTCResolution : 0;
    // The samples must divide evenly into slices, or the blocks would not line up with slice
    // borders.
    if (extent < 1 || VTCData.size() % size_t(extent) != 0)
        return false;
    // The slice axis (z, right-left) is the slowest axis of the data.
    const size_t block = VTCData.size() / size_t(extent);
    std::vector<std::uint16_t> mirrored;
    try {
        mirrored.resize(VTCData.size());
    } catch (const std::bad_alloc&) {
        showInfoMessageBox(QStringLiteral("ERROR: Insufficient memory for creation of temporary VTC data"));
        return false;
    }
    // Whole slices change places, each with the time courses of its voxels in unchanged order: of
    // 58 slices, slice 0 takes slice 57. With an odd number the middle one stays.
    for (int z = 0; z < extent; ++z)
        std::copy_n(VTCData.begin() + qsizetype(size_t(extent - 1 - z) * block), block,
                    mirrored.begin() + qsizetype(size_t(z) * block));
    VTCData.swap(mirrored);
    return true;
}
