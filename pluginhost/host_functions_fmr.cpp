// Host functions for the functional (FMR) and diffusion (DMR) project of the
// current document.
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_host_context.h"
#include "preprocessing/stc_files.h"

#include <cmath>

// The twenty values, named alike in the document's block and the record.
#define CXZN_POSITION_FIELDS(X)                                                                           \
    X(PosInfosVerified) X(CoordinateSystem) X(Slice1CenterX) X(Slice1CenterY) X(Slice1CenterZ)            \
    X(SliceNCenterX) X(SliceNCenterY) X(SliceNCenterZ) X(RowDirX) X(RowDirY) X(RowDirZ) X(ColDirX)        \
    X(ColDirY) X(ColDirZ) X(NRows) X(NCols) X(FoVRows) X(FoVCols) X(SliceThickness) X(GapThickness)

// Both sides are template parameters, so one body serves both directions; each type only needs
// members with the listed names. A value added to the record travels only once it is in that list
// too.
template <typename From, typename To>
void copyPositionFields(const From& from, To& to)
{
// Each X(name) in the list turns into one assignment, so X(NRows) becomes to.NRows = from.NRows.
#define CXZN_COPY_FIELD(name) to.name = from.name;
    CXZN_POSITION_FIELDS(CXZN_COPY_FIELD)
#undef CXZN_COPY_FIELD
}

void positionRecordFromBlock(const PositionBlock& block, PluginScannerPositionHeader& record)
{
    copyPositionFields(block, record);
}

void positionBlockFromRecord(const PluginScannerPositionHeader& record, PositionBlock& block)
{
    copyPositionFields(record, block);
}

namespace {

// Without a host context nobody is told and the call does nothing.
void documentChanged(CerebrixZnDoc* doc)
{
    if (PluginHostContext* context = pluginHostContext())
        context->documentChanged(doc);
}

// A timing value in whole milliseconds: the record holds the integer, the
// document keeps its fraction while the integer is unchanged.
int32_t wholeMilliseconds(float ms)
{
    // Casting NaN, an infinity or a value beyond the int32 range is undefined in C++, so these
    // give 0. The cast drops the fraction: 2000.7 becomes 2000.
    return std::isfinite(ms) && std::fabs(ms) < 2.0e9f ? int32_t(ms) : 0;
}

void takeMilliseconds(float& ms, int32_t value)
{
    // Compares with what the record would have shown. A TR of 2000.5 goes out as 2000: if 2000
    // comes back, 2000.5 stays; if 2001 comes back, the document gets 2001.0.
    if (wholeMilliseconds(ms) != value)
        ms = float(value);
}

// Fields 0 to 343, shared by both headers.
template <typename Header>
void fillCommon(const CerebrixZnDoc& doc, Header& h)
{
    // The record holds Latin-1 text, so characters outside that set do not survive. A name longer
    // than 300 bytes is cut to leave room for the terminating zero.
    copyTextToPluginBuffer(doc.FileName.toLatin1(), h.FileName, 301, true);
    h.NrOfVolumes = doc.NrOfVolumes;
    h.ResolutionX = doc.ResolutionX;
    h.ResolutionY = doc.ResolutionY;
    h.NrOfSlices = doc.NrOfSlices;
    h.InplaneResolutionX = doc.InplaneResolutionX;
    h.InplaneResolutionY = doc.InplaneResolutionY;
    // Worked out from thickness and gap instead of read from the document's own distance: 3.0 and
    // 0.5 give 3.5. takeHeader stores the same sum, so the three values agree after a set.
    h.SliceDistance = doc.SliceThickness + doc.SliceGap;
    h.SliceThickness = doc.SliceThickness;
    h.SliceGap = doc.SliceGap;
    h.VoxelResolutionVerified = doc.VoxelResolutionVerified ? 1 : 0;
}

template <typename Header>
void fillTiming(const CerebrixZnDoc& doc, Header& h)
{
    h.TE = wholeMilliseconds(doc.TE);
    h.TR = wholeMilliseconds(doc.TR);
    h.InterSliceTime = wholeMilliseconds(doc.InterSliceTime);
    h.DataStorageFormat = doc.DataStorageFormat;
    // This is the layout of the samples in memory, not the one on disk; takeHeader compares it
    // when the record comes back.
    h.MemoryStorageFormat = doc.volumeTimeCourses.layout;
    copyTextToPluginBuffer(doc.Prefix.toLatin1(), h.Prefix, CXZN_PREFIX_CAPACITY, true);
}

// The settable fields; the volume count goes back into the record. The
// memory format describes the data held and cannot be set to another one.
template <typename Header>
bool takeHeader(CerebrixZnDoc& doc, Header& h)
{
    // Tested before the first assignment, so a refused record leaves the document unchanged.
    if (h.MemoryStorageFormat != doc.volumeTimeCourses.layout)
        return false;
    doc.InplaneResolutionX = h.InplaneResolutionX;
    doc.InplaneResolutionY = h.InplaneResolutionY;
    doc.SliceThickness = h.SliceThickness;
    doc.SliceGap = h.SliceGap;
    // The record's own SliceDistance is not read; a plug-in changes the distance through thickness
    // or gap. Its file name, matrix size and slice count are ignored as well.
    doc.SliceDistance = h.SliceThickness + h.SliceGap;
    doc.VoxelResolutionVerified = h.VoxelResolutionVerified > 0;
    takeMilliseconds(doc.TE, h.TE);
    takeMilliseconds(doc.TR, h.TR);
    takeMilliseconds(doc.InterSliceTime, h.InterSliceTime);
    doc.DataStorageFormat = h.DataStorageFormat;
    // The length is bounded by the field, so a prefix the plug-in left without a terminating zero
    // is not read past its end.
    doc.Prefix = QString::fromLatin1(h.Prefix, qstrnlen(h.Prefix, CXZN_PREFIX_CAPACITY - 1));
    h.NrOfVolumes = doc.NrOfVolumes;
    return true;
}

// Names the project before a save: "\" becomes "/"; a name with a folder
// moves the project there, a bare name stays in the project's folder.
void nameProject(CerebrixZnDoc& doc, const char* fileName)
{
    // Null or empty text means "save under the present name".
    if (!fileName || !*fileName)
        return;
    QString name = QString::fromLatin1(fileName);
    convertWinDirSlashes2UnixSlashes(name);
    // The backslashes must be converted first, because only "/" is looked for here.
    // "C:\data\run1.fmr" has become "C:/data/run1.fmr" by now and takes this branch with
    // "run1.fmr" as document name.
    if (name.contains(QLatin1Char('/'))) {
        doc.ProjectFolder = addPathSlash(selectPath(name));
        doc.DocumentName = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
        doc.FileName = name;
    } else {
        doc.FileName = combinePathAndFileName(doc.ProjectFolder, name);
        doc.DocumentName = name;
    }
}

// The two save methods take no file name, so the project must be named before either is called.
int saveProject(CerebrixZnDoc* doc, const char* fileName, bool diffusion)
{
    if (!doc)
        return 0;
    nameProject(*doc, fileName);
    const int written = diffusion ? doc->saveDMRFile() : doc->saveFMRFile();
    // The flag is cleared only after a successful write, so a failed save still counts as unsaved.
    if (written)
        doc->setModifiedFlag(false);
    documentChanged(doc);
    return written;
}

// The data held in memory under `prefix`, then the project file naming it.
// The project keeps its old prefix and format when the data cannot be written.
int saveProjectAndData(CerebrixZnDoc* doc, const char* fileName, const char* prefix, bool diffusion)
{
    // Data not yet in memory are not loaded here, unlike in dataOf; the call fails before any name
    // has changed.
    if (!doc || doc->volumeTimeCourses.isEmpty())
        return 0;
    // Kept for the way back, since both values may change before it is known whether the data can
    // be written.
    const QString oldPrefix = doc->Prefix;
    const int oldFormat = doc->DataStorageFormat;
    nameProject(*doc, fileName);
    const QString newPrefix = QString::fromLatin1(prefix ? prefix : "");
    bool dataWritten = false;
    if (diffusion) {
        // The prefix names a file in the project's folder, nothing else.
        QString why;
        // The prefix is checked before it reaches the document. A refused one leaves dataWritten
        // false, and the reason is shown to the user.
        if (checkStcPrefix(newPrefix, why)) {
            doc->Prefix = newPrefix;
            // The samples go out as they lie in memory, so the project must name that layout. The
            // call below takes no arguments and needs prefix and format set beforehand.
            doc->DataStorageFormat = doc->volumeTimeCourses.layout;
            dataWritten = doc->saveDWISTCFromFullMemTC();
        } else {
            showWarningMessageBox(why);
        }
    } else {
        dataWritten = doc->saveDWISTCFromMemFormat3(doc->volumeTimeCourses.layout, newPrefix);
    }
    if (!dataWritten) {
        doc->Prefix = oldPrefix;
        doc->DataStorageFormat = oldFormat;
        documentChanged(doc);
        return 0;
    }
    // Reached only when the data are on disk, so no project file is written that names data which
    // failed to save. If this second write fails, the new prefix stays and the result is 0.
    const int written = diffusion ? doc->saveDMRFile() : doc->saveFMRFile();
    if (written)
        doc->setModifiedFlag(false);
    documentChanged(doc);
    return written;
}

// Loads the samples on first use and later returns those already held. The address points into the
// document's own storage, so the plug-in must not free it.
std::int16_t* dataOf(CerebrixZnDoc* doc)
{
    if (!doc)
        return nullptr;
    if (doc->volumeTimeCourses.isEmpty() && !doc->loadFullSTCDWIAsVolumeTC())
        return nullptr;
    return doc->volumeTimeCourses.samples.data();
}

} // namespace

extern "C" {

int znGetHeaderOfCurrentFMR(PluginFmrHeader* header)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::FMR);
    if (!doc || !header)
        return 0;
    fillCommon(*doc, *header);
    fillTiming(*doc, *header);
    return 1;
}

int znSetHeaderOfCurrentFMR(PluginFmrHeader* header)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::FMR);
    // takeHeader stands last because it changes the document; the null tests before it must pass
    // first.
    if (!doc || !header || !takeHeader(*doc, *header))
        return 0;
    documentChanged(doc);
    return 1;
}

int16_t* znGetSTCDataOfCurrentFMR(void)
{
    return dataOf(currentPluginDoc(DocumentKind::FMR));
}

int znSaveFMR(const char* fileName)
{
    return saveProject(currentPluginDoc(DocumentKind::FMR), fileName, false);
}

int znSaveFMRAndSTC(const char* fileName, const char* prefix)
{
    return saveProjectAndData(currentPluginDoc(DocumentKind::FMR), fileName, prefix, false);
}

int znGetScannerPositionHeaderOfCurrentFMR(PluginScannerPositionHeader* header)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::FMR);
    if (!doc || !header)
        return 0;
    positionRecordFromBlock(doc->FunctionalPosition, *header);
    return 1;
}

int znSetScannerPositionHeaderOfCurrentFMR(PluginScannerPositionHeader* header)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::FMR);
    if (!doc || !header)
        return 0;
    positionBlockFromRecord(*header, doc->FunctionalPosition);
    return 1;
}

int znGetHeaderOfCurrentDMR(PluginDmrHeader* header)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::DMR);
    if (!doc || !header)
        return 0;
    fillCommon(*doc, *header);
    // These are the addresses of the document's own tables. An empty table gives null, since
    // front() on an empty container is undefined.
    header->GradientDirections =
        doc->gradientDirections.empty() ? nullptr : &doc->gradientDirections.front().x;
    header->GradientDirectionsVerified = doc->gradientDirectionsVerified ? 1 : 0;
    header->GradientXDirInterpretation = doc->gradientXDirInterpretation;
    header->GradientYDirInterpretation = doc->gradientYDirInterpretation;
    header->GradientZDirInterpretation = doc->gradientZDirInterpretation;
    header->BValues = doc->bValues.empty() ? nullptr : doc->bValues.data();
    fillTiming(*doc, *header);
    return 1;
}

int znSetHeaderOfCurrentDMR(PluginDmrHeader* header)
{
    // When takeHeader refuses the record, the gradient fields below stay untouched too.
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::DMR);
    if (!doc || !header || !takeHeader(*doc, *header))
        return 0;
    // The table addresses are never taken from a plug-in.
    doc->gradientDirectionsVerified = header->GradientDirectionsVerified > 0;
    doc->gradientXDirInterpretation = header->GradientXDirInterpretation;
    doc->gradientYDirInterpretation = header->GradientYDirInterpretation;
    doc->gradientZDirInterpretation = header->GradientZDirInterpretation;
    documentChanged(doc);
    return 1;
}

int16_t* znGetDWIDataOfCurrentDMR(void)
{
    return dataOf(currentPluginDoc(DocumentKind::DMR));
}

int znConvertDWIFormatOfCurrentDMR(int format, int inMemoryOnly)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::DMR);
    // dataOf is called for its loading: the conversion works on samples in memory, and the call
    // fails if they cannot be loaded.
    if (!doc || !dataOf(doc))
        return 0;
    const bool ok = inMemoryOnly ? doc->convertSTCDWIToStorageFormatInMemOnly(format)
                                 : doc->convertAndSaveSTCDWIToStorageFormat(format);
    // Sent after a failed conversion as well; only the return value tells the plug-in how it went.
    documentChanged(doc);
    return ok ? 1 : 0;
}

int znSaveDMR(const char* fileName)
{
    return saveProject(currentPluginDoc(DocumentKind::DMR), fileName, true);
}

int znSaveDMRAndDWI(const char* fileName, const char* prefix)
{
    return saveProjectAndData(currentPluginDoc(DocumentKind::DMR), fileName, prefix, true);
}

} // extern "C"

