// The document's GLM results and the GLM file: the file is read into a fresh
// record and checked against the document before the old GLM goes. The
// oldest component files bring their GLM's studies along.
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/numerics/linear_least_squares.h"
#include "foundation/path_helpers.h"
#include "glm/cross_vtc_fit.h"
#include "glm/design_model.h"
#include "glm/document_glm_run.h"
#include "glm/glm_file.h"
#include "glm/glm_publish.h"
#include "glm/glm_surface.h"
#include "maps/map_store_ops.h"
#include "maps/vmp_native_file.h"
#include "preprocessing/worker_pool.h"

#include <QDir>

#include <new>
#include <optional>

namespace {

// Filled by setGLMSurfaceAccess with a copy and emptied by resetGLMSurfaceAccess. glmSurfaceAccess
// returns a pointer into this object, so fetch it anew for each use: a pointer kept across a reset
// no longer points at a live value.
std::optional<GLMSurfaceAccess> g_surface;

// Gives the type number a GLM file carries: 0 for FMR, 2 for MTC, and 1 for whatever else is
// passed, so an unexpected data type is treated as a volume GLM.
int storedTypeOf(int dataType)
{
    return dataType == FunctionalDataType::FMR ? 0 : dataType == FunctionalDataType::MTC ? 2 : 1;
}

// Changes the working directory of the whole process, not just of this document; a bare file name
// without a folder leaves it as it is.
void enterFolderOf(const QString& file)
{
    const QString folder = getPathFromFullFileName(file);
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
}

// A GLM across referenced VTCs read back: each voxel's inverse formed again
// from the VTCs it names; when that can not be done, why, for its contrasts.
void takeElementDesigns(GLMState& g, std::vector<ReferencedVtcStamp>&& sources, const QString& folder)
{
    // Needs GLMBox, glmNrOfTimePoints and NrOfPredictors of the new GLM already in place, since
    // the inverses are formed for that box and design size. A failure does not refuse the GLM: the
    // reason is kept in glmElementInversesMissing. The sources are stored either way, so a later
    // saveGLMFile writes them out again.
    std::vector<float> inverses;
    QString why;
    if (!recomputeCrossVtcInverses(sources, folder, g.GLMBox, g.glmNrOfTimePoints, g.NrOfPredictors,
                                   *glmrun::makePool(), inverses, why))
        g.glmElementInversesMissing = why.isEmpty() ? QStringLiteral("the referenced VTCs can not be read") : why;
    g.glmVoxelXtXInverse = std::move(inverses);
    g.glmElementDesignSources = std::move(sources);
}

}  // namespace

void setGLMSurfaceAccess(const GLMSurfaceAccess& access) { g_surface = access; }
void resetGLMSurfaceAccess() { g_surface.reset(); }
const GLMSurfaceAccess* glmSurfaceAccess() { return g_surface ? &*g_surface : nullptr; }

bool CerebrixZnDoc::saveGLMFile(const QString& file, int dataType, SurfaceMesh* mesh)
{
    // Without beta maps there is nothing to write, so the save stops before a record is built or
    // the file is touched.
    if (glmBetaMaps.empty()) {
        showInfoMessageBox(QStringLiteral("INFO - GLM data structure no longer available - recalculate GLM before "
                                          "saving."));
        return false;
    }
    GlmFileRecord r;
    r.type = storedTypeOf(dataType);
    // A surface GLM is sized by the mesh's vertex count, which the document gets through the
    // surface access; without the access or a mesh the save is refused.
    if (r.type == 2) {
        const GLMSurfaceAccess* surface = glmSurfaceAccess();
        if (surface == nullptr || mesh == nullptr) {
            showWarningMessageBox(QStringLiteral("ERROR: SRF-MTC GLMs need a mesh of the surface window."));
            return false;
        }
        r.nrOfVertices = surface->vertexCount(mesh);
    }
    r.rfx = glmRFX;
    r.nrOfSubjects = glmNrOfSubjects;
    r.nrOfSubjectPredictors = glmNrOfSubjectPredictors;
    r.nrOfTimePoints = glmNrOfTimePoints;
    r.nrOfPredictors = NrOfPredictors;
    r.nrOfConfounds = getNrOfConfounds();
    r.nrOfStudies = NrOfStudies;
    r.confoundsPerStudy = glmNrOfConfoundsPerStudy;
    r.separatePredictors = glmSeparatePredictors;
    // Two document settings share this one field: 3 means percent signal change, and other values
    // are the z setting. With PSC on and glmZTransformation at 1, 3 is written, and readGLMFile
    // turns it back into PSC on and z 0.
    r.transformation = glmPSCTransformation ? 3 : glmZTransformation;
    r.resolution = GLMBox.Resolution;
    r.serialCorrelation = CorrectForSerialCorrelations;
    r.meanAR1Before = glmMeanAR1Before;
    r.meanAR1After = glmMeanAR1After;
    r.columns = ResolutionX, r.rows = ResolutionY, r.slices = NrOfSlices;
    r.box = GLMBox;
    r.maskUsed = glmMaskUsed;
    r.nrOfMaskVoxels = glmNrOfMaskVoxels;
    r.maskFile = glmMaskFile;
    r.studyTimePoints = studyNrOfTimePoints;
    r.functionalFiles = StudyNames;
    r.ssmFiles = StudySSMNames;
    r.designFiles = studyDesignFiles;
    // Padded with empty names so that the list has an entry per study: 3 studies with 1 known name
    // give that name and two empty ones. The predictor names below are filled up the same way.
    while (r.functionalFiles.size() < r.nrOfStudies)
        r.functionalFiles.append(QString());
    r.labels = glmPredictorLabels;
    r.names = PredictorNames;
    while (r.names.size() < r.nrOfPredictors)
        r.names.append(QString());
    r.red = glmPredictorColorsR, r.green = glmPredictorColorsG, r.blue = glmPredictorColorsB;
    if (!r.rfx) {
        // A GLM read from an old file has no (X'X)^-1: it is written as zeros.
        r.design = GLMDesignMatrix;
        // Forces exactly one value per time point and predictor, whatever the document holds: 200
        // time points and 5 predictors make 1000 floats, a shorter matrix being filled with zeros.
        // Random effects GLMs skip this and leave both matrices empty.
        r.design.resize(size_t(r.nrOfTimePoints) * size_t(r.nrOfPredictors), 0.0f);
        r.xtxInverse = glmXtXInverse;
        r.xtxInverse.resize(size_t(r.nrOfPredictors) * size_t(r.nrOfPredictors), 0.0f);
    }
    if (r.type == 1)
        r.referencedVtcs = glmElementDesignSources;   // each voxel's design can be had again from them
    // The maps are lent to the record for the write, not copied.
    r.maps = std::move(glmBetaMaps);
    QString why;
    bool opened = false;
    const bool written = writeGlmFile(file, r, why, &opened);
    // Must come before the result is looked at: glmBetaMaps was moved from, and the document needs
    // its maps back after a failed write just as after a good one.
    glmBetaMaps = std::move(r.maps);
    if (!written) {
        showWarningMessageBox((opened ? QStringLiteral("ERROR: Unable to write GLM file!\n\n")
                                      : QStringLiteral("ERROR: Unable to open GLM file for writing!\n\n")) +
                              why);
        return false;
    }
    // Version and name change only once the write has succeeded, so after a failure the document
    // still names the file it had before.
    glmFileVersion = 4;
    glmFileName = file;
    return true;
}

// After the checks the steps build on each other: the counts come first, then the inverses and the
// first confound derived from them, then the link to the first study, and last the design, which
// is rebuilt from the GLM's own matrix. vtcSwitchMode goes on to switchToVTC.
bool CerebrixZnDoc::readGLMFile(const QString& file, int dataType, SurfaceMesh* mesh, int vtcSwitchMode,
                                int minSubjectsForRFXFDR)
{
    GlmFileRecord r;
    QString why;
    if (!readGlmFile(file, r, why)) {
        showWarningMessageBox(why);
        return false;
    }
    const int expected = storedTypeOf(dataType);
    // Only files from version 2 on are held to the expected type; an older one is judged by the
    // branch for its own type below.
    if (r.version >= 2 && r.type != expected) {
        showWarningMessageBox(QStringLiteral("ERROR: GLM type does not fit to current document type!\n\nThe file "
                                             "contains a %1, but the document expects a %2.")
                                  .arg(glmTypeName(r.type), glmTypeName(expected)));
        return false;
    }
    if (r.type == 0) {
        if (!isDocumentKind(TypeExtension, DocumentKind::FMR)) {
            showWarningMessageBox(QStringLiteral("ERROR: You try to read a .FMR GLM into a .VMR project !"));
            return false;
        }
        if (r.columns != ResolutionX || r.rows != ResolutionY || r.slices != NrOfSlices) {
            showWarningMessageBox(QStringLiteral("ERROR: Dimensions of FMR GLM do not fit to loaded .FMR project !"));
            return false;
        }
    } else if (r.type == 1) {
        if (!isDocumentKind(TypeExtension, DocumentKind::VMR)) {
            showWarningMessageBox(QStringLiteral("ERROR: You try to read a .VMR GLM into a .FMR project !"));
            return false;
        }
    } else {
        const GLMSurfaceAccess* surface = glmSurfaceAccess();
        if (surface == nullptr || mesh == nullptr) {
            showWarningMessageBox(QStringLiteral("ERROR: SRF-MTC GLMs need a mesh of the surface window."));
            return false;
        }
        // The maps hold values per vertex, so they can only be shown on a mesh with the same
        // number of vertices.
        if (r.nrOfVertices != surface->vertexCount(mesh)) {
            showWarningMessageBox(QStringLiteral("ERROR: Number of vertices in GLM file does not fit with number of "
                                                 "vertices of current mesh !"));
            return false;
        }
    }

    // The file is sound and fits: the old GLM and study list go now.
    removeGLM(true, true);
    glmFileVersion = r.version;
    glmType = r.type;
    glmRFX = r.rfx;
    glmNrOfSubjects = r.nrOfSubjects;
    glmNrOfSubjectPredictors = r.nrOfSubjectPredictors;
    glmNrOfTimePoints = r.nrOfTimePoints;
    NrOfPredictors = r.nrOfPredictors;
    NrOfConfoundsSet = r.nrOfConfounds;
    NrOfStudies = r.nrOfStudies;
    glmNrOfConfoundsPerStudy = r.confoundsPerStudy;
    glmSeparatePredictors = r.separatePredictors;
    // Undoes the shared field of saveGLMFile: 3 gives PSC on and z 0, while 2 gives PSC off and z
    // 2.
    glmPSCTransformation = r.transformation == 3;
    glmZTransformation = r.transformation == 3 ? 0 : r.transformation;
    CorrectForSerialCorrelations = r.serialCorrelation;
    glmMeanAR1Before = r.meanAR1Before;
    glmMeanAR1After = r.meanAR1After;
    // Only a volume GLM replaces the whole box; the other types take just the resolution from the
    // record.
    if (r.type == 1)
        GLMBox = r.box;
    GLMBox.Resolution = r.resolution;
    glmMaskUsed = r.maskUsed;
    glmNrOfMaskVoxels = r.nrOfMaskVoxels;
    glmMaskFile = r.maskFile;
    studyNrOfTimePoints = r.studyTimePoints;
    StudyNames = r.functionalFiles;
    StudySSMNames = r.ssmFiles;
    studyDesignFiles = r.designFiles;
    glmPredictorLabels = r.labels;
    PredictorNames = r.names;
    glmPredictorColorsR = r.red, glmPredictorColorsG = r.green, glmPredictorColorsB = r.blue;
    GLMDesignMatrix = std::move(r.design);
    glmXtXInverse = std::move(r.xtxInverse);
    // Kept ahead of takeElementDesigns, which sets the voxel inverses and their sources for the
    // new GLM.
    dropElementDesigns(*this);
    if (!glmRFX)
        nr::reallocateDesignMatrix(glmNrOfTimePoints, NrOfPredictors);
    glmBetaMaps = std::move(r.maps);
    if (r.type == 1 && !r.referencedVtcs.empty())
        takeElementDesigns(*this, std::move(r.referencedVtcs), getPathFromFullFileName(file));
    // Confounds are the last predictors, so with 10 predictors and 2 confounds the first one has
    // index 8. The counts set above must be in place by now.
    glmFirstConfoundPredictor = NrOfPredictors - getNrOfConfounds();
    glmFileName = file;
    ::clearContrasts(*this);
    glmOverlayTwoSetRC = false;
    enterFolderOf(file);

    // When the studies do not check out or none is listed, no data is linked, but the GLM itself
    // stays loaded and the method still returns true.
    if (checkMSGLMStudies(dataType, true) && !StudyNames.isEmpty()) {
        if (glmType == 1) {
            switchToVTC(StudyNames.first(), false, vtcSwitchMode);
        } else if (glmType == 2) {
            // Not tested for null, because the checks above already refused a type 2 file without
            // surface access. The callbacks inside it are optional, so each is tested before its
            // call.
            const GLMSurfaceAccess* surface = glmSurfaceAccess();
            if (surface->hasSurfaceView && surface->hasSurfaceView(*this)) {
                if (surface->switchToMTC)
                    surface->switchToMTC(*this, StudyNames.first());
                if (!StudySSMNames.isEmpty() && surface->readSSMForSingleStudy)
                    surface->readSSMForSingleStudy(*this, StudySSMNames.first(), mesh);
            }
        }
    }

    // The design takes the GLM's predictors, their values from its design
    // matrix; a GLM without one (random effects) leaves no values, so nothing
    // is sized by a count the file does not hold.
    designPredictorNames = PredictorNames;
    designNrOfPredictors = NrOfPredictors;
    designNrOfTimePoints = glmNrOfTimePoints;
    designPredictorValues.clear();
    // The clamp keeps a negative time point count from turning into a huge size_t.
    const size_t held = size_t(designNrOfPredictors) * size_t(std::max(designNrOfTimePoints, 0));
    if (!glmRFX && GLMDesignMatrix.size() == held) {
        designPredictorValues.assign(held, 0.0f);
        // The layout is turned round: GLMDesignMatrix runs predictor by predictor within a time
        // point, the design time point by time point within a predictor. With 100 time points and
        // 3 predictors, predictor 2 at time 5 moves from 5*3+2=17 to 2*100+5=205.
        for (int t = 0; t < glmNrOfTimePoints; ++t)
            for (int p = 0; p < NrOfPredictors; ++p)
                designPredictorValues[size_t(p) * size_t(glmNrOfTimePoints) + size_t(t)] =
                    GLMDesignMatrix[size_t(t) * size_t(NrOfPredictors) + size_t(p)];
    }
    nrOfListedStudies = NrOfStudies;
    mdmSeparatePredictors = glmSeparatePredictors;
    mdmZTransformation = glmZTransformation;

    // Applies only to GLMs with separate subject predictors or random effects; others leave the
    // FDR setting alone. With a minimum of 10, 9 subjects switch it off and 10 switch it on.
    if (glmSeparatePredictors == 2 || glmRFX) {
        const int subjects = glmRFX ? glmNrOfSubjects : getNrOfGLMSubjects();
        setFdrEnabled(*this, subjects >= minSubjectsForRFXFDR);
    }
    // Entered again so that the GLM's folder is current on return, whatever linking the first
    // study did to it.
    enterFolderOf(file);
    return true;
}

namespace {

// A GLM file name from the chooser, ".glm" appended when missing; empty on cancel.
QString chooseGLMFile(bool save)
{
    // Has to be paired with leavingModalDlg, so no return may be put between the two calls.
    enteringModalDlg();
    const QString filter = QStringLiteral("GLM statistics file (*.glm)");
    QString file = save ? chooseSaveFileName(nullptr, QStringLiteral("Save GLM File"), QString(), filter)
                        : chooseOpenFileName(nullptr, QStringLiteral("Open GLM File"), getCurrentDir(), filter);
    leavingModalDlg();
    // An empty name means cancel and must stay empty for the callers' test; "run" becomes
    // "run.glm", and "run.txt" becomes "run.txt.glm".
    if (!file.isEmpty() && getExtension(file) != QLatin1String("glm"))
        file += QStringLiteral(".glm");
    return file;
}

}  // namespace

void CerebrixZnDoc::saveGLM(int dataType, SurfaceMesh* mesh)
{
    const QString file = chooseGLMFile(true);
    if (!file.isEmpty())
        saveGLMFile(file, dataType, mesh);
}

void CerebrixZnDoc::loadGLM(int dataType, SurfaceMesh* mesh, int minSubjectsForRFXFDR)
{
    const QString file = chooseGLMFile(false);
    if (!file.isEmpty())
        readGLMFile(file, dataType, mesh, 1, minSubjectsForRFXFDR);
}

// True means the caller may go on. With no maps or a negative glmType there is nothing to
// conflict; otherwise a misfit is put to the user, and only a yes deletes the GLM.
bool CerebrixZnDoc::checkOverlayGLMType(int dataType)
{
    const int expected = storedTypeOf(dataType);
    if (glmBetaMaps.empty() || glmType < 0 || glmType == dataType - 1)
        return true;
    if (!showYesNoMessageBox(QStringLiteral("ERROR: Current GLM data does not fit to current document type!\n\nThe "
                                            "data is from a %1, but the current document expects a %2.\n\nDo you want "
                                            "to delete the current GLM and proceed?")
                                 .arg(glmTypeName(glmType), glmTypeName(expected))))
        return false;
    removeGLM(true, true);
    return true;
}

bool CerebrixZnDoc::loadICAOld(const QString& path)
{
    IcaOldFileRecord rec;
    QString why;
    // Starts as Failed so that running out of memory, which leaves the status unassigned, ends in
    // the unreadable-file message below with its own reason.
    VmpReadStatus status = VmpReadStatus::Failed;
    try {
        status = readIcaOldFile(path, rec, why);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("not enough memory for its components");
    }
    if (status == VmpReadStatus::CannotOpen) {
        showWarningMessageBox(QStringLiteral("ERROR - Unable to open ICA file for reading!"));
        return false;
    }
    if (status != VmpReadStatus::Read) {
        showWarningMessageBox(unreadableMapFile(path, why));
        return false;
    }
    // The assignment below replaces the document's whole map store, so its current display
    // settings are first copied into the new one; without this, loading would change how maps are
    // shown.
    rec.store.cmpInterpolate = cmpInterpolate;
    rec.store.cmpShowPositive = cmpShowPositive;
    rec.store.cmpShowNegative = cmpShowNegative;
    rec.store.cmpAddMode = cmpAddMode;
    static_cast<MapStoreNR&>(*this) = std::move(rec.store);
    // Taken after the move, so that it describes the maps just loaded and not those they replaced.
    cmpSavedStamp = volumeMapsStamp(static_cast<const MapStoreNR&>(*this));
    // Still valid after the move, because only rec.store was given away; the study fields of the
    // record are untouched.
    publishVmpGlmStudies(*this, {cmpNrOfMaps, rec.nrOfStudies, rec.separatePredictors, rec.studyFunctionalFiles});
    return true;
}
