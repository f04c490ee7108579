// Analysis > Compute Linear Correlation Maps... and General Linear Model:
// Single Study..., Multi Study... and Overlay: the data of the active window,
// the editor, the options copied back, then the computation and the overlay.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/dialogs/correlation_test_dlg.h"
#include "glm/dialogs/glm_multi_study_dlg.h"
#include "glm/dialogs/glm_single_study_dlg.h"
#include "glm/dialogs/overlay_glm_dlg.h"
#include "document/document_globals.h"
#include "ui_glm_multi_study_dlg.h"
#include "plots/plot2d_dlg.h"
#include "protocols/prt_file.h"
#include "surface/maps/mesh_time_course.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/scene/surface_scene.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QDir>

namespace {

// After a model is computed or overlaid the beta plot shows it: an open plot
// takes it in place, and a new one opens when the setting asks for one.
void refreshBetaPlot(CerebrixZnView* view, int code, bool autoOpen)
{
    if (view && code != FunctionalDataType::MTC && (autoOpen || view->betaPlot))
        view->createBetaPlotDlg(true);
}

// The data of the active window: FMR slice time courses, the VMR's linked
// VTC, or the current mesh of a 3D window (MTC); 0 nothing the commands serve.
int dataCodeOf(CerebrixZn& main, CerebrixZnDoc*& doc)
{
    QWidget* active = main.workspaceZN()->activeChildWindow();
    doc = nullptr;
    if (auto* window = qobject_cast<MDIWindow*>(active)) {
        doc = window->doc;
        if (!doc)
            return 0;
        if (isDocumentKind(doc->TypeExtension, DocumentKind::FMR))
            return FunctionalDataType::FMR;
        if (isDocumentKind(doc->TypeExtension, DocumentKind::VMR))
            return FunctionalDataType::VTC;
        return 0;
    }
    if (auto* window3d = qobject_cast<MDIWindowOpenGL*>(active)) {
        doc = window3d->document();
        const SurfaceScene* scene = window3d->glView ? sceneOfView(window3d->glView) : nullptr;
        return doc && scene && scene->currentMesh >= 0 ? FunctionalDataType::MTC : 0;
    }
    return 0;
}

CerebrixZnView* sliceViewOf(CerebrixZnDoc* doc)
{
    return doc ? qobject_cast<CerebrixZnView*>(doc->View.data()) : nullptr;
}

// The analysed data's file without its extension (a mesh's: its MTC file).
QString dataBaseName(const CerebrixZnDoc& doc, int code, const SurfaceMesh* mesh)
{
    if (code == FunctionalDataType::MTC) {
        const MeshTimeCourse* tc = mesh ? timeCourseOf(*mesh) : nullptr;
        return removeExtension(tc ? tc->mtcFileName : QString());
    }
    return removeExtension(code == FunctionalDataType::VTC ? doc.LinkedVTCFile : doc.FileName);
}

// The current mesh of the active 3D window; null without one.
SurfaceMesh* currentMeshOf(CerebrixZn& main)
{
    auto* window3d = qobject_cast<MDIWindowOpenGL*>(main.workspaceZN()->activeChildWindow());
    SurfaceScene* scene = window3d && window3d->glView ? sceneOfView(window3d->glView) : nullptr;
    return scene ? scene->current() : nullptr;
}

void repaintAndLetEventsRun(CerebrixZn& main)
{
    main.repaint();
    processPendingEvents();
}

void cortexMaskOff(CerebrixZnDoc& doc)
{
    doc.glmMaskUsed = false;
    doc.glmMaskFile.clear();
}

// The status text, then the data the command runs on: 1, 2 or 3 (with the
// current mesh, which must hold a time course), or 0 when it does nothing.
int startCommand(CerebrixZn& main, const QString& status, CerebrixZnDoc*& doc, SurfaceMesh*& mesh)
{
    setStatusBarString(status);
    mesh = nullptr;
    const int code = dataCodeOf(main, doc);
    if (code == FunctionalDataType::MTC) {
        mesh = currentMeshOf(main);
        if (!mesh || mtcTimePointsOf(*mesh) <= 0) {
            showInfoMessageBox(QStringLiteral("INFO: No mesh time course data available."));
            return 0;
        }
    }
    return code;
}

// The mesh run an editor works on: its time points, TR, protocol and file.
struct MeshRun {
    int nrOfTimePoints = 0;
    float TR = 0;
    ProtocolState protocol;
    QString file;
};
MeshRun meshRunOf(const SurfaceMesh& mesh)
{
    MeshRun run;
    const MeshTimeCourse* tc = timeCourseOf(mesh);
    run.nrOfTimePoints = tc ? tc->mtcNrOfTimePoints : 0;
    run.TR = tc ? tc->mtcTR : 0;
    run.file = tc ? tc->mtcFileName : QString();
    if (const MeshProtocol* p = protocolOf(mesh)) {
        applyPrtProtocol(p->prt, run.protocol);
        run.protocol.protocolFileName = p->protocolFileName.isEmpty() ? QStringLiteral("<none>") : p->protocolFileName;
    }
    return run;
}

} // namespace

void CerebrixZn::slotLinearCorrelation()
{
    CerebrixZnDoc* doc = nullptr;
    SurfaceMesh* mesh = nullptr;
    const int code = startCommand(*this, QStringLiteral(" Specify a correlation test..."), doc, mesh);
    if (code == 0)
        return;
    // The dialog and its own dialogs close with the document, and with the mesh's view.
    const DialogWatch docWatch(doc);
    const DialogWatch meshWatch(viewOfMesh(mesh));
    CorrelationTestDlg dlg(this);
    dlg.setObjectName(QStringLiteral("CorrelationTestDlg"));
    dlg.initVars(doc);
    if (code == FunctionalDataType::MTC) {
        const MeshRun run = meshRunOf(*mesh);
        dlg.initRun(run.nrOfTimePoints, run.TR, run.protocol);
    }
    const bool accepted = runDialogOver(dlg, docWatch).accepted();
    if (docWatch.documentGone())
        return;
    if (!accepted || meshWatch.viewLetGo()) {
        cortexMaskOff(*doc);
        return;
    }
    // The reference is the document's one-column design.
    doc->designNrOfPredictors = 1;
    doc->designNrOfTimePoints = int(dlg.model.values.size());
    doc->designPredictorValues = dlg.model.values;
    doc->designPredictorNames = QStringList{QStringLiteral("CorrelationReference")};
    const QString rtc = dataBaseName(*doc, code, mesh) +
                        (code == FunctionalDataType::MTC   ? QStringLiteral("_MTC_CorrRef_autosave.rtc")
                         : code == FunctionalDataType::VTC ? QStringLiteral("_VTC_CorrRef_autosave.rtc")
                                                           : QStringLiteral("_FMR_CorrRef_autosave.rtc"));
    if (tryOpenWrite(rtc))
        (void)doc->saveFileRTC(rtc, 2);   // a failed write has said so
    doc->CrossCorrelation = dlg.crossCorrelation();
    doc->glmIntensityThreshold = dlg.editorIntensityThreshold;
    // Mesh runs keep their lag count in their 3D view, the others in the document.
    auto* window3d =
        code == FunctionalDataType::MTC ? qobject_cast<MDIWindowOpenGL*>(workspaceZN()->activeChildWindow()) : nullptr;
    if (SurfaceScene* scene = window3d && window3d->glView ? sceneOfView(window3d->glView) : nullptr)
        MeshTimeCourseService::of(*scene).surfaceNrOfLags = std::max(1, dlg.nrOfLags());
    else
        doc->currentNrOfLags = std::max(1, dlg.nrOfLags());
    repaintAndLetEventsRun(*this);
    showBusyCursor();
    doc->computeLinearCorrelation(code, mesh);
    hideBusyCursor();
}

void CerebrixZn::slotSingleStudyGLM()
{
    CerebrixZnDoc* doc = nullptr;
    SurfaceMesh* mesh = nullptr;
    const int code = startCommand(*this, QStringLiteral(" Compute a single study General Linear Model..."), doc, mesh);
    if (code == 0)
        return;
    // An open beta plot stays and takes the new model afterwards.
    CerebrixZnView* view = sliceViewOf(doc);
    // The dialog and its own dialogs close with the document, and with the mesh's view.
    const DialogWatch docWatch(doc);
    const DialogWatch meshWatch(viewOfMesh(mesh));
    GLMSingleStudyDlg dlg(this);
    dlg.setObjectName(QStringLiteral("GLMSingleStudyDlg"));
    dlg.initVars(doc, code);
    if (code == FunctionalDataType::MTC) {
        const MeshRun run = meshRunOf(*mesh);
        dlg.initRun(run.nrOfTimePoints, run.TR, run.protocol, getFileNameFromFullFileName(run.file));
    }
    dlg.glmOptions.serialCorrelation = doc->CorrectForSerialCorrelations;
    dlg.glmOptions.ar1MapBefore = doc->glmAR1MapBefore;
    dlg.glmOptions.ar1MapAfter = doc->glmAR1MapAfter;
    dlg.glmOptions.zTransformation = doc->mdmZTransformation == 1;
    dlg.glmOptions.pscTransformation = doc->glmPSCTransformation;
    doc->removeGLM(true, true);
    doc->glmSaveResiduals = false;
    if (code != FunctionalDataType::MTC)
        dlg.raise();
    const bool accepted = runDialogOver(dlg, docWatch).accepted();
    if (docWatch.documentGone())
        return;
    if (!accepted || meshWatch.viewLetGo()) {
        cortexMaskOff(*doc);
        return;
    }
    repaintAndLetEventsRun(*this);
    dlg.copyDesignMatrixToDoc();
    const QString sdm =
        dataBaseName(*doc, code, mesh) + (code == FunctionalDataType::MTC   ? QStringLiteral("_MTC_autosave.sdm")
                                          : code == FunctionalDataType::VTC ? QStringLiteral("_VTC_autosave.sdm")
                                                                            : QStringLiteral("_FMR_autosave.sdm"));
    if (tryOpenWrite(sdm))
        (void)doc->saveSingleRunDesignMatrix(sdm);   // a failed write has said so
    doc->glmIntensityThreshold = dlg.glmOptions.intensityThreshold;
    doc->CorrectForSerialCorrelations = dlg.glmOptions.serialCorrelation;
    doc->glmAR1MapBefore = dlg.glmOptions.ar1MapBefore;
    doc->glmAR1MapAfter = dlg.glmOptions.ar1MapAfter;
    doc->mdmZTransformation = dlg.glmOptions.zTransformation ? 1 : 0;
    doc->glmPSCTransformation = dlg.glmOptions.pscTransformation;
    doc->glmMaskFile = dlg.glmOptions.maskFile;
    doc->glmMaskUsed = dlg.glmOptions.maskUsed;

    if (doc->UseOtherVTCsAsPredictors && code == FunctionalDataType::VTC) {
        doc->computeSingleStudyCrossVTCGLM();
    } else {
        showBusyCursor();
        doc->computeSingleStudyGLM(code, mesh, false);
        hideBusyCursor();
    }
    showBusyCursor();
    doc->overlayGLM(code, mesh, false, true, false, QString(), false);
    hideBusyCursor();
    refreshBetaPlot(view, code, autoOpenVoxelBetaPlot);
}

void CerebrixZn::slotMultiStudyGLM()
{
    setStatusBarString(QStringLiteral(" Compute a multi study General Linear Model..."));
    CerebrixZnDoc* doc = nullptr;
    const int code = dataCodeOf(*this, doc);
    if (code == 0)
        return;
    SurfaceMesh* mesh = nullptr;
    if (code == FunctionalDataType::MTC) {
        mesh = currentMeshOf(*this);
        if (!mesh)
            return;
    }
    CerebrixZnView* view = sliceViewOf(doc);

    // The dialog and its own dialogs close with the document, and on mesh time courses with the mesh's view.
    const DialogWatch docWatch(doc);
    const DialogWatch watch(viewOfMesh(mesh));
    auto dlg = std::make_unique<GLMMultiStudyDlg>(this);
    dlg->setObjectName(QStringLiteral("GLMMultiStudyDlg"));
    dlg->dataType = code;
    dlg->mesh = mesh;
    dlg->doc = doc;
    Ui::GLMMultiStudyDlg& form = dlg->form();
    form.m_GLMFileName->setText(combinePathAndFileName(QDir::currentPath(), QStringLiteral("model.glm")));
    form.m_CorrectSerialCorrelations->setChecked(doc->CorrectForSerialCorrelations);
    dlg->createAR1MapBefore = doc->glmAR1MapBefore;
    dlg->createAR1MapAfter = doc->glmAR1MapAfter;
    doc->glmMaskUsed = false;
    doc->glmMaskFile.clear();
    doc->glmNrOfMaskVoxels = 0;
    doc->NrOfStudies = 0;
    doc->removeGLM(true, true);
    dlg->init();
    if (!runDialogOver(*dlg, docWatch).accepted() || dlg->studyCount() < 1 || watch.viewLetGo())
        return;

    doc->MultiStudyOutputName = form.m_GLMFileName->text();
    doc->mdmSeparatePredictors = dlg->separatePredictorsMode();
    doc->mdmZTransformation = dlg->zTransformationMode();
    doc->glmPSCTransformation = form.PSCTransformationOption->isChecked();
    doc->glmRFX = form.RFXGLMOption->isChecked();
    doc->CorrectForSerialCorrelations = form.m_CorrectSerialCorrelations->isChecked();
    doc->glmAR1MapBefore = dlg->createAR1MapBefore;
    doc->glmAR1MapAfter = dlg->createAR1MapAfter;
    dlg.reset();
    repaintAndLetEventsRun(*this);

    const bool rfx = (code == FunctionalDataType::VTC || code == FunctionalDataType::MTC) && doc->glmRFX;
    const bool computed = rfx ? doc->computeMultiStudyRFXGLM(true, code, mesh) : doc->computeMultiStudyGLM(true, code, mesh);
    if (!computed)
        return;
    showBusyCursor();
    if (rfx)
        doc->overlayRFXGLM(code, mesh, false, true, false, QString(), false);
    else
        doc->overlayGLM(code, mesh, false, true, false, QString(), false);
    hideBusyCursor();
    refreshBetaPlot(view, code, autoOpenVoxelBetaPlot);
}

void CerebrixZn::slotOverlayGLM()
{
    setStatusBarString(QStringLiteral(" Overlay a General Linear Model..."));
    CerebrixZnDoc* doc = nullptr;
    const int code = dataCodeOf(*this, doc);
    if (code == 0)
        return;
    SurfaceMesh* mesh = code == FunctionalDataType::MTC ? currentMeshOf(*this) : nullptr;
    if (code == FunctionalDataType::MTC && !mesh)
        return;
    // The dialog and its options close with the document, and on mesh time courses with the mesh's view.
    const DialogWatch docWatch(doc);
    const DialogWatch watch(viewOfMesh(mesh));
    auto dlg = std::make_unique<OverlayGLMDlg>(this);
    dlg->setObjectName(QStringLiteral("OverlayGLMDlg"));
    dlg->glmKind = code;
    dlg->doc = doc;
    dlg->mesh = mesh;
    if (!doc->checkOverlayGLMType(code))
        return;
    CerebrixZnView* view = sliceViewOf(doc);
    dlg->extremeRCThreshold = doc->glmOverlayExtremeFraction;
    dlg->twoSetDisplayMode = doc->glmOverlayTwoSetShowSignificance;
    dlg->twoSetPThreshold = doc->glmOverlayTwoSetPThreshold;
    dlg->trilinearInterpolation = doc->InterpolationGLM;
    dlg->onlyPlusAsContrast = doc->glmOverlayOnlyPlusAsContrast;
    dlg->ui.m_TwoSetRC->setChecked(doc->glmOverlayTwoSetRC);
    dlg->ancovaAvailable = bool(callANCOVADlg);
    dlg->initDlg();
    const int result = runDialogOver(*dlg, docWatch).result;
    if (docWatch.documentGone())
        return;
    if (watch.viewLetGo()) {   // the mesh went with its view
        dlg.reset();
        doc->glmOverlayPSC = false;
        return;
    }
    if (result != QDialog::Accepted) {
        const bool ancova = dlg->ancovaRequested;
        dlg.reset();
        doc->glmOverlayPSC = false;
        if (ancova && callANCOVADlg) {
            repaintAndLetEventsRun(*this);
            setStatusBarString(QStringLiteral(" Run a random effects ANCOVA analysis..."));
            callANCOVADlg(1);
        }
        return;
    }
    applyOverlayReadBack(*doc, dlg->readBack());
    g_ShowNegativeBetaContribsGLM = doc->glmOverlayShowNegativeContributions;
    dlg.reset();
    repaintAndLetEventsRun(*this);
    const int contrasts = prepareOverlayContrasts(*doc);
    if (contrasts == 0)
        return;
    const QString name = doc->contrastNames.value(0);
    showBusyCursor();
    if (doc->glmRFX)
        doc->overlayRFXGLM(code, mesh, false, true, contrasts < 2, name, false);
    else
        doc->overlayGLM(code, mesh, false, true, contrasts < 2, name, false);
    hideBusyCursor();
    refreshBetaPlot(view, code, autoOpenVoxelBetaPlot);
}
