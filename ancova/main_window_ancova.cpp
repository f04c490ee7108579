// Analysis > ANCOVA Random Effects Analysis...: the ANCOVA dialog on the
// active VMR or mesh, the design handed over into the document's ANCOVA
// block, the map-wise computation and the first overlay map. The region
// analyses open the dialog on their tables through the table hook.
#include "ancova/ancova_design.h"
#include "ancova/ancova_hooks.h"
#include "ancova/dialogs/ancova_dlg.h"
#include "ancova/dialogs/overlay_ancova_dlg.h"
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/glm_publish.h"
#include "surface/scene/surface_scene.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QMdiSubWindow>

#include <QPointer>
#include <QSignalBlocker>

#include <memory>

namespace {

void runAncovaCommand(CerebrixZn& main, int source)
{
    QWidget* active = main.workspaceZN() ? main.workspaceZN()->activeChildWindow() : nullptr;
    if (!active)
        return;
    CerebrixZnDoc* doc = nullptr;
    SurfaceMesh* mesh = nullptr;
    QWidget* view = nullptr;
    int dataType = 0;
    if (auto* window = qobject_cast<MDIWindow*>(active)) {
        doc = window->doc;
        if (!doc || !isDocumentKind(doc->TypeExtension, DocumentKind::VMR))
            return;
        dataType = FunctionalDataType::VTC;
    } else if (auto* window3d = qobject_cast<MDIWindowOpenGL*>(active)) {
        doc = window3d->document();
        SurfaceScene* scene = window3d->glView ? sceneOfView(window3d->glView) : nullptr;
        if (!doc || !scene || scene->currentMesh < 0)
            return;
        mesh = scene->current();
        view = window3d->glView;
        dataType = FunctionalDataType::MTC;
    } else {
        return;
    }
    QPointer<CerebrixZnDoc> guard(doc);
    // A refused or cancelled computation leaves the earlier result.
    const ANCOVAState before = *doc;
    // On mesh maps the dialog and its own dialogs close with the mesh's view.
    const DialogWatch watch(viewOfMesh(mesh));
    auto dlg = std::make_unique<ANCOVADlg>(&main);
    dlg->setObjectName(QStringLiteral("ANCOVADlg"));
    dlg->setModal(true);
    dlg->adjustSize();
    dlg->doc = doc;
    dlg->dataType = dataType;
    dlg->surfaceView = view;
    dlg->mesh = mesh;
    dlg->initInputOptions();
    if (source == 1)
        dlg->initFromGLM();
    else if (dataType == FunctionalDataType::MTC)
        dlg->initFromSMP();
    else
        dlg->initFromCMP();
    // Over the document (its Browse buttons read files into it) and, on a
    // mesh, its view: either going ends the dialog.
    if (!runDialogOver(*dlg, doc).accepted() || !guard || watch.viewLetGo())
        return;
    const AncovaDesign design = *dlg;
    const QString ava = combinePathAndFileName(dlg->ui.AVAFolderEd->text(), dlg->ui.AVAFileNameEd->text());
    dlg.reset();
    static_cast<ANCOVAState&>(*doc) = handOverDesign(*doc, design, ava, doc->glmFileName, doc->StudyNames);
    main.repaint();
    processPendingEvents();
    showBusyCursor();
    const bool computed = guard && doc->computeANCOVA(true, dataType, mesh);
    main.repaint();
    processPendingEvents();
    if (guard) {
        if (computed) {
            doc->ancovaTestType = 1;
            setFdrEnabled(*doc, false);
            doc->overlayANCOVA(dataType, mesh);
        } else {
            static_cast<ANCOVAState&>(*doc) = before;
        }
    }
    hideBusyCursor();
}

// The dialog on a region's table: modal, Table page, OK only closes it.
void openAncovaTable(QWidget* parent, const QString& objectName, const QString& tableName, const AncovaDesign& design)
{
    ANCOVADlg dlg(parent);
    dlg.setObjectName(objectName);
    dlg.tableName = tableName;
    dlg.setWindowTitle(QStringLiteral(" ANCOVA - [%1]").arg(tableName));
    static_cast<AncovaDesign&>(dlg) = design;
    dlg.currentFactor = design.nrOfWithinFactors > 0 ? 1 : (design.nrOfBetweenFactors > 0 ? 4 : 0);
    dlg.ui.ComputeBtn->setEnabled(true);
    {
        const QSignalBlocker a(dlg.ui.NrOfWithinFactorsSpBx), b(dlg.ui.NrOfBetweenFactorsSpBx),
            c(dlg.ui.NrOfCovariatesSpBx), d(dlg.ui.NrOfSubjectsForANCOVATableSpBx);
        dlg.ui.NrOfWithinFactorsSpBx->setValue(design.nrOfWithinFactors);
        dlg.ui.NrOfBetweenFactorsSpBx->setValue(design.nrOfBetweenFactors);
        dlg.ui.NrOfCovariatesSpBx->setValue(design.nrOfCovariates);
        dlg.ui.NrOfSubjectsForANCOVATableSpBx->setValue(design.nrOfSubjects);
    }
    dlg.showTableForRegion();
    const auto keep = design;   // initDlg starts the assignment anew; the creator's stays
    dlg.initDlg();
    dlg.assignedConditions1W = keep.assignedConditions1W;
    dlg.assignedConditions2W = keep.assignedConditions2W;
    dlg.assignedConditions3W = keep.assignedConditions3W;
    dlg.slotSelectedFactor();
    dlg.fillCovariaesCmBx();
    dlg.selectedCovariate();
    dlg.fillTable();
    dlg.tableInitialized = true;
    dlg.previousDesignDataPage = dlg.ui.FullTablePage;
    dlg.ui.ANCOVATabWidget->setCurrentWidget(dlg.ui.TablePage);
    dlg.previousPage = dlg.ui.TablePage;
    (void)runDialogOver(dlg, parent);   // a copy of the design; OK only closes it
}

// The workspace window that holds `widget`, made the active one; false without one.
template <typename Window> bool activateWindowOf(CerebrixZn& main, QWidget* widget)
{
    Window* window = nullptr;
    for (QWidget* w = widget; w && !window; w = w->parentWidget())
        window = qobject_cast<Window*>(w);
    auto* frame = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    if (!frame || !main.workspaceZN())
        return false;
    main.workspaceZN()->setActiveSubWindow(frame);
    if (widget)
        widget->setFocus(Qt::OtherFocusReason);
    return main.workspaceZN()->activeChildWindow() == window;
}

// The overlay dialog on the active window's result; a volume result seen
// from its surface window (or a surface result from its VMR) moves there first.
void runAncovaOverlay(CerebrixZn& main, bool moved)
{
    QWidget* active = main.workspaceZN() ? main.workspaceZN()->activeChildWindow() : nullptr;
    CerebrixZnDoc* doc = nullptr;
    SurfaceMesh* mesh = nullptr;
    int dataType = 0;
    if (auto* window3d = qobject_cast<MDIWindowOpenGL*>(active)) {
        doc = window3d->document();
        if (doc && doc->ancovaDataType == FunctionalDataType::VTC) {
            if (!moved && activateWindowOf<MDIWindow>(main, qobject_cast<QWidget*>(doc->View.data())))
                runAncovaOverlay(main, true);
            return;
        }
        SurfaceScene* scene = window3d->glView ? sceneOfView(window3d->glView) : nullptr;
        if (!doc || !scene || scene->currentMesh < 0)
            return;
        mesh = scene->current();
        dataType = FunctionalDataType::MTC;
    } else if (auto* window = qobject_cast<MDIWindow*>(active)) {
        doc = window->doc;
        if (!doc || !isDocumentKind(doc->TypeExtension, DocumentKind::VMR))
            return;
        if (doc->ancovaDataType == FunctionalDataType::MTC) {
            QWidget* view = doc->Has3DView ? qobject_cast<QWidget*>(doc->Linked3DView.data()) : nullptr;
            if (!moved && activateWindowOf<MDIWindowOpenGL>(main, view))
                runAncovaOverlay(main, true);
            return;
        }
        dataType = FunctionalDataType::VTC;
    } else {
        return;
    }
    QPointer<CerebrixZnDoc> guard(doc);
    const DialogWatch watch(viewOfMesh(mesh));   // on a mesh it closes with the view
    auto dlg = std::make_unique<OverlayANCOVADlg>(&main);
    dlg->setObjectName(QStringLiteral("OverlayANCOVADlg"));
    dlg->doc = doc;
    dlg->dataType = dataType;
    dlg->mesh = mesh;
    dlg->initDlg();
    const bool accepted = runDialogOver(*dlg, doc).accepted();
    dlg.reset();
    if (!accepted || !guard || watch.viewLetGo())
        return;
    main.repaint();
    processPendingEvents();
    if (!guard)
        return;
    showBusyCursor();
    doc->overlayANCOVA(dataType, mesh);
    hideBusyCursor();
}

} // namespace

void CerebrixZn::slotOverlayANCOVA()
{
    setStatusBarString(QStringLiteral(" Overlay a ANCOVA model..."));
    runAncovaOverlay(*this, false);
}

void CerebrixZn::slotComputeANCOVA()
{
    setStatusBarString(QStringLiteral(" Run a random effects ANCOVA analysis..."));
    if (callANCOVADlg)
        callANCOVADlg(1);
}

void CerebrixZn::installAncovaHooks()
{
    callANCOVADlg = [this](int source) { runAncovaCommand(*this, source); };
    setAncovaTableHook(openAncovaTable);
}

void CerebrixZn::removeAncovaHooks()
{
    callANCOVADlg = nullptr;
    setAncovaTableHook({});
}
