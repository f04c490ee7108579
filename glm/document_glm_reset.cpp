// Ending the document's GLM.
#include "document/cerebrix_zn_doc.h"
#include "glm/design_model.h"

// Empties the document's fitted GLM: design, inverse, predictor names, colours, sizes, file name
// and contrasts go in every call. The beta maps go only with freeData, the study lists and their
// model settings only with clearStudies, so a fit can be dropped while its studies stay listed.
void CerebrixZnDoc::removeGLM(bool freeData, bool clearStudies)
{
    GLMDesignMatrix.clear();
    glmXtXInverse.clear();
    dropElementDesigns(*this);
    if (freeData)
        glmBetaMaps.clear();
    if (clearStudies) {
        studyNrOfTimePoints.clear();
        StudyNames.clear();
        studyDesignFiles.clear();
        StudySSMNames.clear();
        glmRFX = false;
        // Reset with the lists above, so no count outlives its entries.
        nrOfListedStudies = 0;
        NrOfStudies = 0;
        mdmSeparatePredictors = 0;
        glmSeparatePredictors = 0;
        glmZTransformation = 0;
        glmPSCTransformation = false;
    }
    glmPredictorLabels.clear();
    PredictorNames.clear();
    glmPredictorColorsR.clear();
    glmPredictorColorsG.clear();
    glmPredictorColorsB.clear();
    glmNrOfTimePoints = 0;
    NrOfPredictors = 0;
    glmFirstConfoundPredictor = 0;
    NrOfConfoundsSet = 0;
    glmNrOfSubjects = 0;
    glmNrOfSubjectPredictors = 0;
    glmFileName.clear();
    glmType = -1;
    ::clearContrasts(*this);
}
