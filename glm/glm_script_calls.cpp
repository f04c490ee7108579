// Script calls of document objects that build the single-study design, the
// contrasts and the multi-study list, and read and write GLM files.
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "scripting/script_calls.h"

#include <QDir>

namespace {

// Passes script calls on to the document, which holds the design, the contrasts, the study list
// and the GLM. Slots that edit design, contrasts or study list fetch it with document(); those
// that compute, show or handle GLM and study list files use documentOfType(). Without a document,
// void slots do nothing and the bool ones return false. ComputeMultiStudyGLM and ComputeRFXGLM
// write glmRFX, which ShowGLM reads to choose the overlay. A script fills the study list,
// computes, then shows, as each step works on state left in the document.
class GLMDesignScriptCalls : public DocumentScriptCalls
{
    Q_OBJECT

    // The GLM data kind of the document: VTC for a VMR, FMR for an FMR, 0 for other types.
    int kind() const
    {
        const QString type = documentType();
        // The callers limited to VMR and FMR documents pass this value on without testing for 0,
        // so a type added to their lists needs its own branch here.
        return isDocumentKind(type, DocumentKind::VMR)   ? FunctionalDataType::VTC
               : isDocumentKind(type, DocumentKind::FMR) ? FunctionalDataType::FMR
                                           : 0;
    }

public slots:
    void ClearDesignMatrix()
    {
        if (CerebrixZnDoc* doc = document())
            doc->clearDesignMatrix();
    }
    void AddPredictor(QString PredictorName)
    {
        if (CerebrixZnDoc* doc = document())
            doc->addPredictor(PredictorName);
    }
    void SetPredictorValuesFromCondition(QString PredictorName, QString ProtocolConditionName, double PredictorValue)
    {
        // Scripts hand over doubles while the design stores floats, hence the cast: 0.1 arrives as
        // the nearest float.
        if (CerebrixZnDoc* doc = document())
            doc->setPredictorValuesFromCondition(PredictorName, ProtocolConditionName, float(PredictorValue));
    }
    void SetPredictorValues(QString PredictorName, int IntervalStart, int IntervalEnd, double Value)
    {
        // The interval bounds go on exactly as the script gave them; no shift or range check
        // happens at this level.
        if (CerebrixZnDoc* doc = document())
            doc->setPredictorValues(PredictorName, IntervalStart, IntervalEnd, float(Value));
    }
    // Convolves the predictor with the Boynton haemodynamic response.
    void ApplyHemodynamicResponseFunctionToPredictor(QString PredictorName)
    {
        if (CerebrixZnDoc* doc = document())
            doc->applyBoyntonHRFToPredictor(PredictorName);
    }
    void ScalePredictorValues(QString PredictorName, double NewMaxValue, bool scaleOnlyIfValsPositive)
    {
        if (CerebrixZnDoc* doc = document())
            doc->scalePredictorValues(PredictorName, float(NewMaxValue), scaleOnlyIfValsPositive);
    }
    // An ".sdm" name is read as a design matrix, any other as a reference time course file.
    void LoadSingleStudyGLMDesignMatrix(QString FileName)
    {
        CerebrixZnDoc* doc = document();
        if (!doc)
            return;
        // Lower-casing lets "Run1.SDM" match too. The choice rests on the name alone, not on the
        // content, and both readers get the document's volume count to go by.
        if (FileName.toLower().endsWith(QLatin1String(".sdm")))
            (void)doc->readSingleRunDesignMatrix(FileName, doc->getNrOfVolumes());
        else
            doc->readFileRTC(FileName, 1, nullptr, doc->getNrOfVolumes());
    }
    void SaveSingleStudyGLMDesignMatrix(QString FileName)
    {
        CerebrixZnDoc* doc = document();
        if (!doc)
            return;
        // Same suffix rule as in LoadSingleStudyGLMDesignMatrix, so that a file saved under some
        // name is later read as the format it was written in. Change both together.
        if (FileName.toLower().endsWith(QLatin1String(".sdm")))
            doc->saveSingleRunDesignMatrix(FileName);
        else
            doc->saveFileRTC(FileName, 1);
    }
    bool LoadGLM(QString FileName)
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR, DocumentKind::FMR});
        // The null test comes first, so the file is not touched without a suitable document and
        // the script gets false.
        return doc && doc->readGLMFile(FileName, kind(), nullptr, 1);
    }
    void SaveGLM(QString FileName)
    {
        if (CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR, DocumentKind::FMR}))
            doc->saveGLMFile(FileName, kind(), nullptr);
    }
    void ComputeSingleStudyGLM()
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR, DocumentKind::FMR});
        if (!doc)
            return;
        feedbackSink().processEvents();
        // Showing and hiding the busy cursor form a pair around the computation; an early return
        // added between them would leave the cursor busy.
        showBusyCursor();
        doc->computeSingleStudyGLM(kind(), nullptr, false);
        hideBusyCursor();
    }
    // A fixed-effects GLM over the study list.
    void ComputeMultiStudyGLM()
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR, DocumentKind::FMR});
        if (!doc)
            return;
        // Clears a true left by an earlier ComputeRFXGLM, which could send ShowGLM to the
        // random-effects overlay. glmNrOfConfounds depends on the flag as well: with 6 studies of
        // 3 subjects its minimum is 6 when false, 3 when true.
        doc->glmRFX = false;
        feedbackSink().processEvents();
        showBusyCursor();
        doc->computeMultiStudyGLM(true, kind(), nullptr);
        hideBusyCursor();
    }
    // Per-subject estimates of the study list's VTCs for random-effects maps.
    void ComputeRFXGLM()
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR});
        if (!doc)
            return;
        doc->glmRFX = true;
        feedbackSink().processEvents();
        showBusyCursor();
        // The data kind can be fixed here because only a VMR document gets this far, and kind()
        // gives VTC for it.
        doc->computeMultiStudyRFXGLM(true, FunctionalDataType::VTC, nullptr);
        hideBusyCursor();
    }
    void ShowGLM()
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR, DocumentKind::FMR});
        if (!doc)
            return;
        feedbackSink().processEvents();
        showBusyCursor();
        // A random-effects GLM has its own maps.
        if (doc->glmRFX && kind() == 2)
            doc->overlayRFXGLM(FunctionalDataType::VTC, nullptr, false, true, false, QString(), false);
        else
            doc->overlayGLM(kind(), nullptr, false, true, false, QString(), false);
        hideBusyCursor();
    }
    void ClearContrasts()
    {
        if (CerebrixZnDoc* doc = document())
            doc->clearContrasts();
    }
    void AddContrast(QString ContrastName)
    {
        if (CerebrixZnDoc* doc = document())
            doc->addContrast(ContrastName);
    }
    void SetCurrentContrast(QString ContrastName)
    {
        if (CerebrixZnDoc* doc = document())
            doc->setCurrentContrast(ContrastName);
    }
    void SetCurrentContrastIndex(int ContrastIndex)
    {
        if (CerebrixZnDoc* doc = document())
            doc->setCurrentContrastIndex(ContrastIndex);
    }
    void SetContrastString(QString ContrastString)
    {
        if (CerebrixZnDoc* doc = document())
            doc->setContrastString(ContrastString);
    }
    void SetContrastValue(QString PredictorName, int Value)
    {
        // The call names a predictor but no contrast, so the contrast comes from the document's
        // state; select it beforehand. Weights are whole numbers: 0.5, 0.5, -1 has to be entered
        // as 1, 1, -2.
        if (CerebrixZnDoc* doc = document())
            doc->setContrastValue(PredictorName, Value);
    }
    void SetContrastValueAtIndex(int PredictorIndex, int Value)
    {
        if (CerebrixZnDoc* doc = document())
            doc->setContrastValueAtIndex(PredictorIndex, Value);
    }
    void ClearMultiStudyGLMDefinition()
    {
        // The study list stays in the document between script calls, so a script that builds a new
        // list clears the old one before its first AddStudyAndDesignMatrix.
        if (CerebrixZnDoc* doc = document())
            doc->clearStudiesGLM();
    }
    void AddStudyAndDesignMatrix(QString FunctionalFileName, QString DesignMatrixFileName)
    {
        if (CerebrixZnDoc* doc = document())
            doc->addStudyAndDesignMatrix(FunctionalFileName, DesignMatrixFileName);
    }
    // Only a document that lists at least one study writes the file.
    void SaveMultiStudyGLMDefinitionFile(QString FileNameMDM)
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR, DocumentKind::FMR});
        if (doc && doc->nrOfListedStudies > 0)
            doc->saveMDM(FileNameMDM, kind());
    }
    // Reads the list, makes the file's folder the current folder and checks the listed files.
    bool LoadMultiStudyGLMDefinitionFile(QString FileNameMDM)
    {
        CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR, DocumentKind::FMR});
        if (!doc || !doc->loadMDM(FileNameMDM, kind()))
            return false;
        // The slash conversion changes its argument in place, so it works on a copy; the folder is
        // then cut from the converted name.
        QString name = FileNameMDM;
        convertWinDirSlashes2UnixSlashes(name);
        const QString folder = getPathFromFullFileName(name);
        // Comes before the study check so that relative names resolve against the list's folder,
        // and after loadMDM so that a relative FileNameMDM is still found. The current folder
        // belongs to the whole process and is not restored, which also affects relative paths in
        // later script calls.
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
        // False can thus also mean that the list was read but its studies failed the check.
        return doc->checkMSGLMStudies(kind(), false);
    }
};

// Initialising this constant runs the registration when the program loads; nothing else needs its
// value, hence maybe_unused.
[[maybe_unused]] const bool kGLMDesignScriptCalls = registerDocumentScriptCalls<GLMDesignScriptCalls>();

}  // namespace

#include "glm_script_calls.moc"
