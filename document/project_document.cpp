// FMR and DMR project files of a document: reading into the document (the
// whole file is read and checked first), writing from it, and renaming the
// single data file of a diffusion project.

#include "document/amr_document.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/linked_file_renames.h"
#include "document/project_document.h"
#include "document/project_file.h"
#include "document/unsaved_document_results.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

bool namesNothing(const QString& name) { return name.isEmpty() || name == QLatin1String("<none>"); }

// Only InvalidValue shows the detail in why; the other errors have fixed texts. An error value
// without its own case is reported as unexpected tokens.
void reportReadFailure(ProjectReadError error, const QString& why, const QString& fileName, bool diffusion)
{
    const QString kind = diffusion ? QStringLiteral("DMR") : QStringLiteral("FMR");
    switch (error) {
    case ProjectReadError::CannotOpen:
        showWarningMessageBox(QStringLiteral("ERROR - Can not open %1 file: \"%2\" !").arg(kind, fileName));
        break;
    case ProjectReadError::UnsupportedVersion:
        showWarningMessageBox(diffusion ? QStringLiteral("ERROR - Unsupported DMR file version\n\nOnly file versions up "
                                                         "to \"2\" supported!")
                                        : QStringLiteral("ERROR - Unsupported FMR file version\n\nOnly file versions "
                                                         "\"1\" - \"5\" supported!"));
        break;
    case ProjectReadError::InvalidValue:
        showWarningMessageBox(QStringLiteral("ERROR - Can not read %1 file - %2!").arg(kind, why));
        break;
    default:
        showWarningMessageBox(QStringLiteral("ERROR - Can not read %1 file - unexpected tokens encountered!").arg(kind));
        break;
    }
}

}   // namespace

// Header values between the document and the record.
ProjectFileRecord projectRecordOf(CerebrixZnDoc& doc, bool diffusion)
{
    // A fresh record is filled, so whatever is not assigned below, such as version and the flags
    // for the voxel and position blocks, keeps the record's default.
    ProjectFileRecord r;
    r.diffusion = diffusion;
    r.NrOfVolumes = doc.NrOfVolumes;
    r.NrOfSlices = doc.NrOfSlices;
    r.NrOfSkippedVolumes = doc.NrOfSkippedVolumes;
    r.Prefix = doc.Prefix;
    r.DataStorageFormat = doc.DataStorageFormat;
    r.TR = doc.TR;
    r.InterSliceTime = doc.InterSliceTime;
    r.TimeResolutionVerified = doc.TimeResolutionVerified;
    r.TE = doc.TE;
    r.SliceAcquisitionOrder = doc.SliceAcquisitionOrder;
    r.SliceAcquisitionOrderVerified = doc.SliceAcquisitionOrderVerified;
    r.ResolutionX = doc.ResolutionX;
    r.ResolutionY = doc.ResolutionY;
    r.LoadAMRFile = doc.LoadAMRFile;
    r.ShowAMRFile = doc.ShowAMRFile;
    // With one slice enlarged, the layout shown before the enlargement.
    const bool enlarged = doc.EnlargedSlice >= 0;
    // Slice 0 can be the enlarged one, hence the test for >= 0; a negative value means none is
    // enlarged. If a 6 by 5 layout was saved before the enlargement, 6 and 5 are written whatever
    // the window shows now.
    r.LayoutNColumns = enlarged ? doc.SavedLayoutNColumns : doc.LayoutNColumns;
    r.LayoutNRows = enlarged ? doc.SavedLayoutNRows : doc.LayoutNRows;
    r.LayoutZoomLevel = doc.LayoutZoomLevel;
    r.SegmentSize = doc.SegmentSize;
    r.SegmentOffset = doc.SegmentOffset;
    r.DisplayVolume = doc.DisplayVolume;
    // A diffusion project is written with one protocol link, whatever count the document holds.
    r.NrOfLinkedProtocols = diffusion ? 1 : doc.nrOfLinkedProtocols;
    r.ProtocolFiles = QStringList{doc.protocolFileName};
    r.InplaneResolutionX = doc.InplaneResolutionX;
    r.InplaneResolutionY = doc.InplaneResolutionY;
    r.SliceThickness = doc.SliceThickness;
    // The absolute value is compared, so rounding noise on either side of zero is cleared, while a
    // real negative gap such as -0.5 is kept. This changes the document itself, which is why it
    // can not be passed as const.
    if (std::fabs(doc.SliceGap) < 0.000001f)
        doc.SliceGap = 0.0f;
    r.SliceGap = doc.SliceGap;
    r.VoxelResolutionVerified = doc.VoxelResolutionVerified;
    // The position of the functional data is taken; the document's AnatomicalPosition plays no
    // part in project files.
    r.position = doc.FunctionalPosition;
    r.transformationNames = doc.NameOfSpatialTransformation;
    r.transformationTypes = doc.TypeOfSpatialTransformation;
    r.appliedToFileNames = doc.AppliedToFileName;
    r.transformationValueCounts = doc.NrOfTransformationValues;
    r.transformationValues = doc.TransformationValues;
    r.RadiologicalConvention = doc.RadiologicalConvention;
    r.FirstDataSourceFile = doc.createFirstSourceFile;
    r.GradientDirectionsVerified = doc.gradientDirectionsVerified;
    r.GradientXDirInterpretation = doc.gradientXDirInterpretation;
    r.GradientYDirInterpretation = doc.gradientYDirInterpretation;
    r.GradientZDirInterpretation = doc.gradientZDirInterpretation;
    // The table counts as present when there is at least one gradient direction; bValues alone do
    // not make one.
    r.hasGradientTable = !doc.gradientDirections.empty();
    r.gradientDirections = doc.gradientDirections;
    r.bValues = doc.bValues;
    return r;
}

namespace {

// Values of optional blocks are taken over only when the record says that the file had them;
// otherwise the document keeps what it held. The lists are moved out of the record, so afterwards
// the caller may rely only on its plain values and on the protocol entries, which are left in
// place.
void applyProjectRecord(ProjectFileRecord& r, CerebrixZnDoc& doc)
{
    doc.NrOfVolumes = r.NrOfVolumes;
    doc.NrOfSlices = r.NrOfSlices;
    doc.NrOfSkippedVolumes = r.NrOfSkippedVolumes;
    doc.FMRVersion1Value1 = r.Version1Value1;
    doc.FMRVersion1Value2 = r.Version1Value2;
    doc.Prefix = r.Prefix;
    doc.DataStorageFormat = r.DataStorageFormat;
    // The extension follows from the project kind and not from a header value. changeDWIPrefix
    // builds the data file's name with it.
    doc.DataFileExtension = r.diffusion ? QStringLiteral("dwi") : QStringLiteral("stc");
    doc.TR = r.TR;
    doc.InterSliceTime = r.InterSliceTime;
    doc.TimeResolutionVerified = r.TimeResolutionVerified;
    doc.TE = r.TE;
    doc.SliceAcquisitionOrder = r.SliceAcquisitionOrder;
    doc.SliceAcquisitionOrderVerified = r.SliceAcquisitionOrderVerified;
    doc.ResolutionX = r.ResolutionX;
    doc.ResolutionY = r.ResolutionY;
    doc.LoadAMRFile = r.LoadAMRFile;
    doc.ShowAMRFile = r.ShowAMRFile;
    doc.AMRImageIndex = r.ImageIndex;
    doc.LayoutNColumns = r.LayoutNColumns;
    doc.LayoutNRows = r.LayoutNRows;
    doc.LayoutZoomLevel = r.LayoutZoomLevel;
    doc.SegmentSize = r.SegmentSize;
    if (r.hasSegmentOffset)
        doc.SegmentOffset = r.SegmentOffset;
    // For an FMR project the document's DisplayVolume stays as it was.
    if (r.diffusion)
        doc.DisplayVolume = r.DisplayVolume;
    if (r.hasVoxelBlock) {
        doc.InplaneResolutionX = r.InplaneResolutionX;
        doc.InplaneResolutionY = r.InplaneResolutionY;
        doc.SliceThickness = r.SliceThickness;
        doc.SliceGap = r.SliceGap;
        // Distance between slice centres, derived here and not kept in the record: thickness 3.0
        // and gap 0.5 give 3.5. It has to be renewed whenever one of the two changes.
        doc.SliceDistance = r.SliceThickness + r.SliceGap;
        doc.VoxelResolutionVerified = r.VoxelResolutionVerified;
    }
    if (r.hasPositionBlock) {
        doc.FunctionalPosition = r.position;
        // The count is taken before the names are moved out of the record on the next line; after
        // the move the size would no longer be reliable.
        doc.NrOfPastSpatialTransformations = int(r.transformationNames.size());
        doc.NameOfSpatialTransformation = std::move(r.transformationNames);
        doc.TypeOfSpatialTransformation = std::move(r.transformationTypes);
        doc.AppliedToFileName = std::move(r.appliedToFileNames);
        doc.NrOfTransformationValues = std::move(r.transformationValueCounts);
        doc.TransformationValues = std::move(r.transformationValues);
        doc.TransformationValuesStart.clear();
        // The values of all transformations lie one after another in a single list, and each start
        // is the sum of the counts before it. Counts of 16, 6 and 16 give the starts 0, 16 and 22.
        // The old starts are cleared first, so that the list has one entry per transformation.
        int start = 0;
        for (int count : doc.NrOfTransformationValues) {
            doc.TransformationValuesStart.push_back(start);
            start += count;
        }
        doc.RadiologicalConvention = r.RadiologicalConvention;
    }
    if (r.hasFirstDataSource)
        doc.createFirstSourceFile = r.FirstDataSourceFile;
    if (r.diffusion) {
        doc.gradientDirectionsVerified = r.GradientDirectionsVerified;
        doc.gradientXDirInterpretation = r.GradientXDirInterpretation;
        doc.gradientYDirInterpretation = r.GradientYDirInterpretation;
        doc.gradientZDirInterpretation = r.GradientZDirInterpretation;
        // Called before the new table is moved in, and also when the file has no table. After the
        // move it would act on the values just read.
        doc.freeDWIDescriptionData(false);
        if (r.hasGradientTable) {
            doc.gradientDirections = std::move(r.gradientDirections);
            doc.bValues = std::move(r.bValues);
        }
    }
}

}   // namespace

namespace {

// Protocol links, slice tables, linked AMR and slice images after the header was taken.
bool finishSliceProjectRead(CerebrixZnDoc& doc, const ProjectFileRecord& r)
{
    // Several protocol links are taken over only from FMR files of version 5 or later; older FMR
    // files and all DMR files use the branch for a single link.
    const bool fmr5 = !r.diffusion && r.version >= 5;
    // A project is read into a fresh document, so nothing is asked; a changed
    // protocol would be asked about before its link changes, and kept with it.
    const ProtocolReplace replace = mayReplaceDocumentProtocol(&doc);
    // When the replacement is not granted, neither branch runs and the document keeps its protocol
    // and link.
    if (replace && fmr5) {
        doc.nrOfLinkedProtocols = r.NrOfLinkedProtocols;
        doc.protocolFileName.clear();
        for (qsizetype i = 0; i < r.ProtocolFiles.size(); ++i) {
            doc.protocolFileName = r.ProtocolFiles[i];
            // Only the first protocol is loaded. The result is ignored on purpose, so a protocol
            // that can not be loaded does not stop the project from opening.
            if (i == 0 && !namesNothing(doc.protocolFileName))
                (void)replace.loadStimulationProtocol(false);
        }
    } else if (replace) {
        doc.prtFileVersion = 2;
        if (!r.ProtocolFiles.isEmpty()) {
            // The name is set before loading because the loader is given no file name of its own.
            doc.protocolFileName = r.ProtocolFiles.front();
            if (!namesNothing(doc.protocolFileName))
                (void)replace.loadStimulationProtocol(false);
        }
        if (r.embeddedProtocolKeyword)
            doc.nrOfConditions = 0;
    }

    doc.sliceTimeCourse.clear();
    doc.loadedSTCSlice = 0;
    // Each table gets one empty entry per slice and loses its former entries, so maps of an
    // earlier project can not remain. NrOfSlices must not be negative here, as the cast to size_t
    // would turn it into a huge count.
    for (auto* table : {&doc.sliceMaps, &doc.sliceMaps2, &doc.sliceMaps3, &doc.sliceMaps4})
        table->assign(size_t(doc.NrOfSlices), {});
    doc.sliceMapClusterSizes.assign(size_t(doc.NrOfSlices), {});
    doc.forwardSliceStep = 1;
    doc.backwardSliceStep = 1;
    // One image per slice and volume: 30 slices and 200 volumes give 6000.
    doc.NrOfImages = doc.NrOfSlices * doc.NrOfVolumes;

    if (!doc.LoadAMRFile.isEmpty()) {
        QString name = doc.LoadAMRFile;
        convertWinDirSlashes2UnixSlashes(name);
        // The link is first tried as stored, with its slashes converted in a local copy only. If
        // that fails and the name holds a folder, the bare file name is tried in the project
        // folder, so a project moved together with its AMR file still finds it: "D:\old\run1.amr"
        // is then looked for as "run1.amr".
        bool found = tryOpen(resolveInProjectFolder(name, doc.ProjectFolder));
        if (!found && name.contains(QLatin1Char('/'))) {
            name = getFileNameFromFullFileName(name);
            // The document's link takes the short name even if this second try fails, so the
            // message below shows the bare name.
            doc.LoadAMRFile = name;
            found = tryOpen(resolveInProjectFolder(name, doc.ProjectFolder));
        }
        if (found) {
            // The AMR file exists but could not be loaded: the link is kept, and clearing
            // ShowAMRFile sends control to the block that makes the images from the data.
            if (!doc.loadAMR(name, true))
                doc.ShowAMRFile = false;   // images are made from the data below
        } else {
            // The message comes before the link is cleared, because it shows the name.
            showInfoMessageBox(r.diffusion
                                   ? QStringLiteral("Error loading DMR project:\n\nCan not find referenced file  \" %1 \"")
                                         .arg(doc.LoadAMRFile)
                                   : QStringLiteral("Error loading FMR project:\n\nCan not find referenced file \" %1 \"")
                                         .arg(doc.LoadAMRFile));
            doc.LoadAMRFile.clear();
            doc.ShowAMRFile = false;
            doc.ModifiedFlag = false;
        }
    }
    // Reached without a link, with a link that was not found, after a failed load, and when the
    // project itself asks not to show its AMR file.
    if (doc.LoadAMRFile.isEmpty() || !doc.ShowAMRFile) {
        // Cleared before resizing, because resize alone would keep the old images of the first
        // slices.
        doc.SlicePixmaps.clear();
        doc.SlicePixmaps.resize(size_t(doc.NrOfSlices));
        // On failure the whole read fails, although the header values are already in the document
        // by then.
        if (!doc.convertFuncImagesToAMR())
            return false;   // the data files could not be read; reported there
        // Set also without a linked file: from here on the images made from the data are the ones
        // shown.
        doc.ShowAMRFile = true;
    }
    return true;
}

}   // namespace

// The parameter is unused; the member FileName must be set before the call. The file goes into a
// local record first, so a failed read reports its reason and leaves the header values and
// TypeExtension as they were. Only then are the values applied, and finishSliceProjectRead runs
// last because it needs the slice count, folder and links.
bool CerebrixZnDoc::readFMR(const QString& /*fileName*/)
{
    ProjectFileRecord r;
    ProjectReadError error = ProjectReadError::None;
    QString why;
    if (!readFmrFile(FileName, r, error, why)) {
        reportReadFailure(error, why, FileName, false);
        return false;
    }
    TypeExtension = DocumentKind::FMR;
    applyProjectRecord(r, *this);
    return finishSliceProjectRead(*this, r);
}

// Same steps as readFMR, with the DMR reader and document kind. The later steps tell the two apart
// by the record's diffusion flag.
bool CerebrixZnDoc::readDMR(const QString& /*fileName*/)
{
    ProjectFileRecord r;
    ProjectReadError error = ProjectReadError::None;
    QString why;
    if (!readDmrFile(FileName, r, error, why)) {
        reportReadFailure(error, why, FileName, true);
        return false;
    }
    TypeExtension = DocumentKind::DMR;
    applyProjectRecord(r, *this);
    return finishSliceProjectRead(*this, r);
}

// Returns 1 on success and 0 on failure. The message text is the same for every failure; the
// writer's own reason is kept in SaveFailureReason.
int CerebrixZnDoc::saveFMRFile()
{
    QString why;
    if (!writeFmrFile(FileName, projectRecordOf(*this, false), why)) {
        SaveFailureReason = why;
        showWarningMessageBox(QStringLiteral("ERROR: Can not open FMR file \"%1\" for writing!").arg(FileName));
        return 0;
    }
    return 1;
}

// Writes the document's present values, so a caller that changes one, as changeDWIPrefix does with
// Prefix, must do so before the call and put it back when 0 is returned.
int CerebrixZnDoc::saveDMRFile()
{
    QString why;
    if (!writeDmrFile(FileName, projectRecordOf(*this, true), why)) {
        SaveFailureReason = why;
        showWarningMessageBox(QStringLiteral("ERROR: Can not open DMR file \"%1\" for writing!").arg(FileName));
        return 0;
    }
    return 1;
}

// Data file and project file must agree on the prefix, so both change or neither does: the data
// file is renamed first, then the header is written, and a failed write undoes the rename. True is
// returned only when both steps took.
bool CerebrixZnDoc::changeDWIPrefix(const QString& newPrefix)
{
    // This returns false without a message, so false alone does not tell the caller that an error
    // occurred.
    if (DataStorageFormat <= 1 || newPrefix == Prefix)
        return false;   // per-slice files, or nothing to rename
    // The data file stays inside the project folder.
    if (newPrefix.isEmpty() || newPrefix.contains(QLatin1Char('/')) || newPrefix.contains(QLatin1Char('\\'))
        || newPrefix.contains(QLatin1String(".."))) {
        // Two dots are refused anywhere in the name, so "run..2" is rejected too, while "run.2" is
        // allowed.
        showWarningMessageBox(QStringLiteral("ERROR: The prefix \"%1\" can not name a data file.").arg(newPrefix));
        return false;
    }
    // Both names share folder and extension: the prefix "sub1" with the extension "dwi" gives
    // "sub1.dwi" in the project folder.
    const QString oldName = combinePathAndFileName(ProjectFolder, Prefix + QLatin1Char('.') + DataFileExtension);
    const QString newName = combinePathAndFileName(ProjectFolder, newPrefix + QLatin1Char('.') + DataFileExtension);
    if (!QFile::exists(oldName)) {
        showWarningMessageBox(QStringLiteral("ERROR: Data file \"%1\" not found; prefix not changed.").arg(oldName));
        return false;
    }
    // A file of the new name is set aside and removed only once the rename and the header write took.
    FileRenameTransaction rename;
    QString why;
    if (!rename.rename(oldName, newName, why)) {
        showWarningMessageBox(
            QStringLiteral("ERROR: Can not rename \"%1\" to \"%2\"; prefix not changed.").arg(oldName, newName));
        return false;
    }
    const QString oldPrefix = Prefix;
    // Has to precede the save, which takes the prefix from the document; otherwise the header
    // would name the old data file again.
    Prefix = newPrefix;
    if (saveDMRFile() == 0) {
        rename.rollback();   // the project file still names the old prefix
        // Restored together with the file name, so that the document again matches the data file
        // on disk.
        Prefix = oldPrefix;
        return false;
    }
    rename.commit();
    return true;
}
