// The analyses the VOI analysis window runs for its options: the window asks
// for file names, shows the tables and reports; the values come from the
// builders of roi/voi_analysis_tables.h and roi/voi_ancova_tables.h.
#include "roi/region_of_interest_dlg.h"

#include "ancova/ancova_hooks.h"
#include "app/cerebrix_zn.h"
#include "app/surface_commands.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "plots/data_table_dlg.h"
#include "roi/voi_analysis_tables.h"
#include "roi/voi_ancova_tables.h"
#include "roi/voi_glass_brain.h"
#include "surface/view/cxzn_opengl_view.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_view_globals.h"

#include <QDir>

namespace {

// A table window of the main window; several in a row go 30 right and 25 down.
DataTableDlg* showTable(const DataTableContents& t, const QString& title, DataTableDlg* previous)
{
    auto* dlg = new DataTableDlg(cxznMainWnd());
    dlg->setObjectName(QStringLiteral("DataTableDlg"));
    // The main window is the parent, so a table stays open independently of the analysis window,
    // and closing it frees the object. A pointer returned from here is therefore only good for use
    // within the same run, not for keeping.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setContents(t);
    dlg->TableWdg->resizeColumnsToContents();
    if (!title.isEmpty())
        dlg->setWindowTitle(title);
    // The offset is taken from the predecessor, not from the first table, so it adds up: the third
    // table of a run is placed 60 right and 50 down of the first. A null predecessor leaves the
    // placement to the window system.
    if (previous)
        dlg->move(previous->pos() + QPoint(30, 25));
    dlg->show();
    return dlg;
}

// Empty text means there is nothing to tell, and the caller still has to stop on its own. Text
// that begins with "INFO" goes to the information box even when a warning was asked for; with
// warning set to false, all text goes there.
void reportUnlessEmpty(const QString& why, bool warning = true)
{
    if (why.isEmpty())
        return;
    if (warning && !why.startsWith(QLatin1String("INFO")))
        showWarningMessageBox(why);
    else
        showInfoMessageBox(why);
}

// The warnings of a run, its failure, or its last table in the ANCOVA dialog
// (without one, where the tables were written).
void finishAncovaRun(QWidget* parent, const VoiAncovaRun& run, bool ok, const QString& why, bool failureAsWarning)
{
    // Warnings come first and are shown for failed runs too, because they may explain the failure
    // reported next.
    for (const QString& w : run.warnings)
        showWarningMessageBox(w, parent);
    if (!ok) {
        reportUnlessEmpty(why, failureAsWarning);
        return;
    }
    // The hook may be unset. Then the list of written files is the only sign of success, and a run
    // that wrote none ends without a message.
    if (const AncovaTableHook& open = ancovaTableHook())
        open(parent, QStringLiteral("ROI ANCOVADlg"), run.tableName, run.design);
    else if (!run.writtenFiles.isEmpty())
        showInfoMessageBox(QStringLiteral("INFO: The ANCOVA tables were written:\n%1").arg(run.writtenFiles.join('\n')),
                           parent);
}

// The first selected row from the top wins; with nothing selected the result is an empty string,
// which callers must treat as "no selection".
QString selectedVTCText(const QListWidget* list)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            return list->item(row)->text();
    return {};
}

}  // namespace

// The selected text is handed over even when useSelectedVTC is false, as voiAnalysisVtcSet makes
// the choice. On false the user has already been informed, so callers just return.
bool RegionOfInterestDlg::vtcSetOrInform(bool useSelectedVTC, QStringList& vtcs)
{
    QString info;
    if (voiAnalysisVtcSet(vois(), useSelectedVTC, selectedVTCText(VTCsLsWdg), vtcs, info))
        return true;
    showInfoMessageBox(info, this);
    return false;
}

bool RegionOfInterestDlg::switchToSelectedVTCForGLM()
{
    // Cleared before the selection is checked, so the flag stays false even when this method
    // returns false for want of a VTC.
    vois().subjectSpecificVOIs = false;
    const QString vtc = selectedVTCText(VTCsLsWdg);
    if (vtc.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO: No VTC file selected!<br><br>Select a VTC file in the \"<b>Time "
                                          "course (VTC) Files</b>\" list box and then repeat this operation."),
                           this);
        return false;
    }
    return doc->switchToVTC(vtc, false, 2);
}

// The actions capture this and read doc and the VOI list when they run, so they follow a later
// change of document. The main window pointer is instead taken once, here, so the main window must
// already exist when the entries are filled. Actions that work on the document test docIsVMR()
// before they use it.
void RegionOfInterestDlg::installAnalysisActions()
{
    VoiAnalysisActions& a = analysisActions;
    CerebrixZn* main = cxznMainWnd();
    a.clearSubjectSpecificVOIs = [this] { vois().subjectSpecificVOIs = false; };
    a.verifyVOI = [this] { checkVOIConsistency(); };
    a.mirrorVOIs = [this] { mirrorVOIsLeftRight(); };
    a.voiDetails = [this] { showVOIDetails(); };

    a.surfaceClusters = [this, main] {
        if (!docIsVMR())
            return;
        // A plain pointer is taken for the callbacks below, which capture only the document and
        // not this window.
        CerebrixZnDoc* d = doc;
        GlassBrainHost host;
        host.surfaceModule = [main] {
            main->slotSwitchToSurfaceModule();
            main->slotUpdateToolBoxState();
        };
        // The flag passed in is ignored. The linked 3D view is looked up on each call, here and in
        // redraw, and a missing view is skipped.
        host.prepareView = [d](bool) {
            if (CXZNOpenGLView* view = openGLViewOf(d->Linked3DView.data())) {
                view->showTalairachGrid = true;
                view->makeTalairachGrid();
            }
        };
        host.redraw = [d] {
            if (CXZNOpenGLView* view = openGLViewOf(d->Linked3DView.data()))
                view->update();
        };
        (void)makeGlassBrainFromVOIs(vois(), *d, host, false);
    };

    // Mean VOI time courses: one table per VTC, or one VVD file.
    a.rawDataTable = [this](bool useSelectedVTC) {
        QStringList vtcs;
        if (!docIsVMR() || !vtcSetOrInform(useSelectedVTC, vtcs))
            return;
        BusyCursor busy;
        DataTableDlg* previous = nullptr;
        for (const QString& vtc : vtcs) {
            // A failing VTC ends the whole run, but tables already shown stay open: if the second
            // of three fails, the first remains and the third is not read.
            VoiTimeCourseBlock block;
            QString why;
            if (!voiTimeCourseBlock(vois(), vtc, *doc, block, why)) {
                reportUnlessEmpty(why);
                return;
            }
            // Only the first nrOfVOIs names are used, so surplus entries in voiNames add no
            // columns: five names with nrOfVOIs at 3 give the first three.
            previous = showTable(voiTimeCourseTable(vois().voiNames.mid(0, vois().nrOfVOIs), block),
                                 voiTimeCourseTableTitle(vtc), previous);
        }
    };
    a.rawDataFile = [this](bool useSelectedVTC, bool header) {
        if (!docIsVMR())
            return;
        enteringModalDlg();
        const QString chosen = chooseSaveFileName(this, QStringLiteral("Save VVD File"), getCurrentDir(),
                                                  QStringLiteral("Save VOI-VTC data (*.vvd)"));
        // Must balance enteringModalDlg() on every path, which is why the test for a cancelled
        // dialog comes only after it. The repaint and event processing let the window redraw where
        // the file dialog was, before the long read blocks it.
        leavingModalDlg();
        repaint();
        processPendingEvents();
        if (chosen.isEmpty())
            return;
        QStringList vtcs;
        if (!vtcSetOrInform(useSelectedVTC, vtcs))
            return;
        BusyCursor busy;
        QString why;
        if (!writeVVDFile(vvdFileName(chosen), vois(), vtcs, header, *doc, why))
            reportUnlessEmpty(why);
    };
    a.voxelLevelTables = [this](int voi, bool useSelectedVTC, int coordinates) {
        if (!docIsVMR())
            return;
        // A negative index stands for no selected VOI.
        if (voi < 0) {
            showInfoMessageBox(QStringLiteral("INFO: You must select a VOI before running this function!"), this);
            return;
        }
        QStringList vtcs;
        if (!vtcSetOrInform(useSelectedVTC, vtcs))
            return;
        BusyCursor busy;
        DataTableDlg* previous = nullptr;
        for (const QString& vtc : vtcs) {
            DataTableContents table;
            QString why;
            if (!voiVoxelLevelTable(vois(), voi, vtc, coordinates, *doc, table, why)) {
                reportUnlessEmpty(why);
                return;
            }
            // value() gives an empty name for an index outside the list, where operator[] would be
            // invalid.
            previous = showTable(table, voiVoxelLevelTitle(vois().voiNames.value(voi), vtc), previous);
        }
    };

    // The VOI GLM: hidden fits of every region, as a table or a VGD file.
    const auto fitRegions = [this, main](const VoiGlmArguments& g, std::vector<RegionGlmStore>& fits) {
        // Stays empty when the document test fails, because the request check is then skipped; the
        // emptiness test below keeps a blank box from appearing.
        QString info;
        if (!docIsVMR() || !checkVoiGlmRequest(g.designFile, -1, false, info)) {
            if (!info.isEmpty())
                showInfoMessageBox(info, this);
            return false;
        }
        // Comes after the request check, so a rejected request leaves the document's VTC alone.
        // Designs other than single-study skip the switch altogether.
        if (voiGlmDesignKind(g.designFile) == VoiGlmDesign::SingleStudy && !switchToSelectedVTCForGLM())
            return false;
        // Every region is fitted, in the order of voiGlmRegionNames: three names give 0, 1, 2. The
        // table builders later pair names and fits by position, so this order must not change.
        std::vector<int> regions(size_t(voiGlmRegionNames(vois()).size()));
        for (size_t i = 0; i < regions.size(); ++i)
            regions[i] = int(i);
        BusyCursor busy;
        return main->fitVOIGLMs(doc, g.designFile, regions, voiGlmCallerOptions(g), fits);
    };
    a.voiGLMTable = [this, fitRegions](const VoiGlmArguments& g) {
        std::vector<RegionGlmStore> fits;
        if (!fitRegions(g, fits))
            return;
        DataTableContents table;
        QString why;
        if (!voiGlmTable(voiGlmRegionNames(vois()), fits, g.betaStatistics, table, why)) {
            reportUnlessEmpty(why);
            return;
        }
        showTable(table, QString(), nullptr);
    };
    a.voiGLMFile = [this, fitRegions](const VoiGlmArguments& g) {
        // The name is asked for before fitting, so cancelling costs no computation.
        const QString chosen = chooseSaveFileName(this, QStringLiteral("Save VGD Data"), getCurrentDir(),
                                                  QStringLiteral("Save VOI-GLM data (*.vgd)"));
        if (chosen.isEmpty())
            return;
        std::vector<RegionGlmStore> fits;
        if (!fitRegions(g, fits))
            return;
        DataTableContents table;
        QString why;
        // The file is written only once the table has been built; why then holds the reason of
        // whichever step failed.
        if (!voiGlmTable(voiGlmRegionNames(vois()), fits, g.betaStatistics, table, why) ||
            !writeVGDFile(vgdFileName(chosen), table, g, why))
            reportUnlessEmpty(why);
    };
    // Unlike the table and file actions, this fits the single VOI in out.voiRow, so the request
    // check gets that row instead of -1.
    a.fitVOIGLM = [this, main](const VoiGlmArguments& g, const VoiGlmFitOutputs& out) {
        QString info;
        if (!docIsVMR() || !checkVoiGlmRequest(g.designFile, out.voiRow, true, info)) {
            if (!info.isEmpty())
                showInfoMessageBox(info, this);
            return;
        }
        if (voiGlmDesignKind(g.designFile) == VoiGlmDesign::SingleStudy && !switchToSelectedVTCForGLM())
            return;
        (void)main->computeSingleVOIGLM(
            doc, out.voiRow, g.designFile,
            singleVoiGlmCallerOptions(g, out.graphs, out.tables, out.autocorrelationGraphs, g.serialCorrection));
    };

    // Peaks, centres of gravity and the mask.
    a.mapPeakVoxels = [this] {
        if (!docIsVMR())
            return;
        const int map = voiPeakMapIndex(*doc);
        if (map < 0) {
            showInfoMessageBox(
                QStringLiteral("INFO - This function requires that a single map is shown.\n\nSelect only one map and try again."),
                this);
            return;
        }
        DataTableContents table;
        QString why;
        {
            // The inner block restores the cursor before the table window opens.
            BusyCursor busy;
            if (!voiPeakTable(vois(), *doc, map, table, why)) {
                reportUnlessEmpty(why);
                return;
            }
        }
        DataTableDlg* dlg = showTable(table, voiPeakTableTitle(), nullptr);
        dlg->doc = doc;
        dlg->SpecialBtn->setText(QStringLiteral("Show Voxel"));
        dlg->SpecialBtn->show();
        // With dlg as both sender's owner and receiver, the connection ends when the table is
        // closed.
        connect(dlg->SpecialBtn, &QPushButton::clicked, dlg, &DataTableDlg::showClustersPeakVoxel);
        dlg->TableWdg->setSelectionBehavior(QAbstractItemView::SelectRows);
    };
    a.centreOfGravityTable = [this](bool acrossSubjects) {
        if (!docIsVMR())
            return;
        if (!acrossSubjects) {
            BusyCursor busy;
            showTable(voiCentreOfGravityTable(vois(), *doc), voiCentreOfGravityTitle(false), nullptr);
            return;
        }
        DataTableContents table;
        QStringList missing;
        QString info;
        {
            BusyCursor busy;
            if (!voiCentreOfGravityAcrossSubjectsTable(vois(), *doc, table, missing, info)) {
                showInfoMessageBox(info, this);
                return;
            }
        }
        // Missing subjects do not stop the run: the user is warned and still gets the table.
        if (const QString warning = missingSubjectVoisWarning(missing); !warning.isEmpty())
            showWarningMessageBox(warning, this);
        showTable(table, voiCentreOfGravityTitle(true), nullptr);
    };
    a.maskFromVOIs = [this](bool allVOIs, int resolution) {
        if (!docIsVMR() || vois().nrOfVOIs < 1)
            return;
        const QString file = chooseSaveFileName(this, QStringLiteral("Save MSK File"), getCurrentDir(),
                                                QStringLiteral("Cortex-based VTC mask files (*.msk)"));
        if (file.isEmpty())
            return;
        int cells = 0;
        QString why;
        bool ok = false;
        {
            BusyCursor busy;
            ok = createMaskFileFromVOIs(vois(), selectedVOIRows(), allVOIs, resolution, *doc, file, cells, why);
        }
        // Runs before the result is tested, so title and view are refreshed after a failed mask as
        // well.
        if (auto* view = qobject_cast<CerebrixZnView*>(doc->View.data())) {
            view->updateTitle();
            view->slotDocumentChangedUpdate();
        }
        if (!ok) {
            reportUnlessEmpty(why);
            return;
        }
        if (g_SliceViewHooks.updateVolumeTools)
            g_SliceViewHooks.updateVolumeTools(doc);
        feedbackSink().setInfoPageHtml(maskFromVOIsReport(cells));
    };

    // ANCOVA input tables.
    a.glmANCOVATables = [this, main](const QString& mdm, const std::vector<int>& rows, const VoiGlmArguments& g) {
        QString info;
        if (!docIsVMR() || !checkVoiAncovaGlmRequest(mdm, rows, g.separateSubjectPredictors, info)) {
            if (!info.isEmpty())
                showInfoMessageBox(info, this);
            return;
        }
        CerebrixZnDoc* d = doc;
        const RegionGlmCallerOptions options = voiGlmCallerOptions(g);
        const VoiAncovaFit fit = [main, d, mdm, options](int voi, RegionGlmStore& store) {
            if (!main->fitVOIRFXGLMForANCOVA(d, voi, mdm, options))
                return false;
            // Each fit leaves its result in the main window's one store, so it is copied out
            // before the next VOI's fit can replace it.
            store = main->regionGlmStore;
            return true;
        };
        VoiAncovaRun run;
        QString why;
        bool ok = false;
        {
            BusyCursor busy;
            ok = voiAncovaTablesFromGlm(vois(), rows, mdm, fit, QDir::currentPath(), run, why);
        }
        // Called outside the block above, so the busy cursor is gone before message boxes or the
        // ANCOVA dialog wait for the user.
        finishAncovaRun(this, run, ok, why, true);
    };
    a.vmpANCOVATables = [this](const QString& vmp, const std::vector<int>& rows) {
        QString info;
        if (!docIsVMR() || !checkVoiAncovaMapRequest(vmp, rows, info)) {
            if (!info.isEmpty())
                showInfoMessageBox(info, this);
            return;
        }
        VoiAncovaRun run;
        QString why;
        bool ok = false;
        {
            BusyCursor busy;
            ok = voiAncovaTablesFromMaps(vois(), rows, vmp, *doc, QDir::currentPath(), run, why);
        }
        // Here a failure is shown as information, whereas the GLM variant passes true and shows it
        // as a warning.
        finishAncovaRun(this, run, ok, why, false);
    };
}
