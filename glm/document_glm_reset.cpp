// Dropping a document's GLM when the data it was computed on change.
#include "document/cerebrix_zn_doc.h"

void CerebrixZnDoc::removeGLM(bool design, bool results)
{
    if (results) {
        nrOfContrasts = 0;
        currentContrastIndex = -1;
        glmType = -1;
        glmMeanAR1Before = -2.0f;
        glmMeanAR1After = -2.0f;
    }
    if (design) {
        NrOfPredictors = 0;
        NrOfSingleStudyConfounds = 0;
        NrOfStudies = 0;
        NrOfConfoundsSet = 0;
        MultiStudyGLM = false;
    }
}
