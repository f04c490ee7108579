#pragma once
// The creation settings that the CreateProject... script calls write into a
// new document, and the script line that repeats a creation in the log (for
// the script calls, the create-project dialog and the wizard alike). Pure.
//
//   ScriptFMRCreation c{...};
//   int storage = doc.DataStorageFormat;
//   if (!fillScriptFMRCreation(doc, storage, c, getCurrentDir())) refuse();
//   appendLogLine(fmrCreationEchoLine(c));

#include <QString>
#include <QStringList>

class OutputClaim;
struct ProjectCreationSettings;

// Arguments of CreateProjectVMR and CreateProjectAMR.
struct ScriptImageCreation {
    bool amr = false;   // false: VMR
    QString fileType;
    QString firstFile;
    int nrOfSlices = 0;
    bool bigEndian = false;
    int xRes = 0;
    int yRes = 0;
    int bytesPerPixel = 2;
};

// Arguments of the five functional and diffusion calls.
struct ScriptFMRCreation {
    bool dmr = false;
    QString fileType;
    QString firstFile;
    int nrOfVolumes = 0;   // the run's total, skipped ones included
    int skipNVolumes = 0;
    bool pseudoAMR = false;
    int nrOfSlices = 0;
    QString stcPrefix;
    bool bigEndian = false;
    int xRes = 0;
    int yRes = 0;
    int bytesPerPixel = 2;
    QString targetFolder;
    bool mosaic = false;
    int volsInIma = 0;
    int mosaicXRes = 0;
    int mosaicYRes = 0;
    bool slicesTimeLooping = false;
};

// "IMA" in any case becomes "SIEMENS"; any other type stays.
QString scriptCreationFileType(const QString& fileType);

// A string argument of a script line: in double quotes, \ and " escaped.
QString scriptStringArgument(const QString& text);

// The settings of a VMR or AMR creation. A first file without folder lies in currentDir.
void fillScriptImageCreation(ProjectCreationSettings& s, const ScriptImageCreation& c, const QString& currentDir);

// The settings of a functional or diffusion creation and its storage format
// (2, or 3 asked for diffusion); false (nothing written) when no volume is
// left after the skipped ones. For mosaics the larger of the two sizes is
// taken as the whole image and the smaller as one tile.
[[nodiscard]] bool fillScriptFMRCreation(ProjectCreationSettings& s, int& storageFormat, const ScriptFMRCreation& c,
                                         const QString& currentDir);

// The log lines.
QString imageCreationEchoLine(const ScriptImageCreation& c);
QString fmrCreationEchoLine(const ScriptFMRCreation& c);

// Files that exist and that the creation would replace: the functional or
// diffusion project's "untitled" files, first-volume projects and slice data
// files (of the storage format given) in the target folder, and the name the
// project is saved under.
QStringList creationReplacedFiles(const ProjectCreationSettings& s, int dataStorageFormat = 2);

// Every file a creation may write in place (those above, its slice
// positions and its untitled project), for the record of what it places
// (preprocessing/output_claim.h).
QStringList creationOutputFiles(const ProjectCreationSettings& s, int dataStorageFormat = 2);

// Claims what a creation writes (the slice data of a functional or diffusion
// project, the project file of a VMR or AMR project) and only then looks for
// files it would replace: a running script is refused with a log line, the
// user is asked for each. False when refused or when another run holds the
// output; on success `claim` holds it until the caller lets it go.
[[nodiscard]] bool claimCreationOutput(const ProjectCreationSettings& s, int dataStorageFormat, OutputClaim& claim);

// The script call that repeats a creation from the dialog or the wizard;
// fileType and firstFile as they were before creation.
QString creationEchoLine(const ProjectCreationSettings& s, const QString& fileType, const QString& firstFile);
