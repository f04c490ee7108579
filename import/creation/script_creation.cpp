/*
 * Translates between script calls and creation settings, and reserves the files a creation will
 * write. The two fill functions turn call parameters into settings and also set a few import
 * globals; the echo functions go the other way and produce a call text from which the same
 * settings can be filled again. One shared candidate list tells which earlier files a run would
 * replace, and claimCreationOutput uses it after claiming the output names, so the claim comes
 * before any question to the user.
 */
#include "import/creation/script_creation.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/import_globals.h"
#include "import/project_creation_settings.h"
#include "preprocessing/output_claim.h"
#include "preprocessing/stc_files.h"
#include "scripting/script_state.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// First file, source folder (currentDir for a bare name) and file-name prefix.
void fillSource(ProjectCreationSettings& s, const QString& firstFile, const QString& currentDir)
{
    s.createFirstSourceFile = getFileNameFromFullFileName(firstFile);
    s.createSourceFolder = getPathFromFullFileName(firstFile);
    if (s.createSourceFolder.isEmpty())
        s.createSourceFolder = currentDir;
    // The prefix is the bare file name with its dots replaced, extension included:
    // "run.1-0001.dcm" gives "run_1-0001_dcm".
    s.createFileNamePrefix = s.createFirstSourceFile;
    s.createFileNamePrefix.replace(QLatin1Char('.'), QLatin1Char('_'));
}

// These are program-wide values, so they outlast the call and hold until something sets them
// again. The file type is stored as given, before IMA is mapped to SIEMENS. Naming scheme 4 is the
// one under which createProjectWith looks for the source files itself.
void setGlobals(const QString& fileType, bool bigEndian)
{
    g_DefaultCreateType = fileType;
    RawDataEndianType = bigEndian ? 2 : 1;
    g_CreateNamingScheme = 4;
}

}  // namespace

QString scriptCreationFileType(const QString& fileType)
{
    // The test ignores case, so "ima" is mapped too; other types return with their own spelling.
    // Mapping twice changes nothing, which lets an echoed type be read back.
    return fileType.toUpper() == QLatin1String("IMA") ? QStringLiteral("SIEMENS") : fileType;
}

QString scriptStringArgument(const QString& text)
{
    QString escaped = text;
    // Backslashes go first. In the other order the backslash put before a quote would itself be
    // doubled, and the quote would end the string early.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Describes one anatomical volume. Options of functional projects, such as skipped volumes, mosaic
// and first-volume AMR, are switched off by hand, since the settings may still hold them from an
// earlier creation.
void fillScriptImageCreation(ProjectCreationSettings& s, const ScriptImageCreation& c, const QString& currentDir)
{
    setGlobals(c.fileType, c.bigEndian);
    s.createNrOfVolumes = 1;
    s.createNrOfSkippedVolumes = 0;
    s.createAMRFromFirstVolume = false;
    s.createNrOfSlices = c.nrOfSlices;
    s.createImageColumns = c.xRes;
    s.createVolumesPerImageSide = 0;
    s.createImageRows = c.yRes;
    s.createBytesPerPixel = c.bytesPerPixel;
    s.createDelimiter = QStringLiteral("-");
    fillSource(s, c.firstFile, currentDir);
    // Must follow fillSource, which works out the source folder copied here.
    s.createTargetFolder = s.createSourceFolder;
    s.createSourceFormat = scriptCreationFileType(c.fileType);
    s.createAMR = c.amr;
    // Exactly one of the two image kinds is on, and the functional kinds are cleared below;
    // creationEchoLine and the file lists branch on these flags.
    s.createVMR = !c.amr;
    s.createFMR = s.createDMR = false;
    s.createDeleteSourceFiles = false;
    s.createMosaic = false;
    s.createBigEndian = c.bigEndian;
}

bool fillScriptFMRCreation(ProjectCreationSettings& s, int& storageFormat, const ScriptFMRCreation& c,
                           const QString& currentDir)
{
    setGlobals(c.fileType, c.bigEndian);
    // Refuses a call that skips all its volumes, such as 10 with 10 skipped. The settings and
    // storageFormat are untouched by then, but the globals above are already set.
    if (c.nrOfVolumes - c.skipNVolumes <= 0)
        return false;
    s.createNrOfSlices = c.nrOfSlices;
    s.createNrOfSkippedVolumes = c.skipNVolumes;
    // The settings count only the volumes that are kept: 100 in the call with 2 skipped gives 98.
    // creationEchoLine adds the skipped ones back.
    s.createNrOfVolumes = c.nrOfVolumes - c.skipNVolumes;
    g_CreateProjectSkipNVolumes = c.skipNVolumes;
    s.createAMRFromFirstVolume = c.pseudoAMR;
    s.createImageColumns = c.xRes;
    s.createImageRows = c.yRes;
    s.createSliceColumns = c.mosaicXRes;
    s.createSliceRows = c.mosaicYRes;
    // A mosaic image holds its tiles: of the two sizes the larger is the
    // image and the smaller one tile, in whichever order the call gives them.
    if (c.mosaic && qint64(c.xRes) * c.yRes < qint64(c.mosaicXRes) * c.mosaicYRes) {
        // Columns and rows are exchanged together. An image given as 64 x 64 with tiles of 384 x
        // 384 has 4096 against 147456 pixels, so 384 x 384 becomes the image and 64 x 64 the tile.
        std::swap(s.createImageColumns, s.createSliceColumns);
        std::swap(s.createImageRows, s.createSliceRows);
    }
    s.createVolumesPerImageSide = c.volsInIma;
    s.createFirstFileNumber = s.createFirstVolumeNumber = 0;
    s.createFileNumberDigits = s.createVolumeNumberDigits = 0;
    s.createBytesPerPixel = c.bytesPerPixel;
    s.createDataPrefix = c.stcPrefix;
    s.createDataExtension = c.dmr ? QStringLiteral("dwi") : QStringLiteral("stc");
    // Kept in step with the extension above: 3 goes with dwi and 2 with stc.
    storageFormat = c.dmr ? 3 : 2;
    // Only one trailing dash is dropped: "run1-" becomes "run1", while "run1--" keeps a dash.
    if (s.createDataPrefix.endsWith(QLatin1Char('-')))
        s.createDataPrefix.chop(1);
    fillSource(s, c.firstFile, currentDir);
    // An empty target means the folder of the source files, so this too has to come after
    // fillSource.
    s.createTargetFolder = c.targetFolder.isEmpty() ? s.createSourceFolder : c.targetFolder;
    s.createSourceFormat = scriptCreationFileType(c.fileType);
    s.createAMR = s.createVMR = false;
    s.createDMR = c.dmr;
    s.createFMR = !c.dmr;
    s.createBigEndian = c.bigEndian;
    s.createDeleteSourceFiles = false;
    s.createMosaic = c.mosaic;
    s.createSlicesTimeLooping = c.slicesTimeLooping;
    return true;
}

QString imageCreationEchoLine(const ScriptImageCreation& c)
{
    // Each later arg fills the lowest placeholder still open, so the order of the calls is the
    // order of the script arguments. A VMR of 128 slices reads: CerebrixZn.CreateProjectVMR(
    // "SIEMENS", "a.ima", 128, false, 256, 256, 2 );
    return QStringLiteral("CerebrixZn.%1( %2, %3, %4, %5, %6, %7, %8 );")
        .arg(c.amr ? QStringLiteral("CreateProjectAMR") : QStringLiteral("CreateProjectVMR"),
             scriptStringArgument(scriptCreationFileType(c.fileType)), scriptStringArgument(c.firstFile))
        .arg(c.nrOfSlices)
        .arg(boolText(c.bigEndian))
        .arg(c.xRes)
        .arg(c.yRes)
        .arg(c.bytesPerPixel);
}

QString fmrCreationEchoLine(const ScriptFMRCreation& c)
{
    QString call;
    // Mosaic is tested first, then DMR, so time looping shows in the name only for a plain FMR
    // call.
    if (c.mosaic)
        call = c.dmr ? QStringLiteral("CreateProjectMosaicDMR") : QStringLiteral("CreateProjectMosaicFMR");
    else if (c.dmr)
        call = QStringLiteral("CreateProjectDMR");
    else
        call = c.slicesTimeLooping ? QStringLiteral("CreateProjectFMRSlicesTimeLooping")
                                   : QStringLiteral("CreateProjectFMR");
    QString line = QStringLiteral("CerebrixZn.%1( %2, %3, %4, %5, %6, %7, ")
                       .arg(call, scriptStringArgument(scriptCreationFileType(c.fileType)),
                            scriptStringArgument(c.firstFile))
                       .arg(c.nrOfVolumes)
                       .arg(c.skipNVolumes)
                       .arg(boolText(c.pseudoAMR))
                       .arg(c.nrOfSlices);
    // The second half numbers its placeholders from %1 again, because it is a separate text
    // appended to the first.
    line += QStringLiteral("%1, %2, %3, %4, %5, %6")
                .arg(scriptStringArgument(c.stcPrefix), boolText(c.bigEndian))
                .arg(c.xRes)
                .arg(c.yRes)
                .arg(c.bytesPerPixel)
                .arg(scriptStringArgument(c.targetFolder));
    // Only the mosaic calls carry these three arguments, placed after the target folder.
    if (c.mosaic)
        line += QStringLiteral(", %1, %2, %3").arg(c.volsInIma).arg(c.mosaicXRes).arg(c.mosaicYRes);
    return line + QStringLiteral(" );");
}

// Rebuilds the call parameters from the settings. File type and first file come as arguments
// because the settings hold the mapped type and a name split from its folder.
QString creationEchoLine(const ProjectCreationSettings& s, const QString& fileType, const QString& firstFile)
{
    if (s.createVMR || s.createAMR) {
        ScriptImageCreation c;
        c.amr = s.createAMR;
        c.fileType = fileType;
        c.firstFile = firstFile;
        c.nrOfSlices = s.createNrOfSlices;
        c.bigEndian = s.createBigEndian;
        c.xRes = s.createImageColumns;
        c.yRes = s.createImageRows;
        c.bytesPerPixel = s.createBytesPerPixel;
        return imageCreationEchoLine(c);
    }
    ScriptFMRCreation c;
    c.dmr = s.createDMR;
    c.fileType = fileType;
    c.firstFile = firstFile;
    // Undoes the subtraction made when the settings were filled: 98 kept plus 2 skipped gives 100
    // again.
    c.nrOfVolumes = s.createNrOfVolumes + s.createNrOfSkippedVolumes;
    c.skipNVolumes = s.createNrOfSkippedVolumes;
    c.pseudoAMR = s.createAMRFromFirstVolume;
    c.nrOfSlices = s.createNrOfSlices;
    c.stcPrefix = s.createDataPrefix;
    c.bigEndian = s.createBigEndian;
    c.xRes = s.createImageColumns;
    c.yRes = s.createImageRows;
    c.bytesPerPixel = s.createBytesPerPixel;
    c.targetFolder = s.createTargetFolder;
    c.mosaic = s.createMosaic;
    c.volsInIma = s.createVolumesPerImageSide;
    // The settings hold the larger size as the image, so a mosaic call echoed from them has its
    // sizes in that order and needs no exchange when it is filled again.
    c.mosaicXRes = s.createSliceColumns;
    c.mosaicYRes = s.createSliceRows;
    c.slicesTimeLooping = s.createSlicesTimeLooping;
    return fmrCreationEchoLine(c);
}

namespace {

// Lists the files by name alone, without looking at the disk. Bare names gather in names and get
// the target folder at the end, while files takes complete entries.
QStringList creationReplacedCandidates(const ProjectCreationSettings& s, int dataStorageFormat)
{
    QStringList names;
    QStringList files;
    if (s.createFMR || s.createDMR) {
        const QString kind = s.createDMR ? QStringLiteral("dmr") : QStringLiteral("fmr");
        names << QStringLiteral("untitled.") + kind;
        if (s.createAMRFromFirstVolume)
            names << QStringLiteral("untitled_firstvol_as_anat.amr") << QStringLiteral("untitled_firstvol.") + kind;
        // The slice data: an earlier project saved under another name may own them.
        if (!s.createDataPrefix.isEmpty() && !s.createDataExtension.isEmpty()) {
            // Any storage format above 1 is treated as 2 here, so the 3 used for DMR data gives
            // the same file layout as the 2 used for FMR.
            const StcLocation at{s.createTargetFolder, s.createDataPrefix, s.createDataExtension,
                                 dataStorageFormat <= 1 ? 1 : 2};
            // At least one slice is assumed, so a slice count of 0 still asks for the names of a
            // first slice.
            files << stcFileNames(at, std::max(1, s.createNrOfSlices));
        }
    }
    for (const QString& name : names)
        files << combinePathAndFileName(s.createTargetFolder, name);
    if (!s.createProjectFile.isEmpty()) {
        files << s.createProjectFile;
        // Saving under that name renames the first-volume companions along.
        if ((s.createFMR || s.createDMR) && s.createAMRFromFirstVolume) {
            // The companions take the project's name without its extension: "s1.fmr" leads to
            // "s1_firstvol_as_anat.amr" and "s1_firstvol.fmr".
            const QString base = removeExtension(s.createProjectFile);
            files << base + QStringLiteral("_firstvol_as_anat.amr")
                  << base + (s.createDMR ? QStringLiteral("_firstvol.dmr") : QStringLiteral("_firstvol.fmr"));
        }
        // A project file that is itself the untitled one in the target folder would otherwise be
        // listed, and asked about, twice.
        files.removeDuplicates();
    }
    return files;
}

}  // namespace

QStringList creationReplacedFiles(const ProjectCreationSettings& s, int dataStorageFormat)
{
    // The result shows the disk at this moment only and keeps the order of the candidates.
    QStringList existing;
    for (const QString& file : creationReplacedCandidates(s, dataStorageFormat))
        if (QFileInfo::exists(file))
            existing << file;
    return existing;
}

// Extends the candidates with the position files and, for an image project without a file name,
// its default name; creationReplacedFiles reports neither. Nothing is checked on disk.
QStringList creationOutputFiles(const ProjectCreationSettings& s, int dataStorageFormat)
{
    QStringList files = creationReplacedCandidates(s, dataStorageFormat);
    if (!s.createProjectFile.isEmpty() && !s.createFMR && !s.createDMR) {
        const QString project = QFileInfo(s.createProjectFile).isRelative()
                                    ? combinePathAndFileName(s.createTargetFolder, s.createProjectFile)
                                    : s.createProjectFile;
        // VMR and AMR projects share this ending: both "s1.vmr" and "s1.amr" give "s1_VMR.pos".
        files << removeExtension(project) + QStringLiteral("_VMR.pos");
    }
    const QString pos = s.createFMR || s.createDMR ? (s.createDMR ? QStringLiteral("untitled_DMR.pos")
                                                                  : QStringLiteral("untitled_FMR.pos"))
                                                   : QStringLiteral("untitled_VMR.pos");
    files << combinePathAndFileName(s.createTargetFolder, pos);
    if (!(s.createFMR || s.createDMR) && s.createProjectFile.isEmpty())
        files << combinePathAndFileName(s.createTargetFolder,
                                        s.createVMR ? QStringLiteral("untitled.vmr") : QStringLiteral("untitled.amr"));
    files.removeDuplicates();
    return files;
}

// On true the claim is still held in the caller's object and has to last as long as the writing.
// On a refusal after a successful claim it is released here, so a later run can take the names.
bool claimCreationOutput(const ProjectCreationSettings& s, int dataStorageFormat, OutputClaim& claim)
{
    const bool functional = s.createFMR || s.createDMR;
    QString project = s.createProjectFile;
    // Only image projects get a default name to claim. A functional project without a file name is
    // claimed through its data alone.
    if (project.isEmpty() && !functional)
        project = s.createVMR ? QStringLiteral("untitled.vmr") : QStringLiteral("untitled.amr");
    if (!project.isEmpty() && QFileInfo(project).isRelative())
        project = combinePathAndFileName(s.createTargetFolder, project);
    // The data under one prefix, named as the preprocessing steps claim them.
    QStringList names;
    QString firstData;
    if (functional && !s.createDataPrefix.isEmpty()) {
        // One name stands for the whole data set, however many slice files stcFileNames lists for
        // it.
        names << combinePathAndFileName(s.createTargetFolder, s.createDataPrefix) + QLatin1Char('.') +
                     s.createDataExtension;
        const StcLocation at{s.createTargetFolder, s.createDataPrefix, s.createDataExtension,
                             dataStorageFormat <= 1 ? 1 : 2};
        firstData = stcFileNames(at, std::max(1, s.createNrOfSlices)).value(0);
    }
    if (!project.isEmpty())
        names << project;
    if (!claim.claim(names)) {
        // The claimed data name need not be a file on disk, so the message shows the first data
        // file instead, unless the project's own name is the one held.
        const QString held = claim.heldName() == project || firstData.isEmpty() ? claim.heldName() : firstData;
        if (isScriptRunning())
            appendLogLine(QStringLiteral("// Script: no project was created - \"%1\" exists already.").arg(held));
        else
            showWarningMessageBox(
                QStringLiteral("ERROR: Another run is writing \"%1\" now; no project was created.").arg(held));
        return false;
    }
    // Looked up only once the names are claimed, so that another run using the same claims cannot
    // start on them between this look and the writing.
    const QStringList existing = creationReplacedFiles(s, dataStorageFormat);
    if (existing.isEmpty())
        return true;
    if (isScriptRunning()) {
        // Nobody may be there to answer: a running script replaces no file.
        appendLogLine(QStringLiteral("// Script: no project was created - \"%1\" exists already.")
                          .arg(existing.join(QStringLiteral("\", \""))));
        claim.release();
        return false;
    }
    for (const QString& file : existing)
        if (!checkOverwrite(file)) {
            claim.release();
            return false;
        }
    return true;
}
