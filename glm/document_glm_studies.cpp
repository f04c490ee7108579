// The document's multi-study list: the MDM file, finding listed files that
// moved with their folders, and the header probes of the listed data.
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/functional_data_type.h"
#include "foundation/regular_file.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "glm/glm_text.h"
#include "glm/mdm_file.h"
#include "platform/platform.h"
#include "spatial/vtc_file.h"
#include "surface/mtc/mtc_header.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Keeps the list of studies for a multi-study GLM as parallel string lists, where index i names
// one study's functional file, design file and, for meshes, SSM file. Studies enter one by one or
// from an MDM file, which replaces the lists; saving writes them back. checkMSGLMStudies swaps
// stored names for paths that open, so it belongs before the steps that read the listed files. The
// header probes then give sizes and boxes, from which the common VTC box is formed, and the
// designs give the predictor names.
void CerebrixZnDoc::addStudyAndDesignMatrix(const QString& functionalFile, const QString& designFile)
{
    // Other document kinds leave the list unchanged, without a message.
    if (!isDocumentKind(TypeExtension, DocumentKind::VMR) && !isDocumentKind(TypeExtension, DocumentKind::FMR))
        return;
    // The conversion works in place, so it needs copies of the const arguments.
    QString f = functionalFile, d = designFile;
    convertWinDirSlashes2UnixSlashes(f);
    convertWinDirSlashes2UnixSlashes(d);
    StudyNames.append(f);
    studyDesignFiles.append(d);
    ++nrOfListedStudies;
}

void CerebrixZnDoc::clearStudiesGLM()
{
    // The count is stored apart from the lists and has to be reset with them; model settings such
    // as glmRFX stay.
    nrOfListedStudies = 0;
    StudyNames.clear();
    studyDesignFiles.clear();
    StudySSMNames.clear();
}

bool CerebrixZnDoc::saveMDM(const QString& file, int dataType)
{
    MdmRecord mdm;
    mdm.rfx = glmRFX;
    mdm.psc = glmPSCTransformation;
    mdm.zTransformation = mdmZTransformation;
    mdm.separatePredictors = mdmSeparatePredictors;
    // The count written never exceeds the shorter of the two lists: with a count of 3, three
    // functional files and two designs, it is 2.
    mdm.nrOfStudies = std::min<int>(nrOfListedStudies, int(std::min(StudyNames.size(), studyDesignFiles.size())));
    mdm.functionalFiles = StudyNames;
    mdm.designFiles = studyDesignFiles;
    mdm.ssmFiles = StudySSMNames;
    // Names are checked before the file is touched, so a refused name leaves an existing MDM file
    // as it was. The SSM names are checked for every data type.
    for (const QStringList* list : {&mdm.functionalFiles, &mdm.designFiles, &mdm.ssmFiles})
        for (const QString& n : *list)
            if (!quotableName(n)) {
                showWarningMessageBox(QStringLiteral("ERROR: The name \"%1\" holds a double quote and can not be "
                                                     "written to the file.")
                                          .arg(n));
                return false;
            }
    QString why;
    if (!saveBytesSafely(file, mdmText(mdm, dataType), why)) {
        showWarningMessageBox(withOpenReason(QStringLiteral("ERROR: Can not open MDM file \"%1\" !").arg(file), file, why));
        return false;
    }
    return true;
}

bool CerebrixZnDoc::loadMDM(const QString& file, int dataType)
{
    if (!file.toUpper().endsWith(QLatin1String("MDM")))
        return false;
    // Parsing goes into a local record; when it fails, the document keeps its former list and
    // settings.
    MdmRecord mdm;
    QString why;
    if (!readMdmFile(file, dataType, mdm, why)) {
        showWarningMessageBox(why);
        return false;
    }
    // A file without these two entries leaves the document's current choices in force.
    if (mdm.hasRfxAndPsc) {
        glmRFX = mdm.rfx;
        glmPSCTransformation = mdm.psc;
    }
    mdmZTransformation = mdm.zTransformation;
    mdmSeparatePredictors = mdm.separatePredictors;
    nrOfListedStudies = mdm.nrOfStudies;
    // The z transformation takes precedence over percent signal change: a file asking for both
    // ends with glmPSCTransformation false. This has to follow the assignment from the file above.
    if (mdmZTransformation > 0)
        glmPSCTransformation = false;
    StudyNames = mdm.functionalFiles;
    studyDesignFiles = mdm.designFiles;
    StudySSMNames = mdm.ssmFiles;
    return true;
}

namespace {

// The listed file: as stored, in the current folder, or below it in the
// folders named like its own trailing folders; names match ignoring case.
QString locateListedFile(CerebrixZnDoc& doc, const QString& stored, const QString& current)
{
    // The places are tried from the most exact to the widest, so a stored path that still opens is
    // never replaced by a file of the same name elsewhere.
    if (tryOpen(stored))
        return stored;
    const QString anyCase = platform::findPathCaseInsensitive(stored);
    if (!anyCase.isEmpty() && tryOpen(anyCase))
        return anyCase;
    const QString inCurrent = platform::findFileCaseInsensitive(current, getFileNameFromFullFileName(stored));
    if (!inCurrent.isEmpty() && tryOpen(inCurrent))
        return inCurrent;
    // An empty result tells the caller that no place held the file.
    return doc.checkReadingFromSubFolder(stored, current);
}

}  // namespace

// Resolves each study's files in turn and writes the path found back into its list. It stops at
// the first file that can't be found; entries resolved before that keep their new paths. With
// quiet set, only the return value reports the failure.
bool CerebrixZnDoc::checkMSGLMStudies(int dataType, bool quiet)
{
    const QString current = getCurrentDir();
    for (int i = 0; i < StudyNames.size(); ++i) {
        struct Kind {
            QStringList* list;
            const char* what;
            const char* where;
        } kinds[] = {{&StudyNames, "functional data", "from sub directories of current directory"},
                     {&studyDesignFiles, "design matrix", "from sub directories of current directory"},
                     {&StudySSMNames, "SSM", "from current directory"}};
        for (const Kind& k : kinds) {
            // The lists may differ in length, so each is tested against its own size. SSM files
            // matter only for MTC data, and an empty SSM entry means there is nothing to look for.
            if (i >= k.list->size() ||
                (k.list == &StudySSMNames && (dataType != FunctionalDataType::MTC || (*k.list)[i].isEmpty())))
                continue;
            QString stored = (*k.list)[i];
            convertWinDirSlashes2UnixSlashes(stored);
            const QString found = locateListedFile(*this, stored, current);
            if (found.isEmpty()) {
                // The list stays as it is: one missing file does not lose the others.
                if (!quiet)
                    showWarningMessageBox(QStringLiteral("ERROR: Unable to open referenced %1 file \"%2\" for "
                                                         "reading!\n Tried to read \"%3\" %4 \"%5\".")
                                              .arg(QLatin1String(k.what), stored, getFileNameFromFullFileName(stored),
                                                   QLatin1String(k.where), current));
                return false;
            }
            (*k.list)[i] = found;
        }
    }
    return true;
}

bool CerebrixZnDoc::getNrOfVolsFromDAT(const QString& file, int& nrOfVolumes)
{
    QByteArray bytes;
    QString reason;
    if (!readGlmTextFile(file, bytes, reason)) {
        showWarningMessageBox(
            withOpenReason(QStringLiteral("ERROR: Unable to open referenced DAT file > %1 <").arg(file), file, reason));
        return false;
    }
    GlmTextReader in(std::move(bytes));
    int n = 0;
    // The number is read only once skip() has succeeded; nrOfVolumes is written only when both
    // steps work.
    if (!in.skip() || !in.integer(n)) {
        showWarningMessageBox(QStringLiteral("ERROR: The DAT file \"%1\" holds no number of volumes.").arg(file));
        return false;
    }
    nrOfVolumes = n;
    return true;
}

bool CerebrixZnDoc::getHeaderSizeOfVTC(const QString& file, int& headerSize, int& nrOfVolumes, int& resolution,
                                       int& xStart, int& xEnd, int& yStart, int& yEnd, int& zStart, int& zEnd)
{
    // Tested first so that a missing file gets its own message instead of the reader's.
    if (!QFileInfo(file).isFile()) {
        showWarningMessageBox(QStringLiteral("ERROR: Unable to open referenced VTC file > %1 <").arg(file));
        return false;
    }
    VtcFileRecord vtc;
    QString why;
    if (!readVtcFile(file, false, false, vtc, why)) {
        showWarningMessageBox(why);
        return false;
    }
    // The box in the file's order of its three axes.
    headerSize = int(vtc.HeaderSize);
    nrOfVolumes = vtc.NrOfVolumes;
    resolution = vtc.Resolution;
    // The axes rotate here: x takes the file's Y, y its Z and z its X. A file with XStart 57 thus
    // gives zStart 57. Callers comparing boxes must keep to this order.
    xStart = vtc.YStart, xEnd = vtc.YEnd;
    yStart = vtc.ZStart, yEnd = vtc.ZEnd;
    zStart = vtc.XStart, zEnd = vtc.XEnd;
    return true;
}

bool CerebrixZnDoc::getHeaderSizeOfMTC(const QString& file, int& headerSize, int& nrOfVolumes)
{
    MtcHeader mtc;
    QString why;
    if (!readMtcHeader(file, mtc, why)) {
        showWarningMessageBox(why);
        return false;
    }
    headerSize = int(mtc.HeaderSize);
    nrOfVolumes = mtc.NrOfTimePoints;
    return true;
}

// Intersects the boxes of the listed VTCs and records each study's own box. With no studies
// listed, the box and resolution arguments are not written.
void CerebrixZnDoc::getSmallestBoxOfVTCsForMSGLM(int& xStart, int& xEnd, int& yStart, int& yEnd, int& zStart,
                                                 int& zEnd, int& resolution)
{
    const size_t n = size_t(std::max(nrOfListedStudies, 0));
    // Sized for all listed studies beforehand, since the loop writes by index.
    for (std::vector<int>* v : {&studyBoxXStart, &studyBoxXEnd, &studyBoxYStart, &studyBoxYEnd, &studyBoxZStart,
                                &studyBoxZEnd})
        v->assign(n, 0);
    vtcBoxesIdentical = true;
    vtcResolutionsDiffer = false;
    for (int i = 0; i < nrOfListedStudies && i < StudyNames.size(); ++i) {
        int header = 0, volumes = 0, res = 0, b[6] = {};
        if (!getHeaderSizeOfVTC(StudyNames[i], header, volumes, res, b[0], b[1], b[2], b[3], b[4], b[5])) {
            // The return type is void, so an xStart of -1 is how the caller learns that a header
            // could not be read.
            xStart = -1;
            return;
        }
        // The first study sets the box and the resolution that later ones are held against.
        if (i == 0) {
            xStart = b[0], xEnd = b[1], yStart = b[2], yEnd = b[3], zStart = b[4], zEnd = b[5];
            resolution = res;
        } else {
            int* starts[3] = {&xStart, &yStart, &zStart};
            int* ends[3] = {&xEnd, &yEnd, &zEnd};
            for (int a = 0; a < 3; ++a) {
                // The largest start and smallest end remain: boxes 57 to 231 and 60 to 220 give 60
                // to 220. Any difference clears vtcBoxesIdentical for good, even if later boxes
                // equal the shrunken one.
                if (b[2 * a] != *starts[a]) {
                    *starts[a] = std::max(*starts[a], b[2 * a]);
                    vtcBoxesIdentical = false;
                }
                if (b[2 * a + 1] != *ends[a]) {
                    *ends[a] = std::min(*ends[a], b[2 * a + 1]);
                    vtcBoxesIdentical = false;
                }
            }
            // A differing resolution is only flagged; the first study's value is the one returned.
            if (res != resolution)
                vtcResolutionsDiffer = true;
        }
        studyBoxXStart[size_t(i)] = b[0], studyBoxXEnd[size_t(i)] = b[1];
        studyBoxYStart[size_t(i)] = b[2], studyBoxYEnd[size_t(i)] = b[3];
        studyBoxZStart[size_t(i)] = b[4], studyBoxZEnd[size_t(i)] = b[5];
    }
}

bool CerebrixZnDoc::getSubjectPredictorNamesFromGLMStudies(int nrOfNames)
{
    msStudyPredictorNames.clear();
    bool differ = false;
    for (int i = 0; i < nrOfListedStudies && i < studyDesignFiles.size(); ++i) {
        const QString design = studyDesignFiles[i];
        // Expects 0 time points when none are recorded for this study.
        const int expected = size_t(i) < listedStudyNrOfTimePoints.size() ? listedStudyNrOfTimePoints[size_t(i)] : 0;
        const bool read = design.toLower().endsWith(QLatin1String(".sdm"))
                              ? readSingleRunDesignMatrix(design, expected)
                              : readFileRTC(design, 1, nullptr, expected);
        if (!read)
            return false;
        for (int k = 0; k < nrOfNames; ++k) {
            // value() gives an empty string past the end, so a design with fewer predictors counts
            // as a mismatch wherever the first study has a name.
            const QString name = designPredictorNames.value(k);
            if (i == 0)
                msStudyPredictorNames.append(name);
            else if (msStudyPredictorNames.value(k) != name)
                differ = true;
        }
    }
    // One warning covers all studies, and the call still succeeds with the first study's names;
    // only an unreadable design returns false.
    if (differ)
        showWarningMessageBox(QStringLiteral("WARNING: Predictor names do not match!\n\nPlease check the order of the "
                                             "defined predictors for each included single-run design matrix file!"));
    return true;
}
