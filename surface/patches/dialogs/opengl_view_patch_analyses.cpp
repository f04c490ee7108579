// The 3D view's patch analyses: the region GLM of one patch, the ANCOVA
// tables of selected patches from a per-subject GLM or a multi-subject SMP,
// and the mesh time courses the region GLM reads for patches.

#include "ancova/ancova_hooks.h"
#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "roi/region_glm_outputs.h"
#include "roi/roi_glm_dlg.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/mesh_time_course.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/maps/surface_map_block.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/patch_analyses.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/dialog_watch.h"

#include <QDir>
#include <QPointer>

namespace {

// The last table in the ANCOVA dialog, or, without it, where the files are.
void showPatchTables(QWidget* parent, const PatchTablesRun& run)
{
    // With no table written there is neither a last table to open nor a file to list.
    if (run.written.isEmpty())
        return;
    if (const AncovaTableHook& open = ancovaTableHook()) {
        // Under the main window: the table is a copy, and the view may go while it is open.
        if (CerebrixZn* main = cxznMainWnd())
            parent = main;
        open(parent, QStringLiteral("POI ANCOVADlg"), QStringLiteral("POI: ") + run.lastName, run.last);
        return;
    }
    showInfoMessageBox(QStringLiteral("INFO - The ANCOVA tables were written:\n%1").arg(run.written.join('\n')));
}

}  // namespace

// Runs the region GLM dialog for one patch of the mesh. An RTC design first needs its mesh time
// course made current through switchToMTC; an MDM design leaves mtcFile unused. The dialog runs
// its own event loop, during which this view or the document may be closed, so what follows it
// must check both.
void CXZNOpenGLView::computeSinglePOIGLM(SurfaceMesh* mesh, QString designFile, QString mtcFile, int patch,
                                         const RegionGlmCallerOptions& options)
{
    const MeshPatchesOfInterest* store = mesh ? patchesOf(*mesh) : nullptr;
    CerebrixZnDoc* doc = associatedDoc();
    if (!store || !doc || patch >= store->m_NrOfPOIs)
        return;
    if (designFile.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO: You must specify a design matrix file before running this function!"));
        return;
    }
    // An index past the last patch has already ended the command silently; a negative one, such as
    // -1 for no selection, gets this message.
    if (patch < 0) {
        showInfoMessageBox(QStringLiteral("INFO: You must select a POI before running this function!"));
        return;
    }
    // Upper case makes "rtc" and "RTC" equal; a file of another type ends the command without a
    // message.
    const QString ext = getExtension(designFile).toUpper();
    if (ext != QLatin1String("RTC") && ext != QLatin1String("MDM"))
        return;
    if (ext == QLatin1String("RTC") && !timeCourses().switchToMTC(mtcFile, false))
        return;
    // Under the main window, and it closes with this view: the view's end
    // must not delete it while it runs.
    QWidget* parent = cxznMainWnd() ? static_cast<QWidget*>(cxznMainWnd()) : this;
    std::unique_ptr<ROIGLMDlg> dlg = presetRegionGlmDialog(parent, doc, designFile, options, 3, mesh);
    if (!dlg)
        return;
    const DialogWatch watch(this, dlg.get());
    // Becomes null if the document is destroyed while the dialog runs; the plain doc pointer would
    // then dangle.
    const QPointer<CerebrixZnDoc> guardedDoc(doc);
    dlg->setObjectName(QStringLiteral("POIGLMDlg"));
    dlg->calledFromROIDlg = true;
    dlg->lastVOIToProcess = true;
    dlg->singleVOIGLMFromROIDlg = true;
    dlg->voiIndex = patch;
    dlg->checkRandomEffectsOption();
    // When this is true the view no longer exists, so the code below works on locals and touches
    // no member.
    const bool gone = runDialogOver(*dlg, watch).holderGone;
    // The dialog is destroyed first, so its destructor still finds the document's contrasts in
    // place.
    dlg.reset();
    if (guardedDoc && !gone)
        clearRegionContrasts(*guardedDoc);
}

void CXZNOpenGLView::POIRFXGLMForANCOVATableAnalysis(SurfaceMesh* mesh, QString mdmFile, QVector<int> patches,
                                                     bool separateSubjects, const RegionGlmCallerOptions& options)
{
    const MeshPatchesOfInterest* store = mesh ? patchesOf(*mesh) : nullptr;
    CerebrixZnDoc* doc = associatedDoc();
    CerebrixZn* main = cxznMainWnd();
    if (!store || !doc || !main)
        return;
    QString refusal;
    // The first condition that fails supplies the one message. The empty name is tested before the
    // extension, so a missing file is not reported as one of the wrong type.
    if (mdmFile.isEmpty())
        refusal = QStringLiteral("INFO: You must specify a design matrix file before running this function!");
    else if (patches.isEmpty())
        refusal = QStringLiteral("INFO: You must select at least one POI before running this function!");
    else if (!separateSubjects)
        refusal = QStringLiteral("INFO: You must use a multi-subject design matrix (\"separate subject predictors\") "
                                 "in order to run a GLM/ANCOVA analysis!");
    else if (getExtension(mdmFile).toUpper() != QLatin1String("MDM"))
        refusal = QStringLiteral("INFO: A multi-subject MDM file is required for this function!");
    if (!refusal.isEmpty()) {
        showInfoMessageBox(refusal);
        return;
    }
    // A copy, since the predictor setting is overwritten for this analysis and the caller's
    // options are const.
    RegionGlmCallerOptions o = options;
    o.separatePredictors = 2;
    // Fits one patch for writePatchGlmTables. The result is taken from the main window's
    // regionGlmStore right after the fit, before a later patch can put its own there, and the
    // contrasts are cleared so that they do not carry over. A failed fit returns false and leaves
    // out untouched.
    const PatchSubjectFit fit = [&](int k, RegionGlmStore& out) {
        if (!fitRegionRFXGLMForANCOVA(main, doc, k, mdmFile, o, 3, mesh))
            return false;
        clearRegionContrasts(*doc);
        out = main->regionGlmStore;
        return true;
    };
    PatchTablesRun run;
    showBusyCursor();
    // The tables go to the process's current directory, not the design file's. completeBaseName
    // drops just the last suffix: "study.v2.mdm" gives "study.v2".
    const bool ok = writePatchGlmTables(*store, patches, fit, QDir::currentPath(), QFileInfo(mdmFile).completeBaseName(), run);
    // Comes before the result is tested, so the cursor is restored after a failure too and is not
    // busy while the table is shown.
    hideBusyCursor();
    if (ok)
        showPatchTables(this, run);
}

// Loads the SMP file into the current mesh, then writes the tables of the chosen patches from the
// loaded maps. The loaded maps stay on the mesh afterwards.
void CXZNOpenGLView::POISMPANCOVATableExtraction(SurfaceMesh* mesh, QString smpFile, QVector<int> patches)
{
    const MeshPatchesOfInterest* store = mesh ? patchesOf(*mesh) : nullptr;
    if (!store || !associatedDoc())
        return;
    if (smpFile.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO: You must specify a SMP file before running this function!"));
        return;
    }
    if (patches.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO: You must select at least one POI before running this function!"));
        return;
    }
    // The file's maps replace the mesh's: asked once, and a kept map set ends the command quietly.
    if (mesh == scene().current() && !mayReplace(*mesh, ReplacedContent::SurfaceMaps))
        return;
    // Lives to the end of the function, so the consent obtained above is still in force while
    // loadSMPs replaces the maps.
    const ReplaceGranted asked(*mesh, ReplacedContent::SurfaceMaps);
    // loadSMPs receives no mesh, so another mesh than the current one must be refused before the
    // call; that case skipped the question above and ends with this message.
    if (mesh != scene().current() || !loadSMPs(smpFile)) {
        showInfoMessageBox(QStringLiteral("ERROR - Can not load SMP file: \"%1\".").arg(smpFile));
        return;
    }
    const SurfaceMapSet* maps = surfaceMapsOf(*mesh);
    // Looked up again because loading may have changed what the mesh holds; the pointer from the
    // start of the function is not relied on after it.
    store = patchesOf(*mesh);
    if (!maps || !store)
        return;
    PatchTablesRun run;
    showBusyCursor();
    const bool ok =
        writePatchSmpTables(*store, *maps, patches, QDir::currentPath(), QFileInfo(smpFile).completeBaseName(), run);
    hideBusyCursor();
    if (ok)
        showPatchTables(this, run);
}
