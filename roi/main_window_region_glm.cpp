// The main window's side of the region GLM: the dialog opened from a
// time-course window, the preset single-VOI GLM, the hidden fits of the VOI
// tables and the per-subject fit of a VOI or a patch. Results stay in
// regionGlmStore.
#include "app/cerebrix_zn.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/path_helpers.h"
#include "glm/glm_publish.h"
#include "plots/time_course_plot_dlg.h"
#include "roi/region_glm_outputs.h"
#include "roi/roi_glm_dlg.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QPointer>

#include <memory>

// Fills a dialog from the caller's options without showing it and loads the design. Null means the
// design was not taken; the dialog is then destroyed, but the study settings already written to
// the document stay. The caller must pass a valid document, since it is dereferenced here.
std::unique_ptr<ROIGLMDlg> presetRegionGlmDialog(QWidget* parent, CerebrixZnDoc* doc, const QString& designFile,
                                                 const RegionGlmCallerOptions& o, int dataType, SurfaceMesh* mesh)
{
    auto dlg = std::make_unique<ROIGLMDlg>(parent);
    dlg->setObjectName(QStringLiteral("ROIGLMDlg"));
    dlg->dataType = dataType;
    dlg->mesh = mesh;
    dlg->doc = doc;
    // init() runs with an empty file field; the design name goes in only after all options are
    // set, just before it is loaded.
    dlg->m_ROIGLMFile->clear();
    dlg->init();
    dlg->m_OutputGLMGraphs->setChecked(o.graphs);
    dlg->m_OutputGLMTables->setChecked(o.tables);
    dlg->m_OutputAutocorrGraphs->setChecked(o.autocorrelationGraphs);
    dlg->m_OutputAllAfterSerCorrCorrection->setChecked(o.afterCorrection);
    // Each study option goes both to the document and to its boxes, so that the two agree. 1
    // checks the plain z box, 2 the baseline-only one, and any other value checks neither.
    setStudyZTransformation(*doc, o.zTransformation);
    dlg->m_ZTransformEachStudy->setChecked(o.zTransformation == 1);
    dlg->m_ZTransformUsingBaselineOnly->setChecked(o.zTransformation == 2);
    dlg->BaselineZTransformationThresholdDSpBx->setValue(o.baselineThreshold);
    setStudyPscTransformation(*doc, o.psc);
    dlg->PSCTransformationOption->setChecked(o.psc);
    // Same scheme: 1 separates predictors by study, 2 by subject.
    setStudySeparatePredictors(*doc, o.separatePredictors);
    dlg->m_SepPredsForEachStudy->setChecked(o.separatePredictors == 1);
    dlg->m_SepPredsForEachSubject->setChecked(o.separatePredictors == 2);
    dlg->m_ShowConfounds->setChecked(o.showConfounds);
    dlg->m_ROIGLMFile->setText(designFile);
    if (!dlg->updateNewGLMRTCFile(designFile, true))
        return nullptr;
    return dlg;
}

// Runs the dialog on the time course of one plot window. Data type and mesh come from the plot,
// the design file and the predictor separation from its document.
void CerebrixZn::runROIGLMDlg(TimeCoursePlotDlg* plot)
{
    if (plot == nullptr || plot->document == nullptr)
        return;
    // Guarded, because the document may be closed while the dialog runs; it is tested again before
    // its contrasts are cleared.
    const QPointer<CerebrixZnDoc> doc = plot->document;
    // On the heap: the plot window (with a mesh's view) may go while it runs;
    // on a mesh's time course it closes with the view.
    const QPointer<ROIGLMDlg> dlg = new ROIGLMDlg(plot);
    const DialogWatch watch(plot->sourceKind == kTimeCourseSourceMTC ? viewOfMesh(plot->mesh) : nullptr, dlg);
    dlg->setObjectName(QStringLiteral("ROIGLMDlg"));
    dlg->dataType = plot->sourceKind;
    dlg->mesh = plot->mesh;
    dlg->plotDlg = plot;
    dlg->doc = doc;
    // A remembered design file that no longer opens leaves the field empty. Here the field is
    // filled before init().
    dlg->m_ROIGLMFile->setText(tryOpen(doc->roiGLMDesignFile) ? doc->roiGLMDesignFile : QString());
    dlg->init();
    dlg->m_OutputGLMGraphs->setChecked(true);
    dlg->m_OutputGLMTables->setChecked(true);
    dlg->m_OutputAutocorrGraphs->setChecked(false);
    dlg->m_OutputAllAfterSerCorrCorrection->setChecked(false);
    dlg->m_SepPredsForEachStudy->setChecked(doc->mdmSeparatePredictors == 1);
    dlg->m_SepPredsForEachSubject->setChecked(doc->mdmSeparatePredictors == 2);
    (void)(plot->sourceKind == kTimeCourseSourceMTC ? runDialogOver(*dlg, watch) : runDialogOver(*dlg, doc.data()));
    // The plot is the dialog's parent and may have deleted it already; the guarded pointer is then
    // null and the delete does nothing.
    delete dlg.data();
    if (doc)
        clearRegionContrasts(*doc);
}

// Shows the preset dialog for one VOI and returns true only if it was accepted. A null document, a
// design that does not load, a cancel and a document closed meanwhile all give false.
bool CerebrixZn::computeSingleVOIGLM(CerebrixZnDoc* doc, int voi, const QString& designFile,
                                     const RegionGlmCallerOptions& options)
{
    if (doc == nullptr)
        return false;
    std::unique_ptr<ROIGLMDlg> dlg = presetRegionGlmDialog(this, doc, designFile, options, 2, nullptr);
    if (!dlg)
        return false;
    dlg->calledFromROIDlg = true;
    dlg->voiIndex = voi;
    dlg->lastVOIToProcess = true;
    dlg->singleVOIGLMFromROIDlg = true;
    dlg->checkRandomEffectsOption();
    // Taken before the dialog runs: the raw pointer cannot tell afterwards whether the document
    // still exists.
    const QPointer<CerebrixZnDoc> held(doc);
    const DialogRun run = runDialogOver(*dlg, doc);
    const bool accepted = run.accepted();
    dlg.reset();
    if (!held || run.holderGone)   // the document went with its window meanwhile
        return false;
    clearRegionContrasts(*doc);
    return accepted;
}

// Fits several VOIs through one hidden dialog, so the design is loaded once. `out` is replaced
// only when every fit succeeds and then has one store per VOI, in the order of `vois`; an empty
// `vois` gives true and an empty `out`.
bool CerebrixZn::fitVOIGLMs(CerebrixZnDoc* doc, const QString& designFile, const std::vector<int>& vois,
                            const RegionGlmCallerOptions& options, std::vector<RegionGlmStore>& out)
{
    if (doc == nullptr)
        return false;
    std::unique_ptr<ROIGLMDlg> dlg = presetRegionGlmDialog(this, doc, designFile, options, 2, nullptr);
    if (!dlg)
        return false;
    std::vector<RegionGlmStore> stores;
    for (size_t i = 0; i < vois.size(); ++i) {
        // The third argument marks the last VOI: for VOIs 4, 7 and 9 it is false, false, true.
        if (!dlg->slotFitGLM(true, vois[i], i + 1 == vois.size(), false))
            return false;
        // Copied at once, since the next fit works on the same regionGlmStore.
        stores.push_back(regionGlmStore);
    }
    out = std::move(stores);
    return true;
}

bool CerebrixZn::fitVOIRFXGLMForANCOVA(CerebrixZnDoc* doc, int voi, const QString& designFile,
                                       const RegionGlmCallerOptions& options)
{
    return fitRegionRFXGLMForANCOVA(this, doc, voi, designFile, options, 2, nullptr);
}

// Fits one region through a dialog that is not shown. Its options go straight to the document, not
// to the dialog's boxes.
bool fitRegionRFXGLMForANCOVA(QWidget* parent, CerebrixZnDoc* doc, int region, const QString& designFile,
                              const RegionGlmCallerOptions& options, int dataType, SurfaceMesh* mesh)
{
    if (doc == nullptr)
        return false;
    auto dlg = std::make_unique<ROIGLMDlg>(parent);
    dlg->setObjectName(QStringLiteral("ROIGLMDlg"));
    dlg->dataType = dataType;
    dlg->mesh = mesh;
    dlg->doc = doc;
    dlg->calledFromROIDlg = true;
    dlg->m_ROIGLMFile->clear();
    dlg->init();
    // The study list comes from the design file; the caller's options win.
    if (getExtension(designFile) == QLatin1String("mdm") && tryOpen(designFile) &&
        (!doc->loadMDM(designFile, dataType) || !doc->checkMSGLMStudies(dataType, false)))
        return false;
    // Reached also when the design is no MDM file or cannot be opened: the document's present
    // study list is then used. The count is taken after any loading, so that it matches the list.
    takeNrOfStudiesFromList(*doc);
    setStudyZTransformation(*doc, options.zTransformation);
    setStudyPscTransformation(*doc, options.psc);
    setStudySeparatePredictors(*doc, options.separatePredictors);
    setBaselineZThreshold(*doc, options.baselineThreshold);
    return dlg->fitRFXGLMForANCOVA(region, designFile);
}
